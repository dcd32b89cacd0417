/*
 * Lists the OpenCL platforms and devices on a log stream and picks the device with the highest
 * score. report_and_choose_device walks a DeviceCatalog platform by platform, turns the platform's
 * version text into a number and passes it with each device's report to device_score.
 * SystemCatalog answers from lists that its own count calls fill, so platform_count() has to run
 * first, then device_count(p) before device(p, d). The indices in the returned choice refer to
 * those same lists.
 */
#include "opencl/device_selection.h"

#include <cctype>
#include <iostream>
#include <sstream>

namespace {

// Only the text is lowered, so the word must be given in lower case or it cannot match.
bool contains_ignoring_case(const std::string& text, const std::string& word) {
    std::string lower = text;
    for (char& ch : lower) {
        // The unsigned char step keeps bytes above 127 from reaching tolower as negative values,
        // which is undefined.
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    return lower.find(word) != std::string::npos;
}

}  // namespace

std::size_t SystemCatalog::platform_count() {
    cl::Platform::get(&platforms);
    // One empty device list per platform, so that device_count(p) has a slot to fill; lists from
    // an earlier call are dropped.
    devices.assign(platforms.size(), {});
    return platforms.size();
}

PlatformReport SystemCatalog::platform(std::size_t p) {
    PlatformReport report;
    report.version = platforms[p].getInfo<CL_PLATFORM_VERSION>();
    report.profile = platforms[p].getInfo<CL_PLATFORM_PROFILE>();
    report.name = platforms[p].getInfo<CL_PLATFORM_NAME>();
    report.vendor = platforms[p].getInfo<CL_PLATFORM_VENDOR>();
    return report;
}

std::size_t SystemCatalog::device_count(std::size_t p) {
    // Asks for every device type, so processors are listed and scored along with graphics devices.
    platforms[p].getDevices(CL_DEVICE_TYPE_ALL, &devices[p]);
    return devices[p].size();
}

DeviceReport SystemCatalog::device(std::size_t p, std::size_t d) {
    const cl::Device& device = devices[p][d];
    DeviceReport report;
    report.name = device.getInfo<CL_DEVICE_NAME>();
    report.type = device.getInfo<CL_DEVICE_TYPE>();
    report.vendor = device.getInfo<CL_DEVICE_VENDOR>();
    report.driver = device.getInfo<CL_DRIVER_VERSION>();
    report.clock_mhz = device.getInfo<CL_DEVICE_MAX_CLOCK_FREQUENCY>();
    report.compute_units = device.getInfo<CL_DEVICE_MAX_COMPUTE_UNITS>();
    return report;
}

std::string device_type_text(cl_device_type type) {
    // The type is compared as a whole value; accelerators, for one, get the last text.
    if (type == CL_DEVICE_TYPE_CPU) return "CPU";
    if (type == CL_DEVICE_TYPE_GPU) return "GPU";
    return "R U SERIOUS?";
}

bool vendor_is_amd(const std::string& vendor) {
    return contains_ignoring_case(vendor, "advanced micro devices");
}
bool vendor_is_nvidia(const std::string& vendor) { return contains_ignoring_case(vendor, "nvidia"); }
bool vendor_is_intel(const std::string& vendor) { return contains_ignoring_case(vendor, "intel"); }

// "OpenCL 1.2 ..." gives 1.2; a text without a number after its first word gives 0.
float platform_version_number(const std::string& version_text) {
    std::istringstream in(version_text);
    std::string first_word;
    float version = 0.0f;
    in >> first_word;
    // A failed read may leave the variable changed, so the zero is set again.
    if (!(in >> version)) version = 0.0f;
    return version;
}

// The vendor weighs most, then being a GPU, then the platform version at 10 points per unit. An
// NVIDIA GPU on a 1.2 platform scores 1000 + 100 + 12 = 1112, an Intel GPU on a 3.0 platform 500 +
// 100 + 30 = 630.
int device_score(const DeviceReport& device, float platform_version) {
    int points = 0;
    if (vendor_is_amd(device.vendor)) points += 1000;
    if (vendor_is_nvidia(device.vendor)) points += 1000;
    if (vendor_is_intel(device.vendor)) points += 500;
    if (device.type == CL_DEVICE_TYPE_GPU) points += 100;
    const float score = static_cast<float>(points) + platform_version * 10.0f;
    return static_cast<int>(score);
}

// Strips white space at both ends; a name of nothing but blanks gives an empty string, since begin
// then reaches end and the second loop does not run.
std::string trim_name(const std::string& name) {
    std::size_t begin = 0;
    std::size_t end = name.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(name[begin]))) begin++;
    while (end > begin && std::isspace(static_cast<unsigned char>(name[end - 1]))) end--;
    return name.substr(begin, end - begin);
}

// Errors from the two count calls are logged here, while those thrown by platform() or device()
// pass to the caller.
DeviceChoice report_and_choose_device(DeviceCatalog& catalog, std::ostream& log) {
    DeviceChoice choice;
    std::size_t platform_count = 0;
    try {
        platform_count = catalog.platform_count();
    } catch (const cl::Error& e) {
        log << e.what() << std::endl;
        return choice;
    }
    log << "Detected " << platform_count << " OpenCL platforms" << std::endl;

    // A device must score above 0 to be chosen. An unknown vendor's processor on a 1.2 platform
    // still qualifies with 12.
    int best_score = 0;
    for (std::size_t p = 0; p < platform_count; p++) {
        const PlatformReport platform = catalog.platform(p);
        log << "Platform version: " << platform.version << std::endl;
        log << "Platform profile: " << platform.profile << std::endl;
        log << "Platform name:    " << platform.name << std::endl;
        log << "Platform vendor:  " << platform.vendor << std::endl;
        const float version = platform_version_number(platform.version);

        std::size_t device_count = 0;
        try {
            device_count = catalog.device_count(p);
        } catch (const cl::Error& e) {
            log << "Error getting device: " << e.what() << ": " << e.err() << std::endl;
            // A platform whose devices cannot be listed is passed over, and the choice made so far
            // stands.
            continue;
        }
        for (std::size_t d = 0; d < device_count; d++) {
            const DeviceReport device = catalog.device(p, d);
            log << "Device name:   " << trim_name(device.name) << std::endl;
            log << "Device type:   " << device_type_text(device.type) << std::endl;
            log << "Device vendor: " << device.vendor << std::endl;
            log << "Device driver: " << device.driver << std::endl;
            log << "Device speed:  " << device.clock_mhz << " Mhz" << std::endl;
            log << "Device cores:  " << device.compute_units << " CU" << std::endl;
            const int score = device_score(device, version);
            log << "Device score:  " << score << std::endl;
            // The strict comparison keeps the first device found when scores are equal.
            if (score > best_score) {
                best_score = score;
                choice.found = true;
                choice.platform = p;
                choice.device = d;
                choice.version = version;
                choice.score = score;
            }
        }
    }
    return choice;
}
