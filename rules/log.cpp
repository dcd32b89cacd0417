#include "rules/log.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

void log_printf(const char* format, ...) {
    // Format into one buffer first so that each call reaches the stream as one write.
    char buffer[1024];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0) {
        va_end(copy);
        return;
    }
    if (static_cast<size_t>(length) < sizeof buffer) {
        std::fwrite(buffer, 1, static_cast<size_t>(length), stderr);
    } else {
        std::vector<char> big(static_cast<size_t>(length) + 1);
        std::vsnprintf(big.data(), big.size(), format, copy);
        std::fwrite(big.data(), 1, static_cast<size_t>(length), stderr);
    }
    va_end(copy);
}

void status_printf(const char* /*format*/, ...) {}
