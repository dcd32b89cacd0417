// The OpenCL build's network backend: set-up of the device at start-up, the weight upload, and
// the forward pass on the device in place of the processor's.

#include <cstdlib>
#include <iostream>

#include "evaluation/network.h"
#include "opencl/opencl_backend.h"

namespace {

[[noreturn]] void stop_at_start_up(const std::string& why) {
    std::cerr << "OpenCL set-up failed: " << why << "; exiting" << std::endl;
    std::exit(1);
}

}  // namespace

void NeuralNet::initialize() {
    std::cerr << "Initializing OpenCL" << std::endl;
    OpenCLBackend* backend = nullptr;
    try {
        backend = &OpenCLBackend::get();
    } catch (const cl::Error& e) {
        stop_at_start_up(std::string(e.what()) + ": " + std::to_string(e.err()));
    }
    // Without a device, a program or its kernels every later pass would fail: stop here.
    if (!backend->ready()) stop_at_start_up("no usable OpenCL device or kernel program");

    std::cerr << "Transfering weights to GPU..." << std::flush;
    try {
        backend->push_network(network_weights());
    } catch (const cl::Error& e) {
        std::cerr << std::endl;
        stop_at_start_up(std::string(e.what()) + ": " + std::to_string(e.err()));
    }
    std::cerr << "done" << std::endl;
}

void NeuralNet::forward(std::vector<float>& input, std::vector<float>& output) {
    OpenCLBackend::get().forward(input, output);
}
