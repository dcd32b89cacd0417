// The OpenCL C++ bindings as this program uses them: errors arrive as cl::Error exceptions that
// carry the failing call's name (what()) and its OpenCL error code (err()).
#pragma once

#define CL_HPP_ENABLE_EXCEPTIONS
#define CL_HPP_TARGET_OPENCL_VERSION 120
#define CL_HPP_MINIMUM_OPENCL_VERSION 120
#include <CL/opencl.hpp>
