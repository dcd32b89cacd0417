// The report of the OpenCL platforms and devices at start-up, their scores and the choice of
// the device to run the network on.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <vector>

#include "opencl/cl.h"

// What the device report reads of a platform and of a device.
struct PlatformReport {
    std::string version, profile, name, vendor;
};
struct DeviceReport {
    std::string name, vendor, driver;
    cl_device_type type = 0;
    cl_uint clock_mhz = 0;
    cl_uint compute_units = 0;
};

// The platforms and devices to report and choose from.  The counts may throw cl::Error (as the
// enumeration calls do).
class DeviceCatalog {
public:
    virtual ~DeviceCatalog() = default;
    virtual std::size_t platform_count() = 0;
    virtual PlatformReport platform(std::size_t p) = 0;
    virtual std::size_t device_count(std::size_t p) = 0;
    virtual DeviceReport device(std::size_t p, std::size_t d) = 0;
};

// The OpenCL runtime's platforms and devices, as the bindings enumerate them.
class SystemCatalog : public DeviceCatalog {
public:
    std::size_t platform_count() override;
    PlatformReport platform(std::size_t p) override;
    std::size_t device_count(std::size_t p) override;
    DeviceReport device(std::size_t p, std::size_t d) override;

    std::vector<cl::Platform> platforms;
    std::vector<std::vector<cl::Device>> devices;
};

struct DeviceChoice {
    bool found = false;
    std::size_t platform = 0;
    std::size_t device = 0;
    float version = 0.0f;
    int score = 0;
};

// Prints the report of every platform and device and returns the best-scoring device.
DeviceChoice report_and_choose_device(DeviceCatalog& catalog, std::ostream& log);

std::string device_type_text(cl_device_type type);
bool vendor_is_amd(const std::string& vendor);
bool vendor_is_nvidia(const std::string& vendor);
bool vendor_is_intel(const std::string& vendor);
float platform_version_number(const std::string& version_text);
int device_score(const DeviceReport& device, float platform_version);
std::string trim_name(const std::string& name);
