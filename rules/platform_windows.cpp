#ifdef _WIN32
// The Windows versions of the platform services (the pending-input test of pondering lives with
// the OpenCL backend's files, in opencl/input_pending_windows.cpp).
#include "rules/platform.h"

#include <windows.h>

int processor_count() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? static_cast<int>(info.dwNumberOfProcessors) : 1;
}

std::uint32_t platform_tick_count() { return static_cast<std::uint32_t>(GetTickCount()); }
#endif
