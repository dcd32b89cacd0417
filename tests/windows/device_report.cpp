// The device report and choice of the OpenCL build, on Windows through OpenCL.dll (under wine,
// its OpenCL.dll forwards to the host's loader, which offers a 32-bit program only the 32-bit
// platforms installed).  With no platform the report is the failing call's name alone; with
// platforms it starts with their count and chooses a device only with a score above 0.
// Prints "device report checks passed" when the report has one of these forms.

#include <iostream>
#include <sstream>

#include "opencl/device_selection.h"

int main() {
    SystemCatalog catalog;
    std::ostringstream log;
    const DeviceChoice choice = report_and_choose_device(catalog, log);
    const std::string text = log.str();
    std::cout << text;
    bool ok = false;
    if (text.rfind("Detected ", 0) == 0) {
        ok = !choice.found || choice.score > 0;
        if (choice.found) {
            std::cout << "chosen: platform " << choice.platform << ", device " << choice.device
                      << ", score " << choice.score << "\n";
        }
    } else {
        ok = text == "clGetPlatformIDs\n" && !choice.found;
    }
    std::cout << (ok ? "device report checks passed" : "FAILED: unexpected report") << "\n";
    return ok ? 0 : 1;
}
