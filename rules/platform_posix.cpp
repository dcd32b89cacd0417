/*
 * Answers the engine's few operating-system questions through select, sysconf and gettimeofday on
 * systems other than Windows.
 */
#ifndef _WIN32
#include "rules/platform.h"

#include <sys/select.h>
#include <sys/time.h>
#include <unistd.h>

bool input_pending() {
    fd_set read_set;
    FD_ZERO(&read_set);
    FD_SET(STDIN_FILENO, &read_set);
    // A zero timeout makes select return at once; its error value -1 counts as no input.
    timeval timeout{0, 0};
    return select(STDIN_FILENO + 1, &read_set, nullptr, nullptr, &timeout) > 0;
}

int processor_count() {
    const long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : 1;
}

void platform_wall_time(std::int64_t* seconds, std::int64_t* microseconds) {
    timeval now;
    gettimeofday(&now, nullptr);
    *seconds = now.tv_sec;
    *microseconds = now.tv_usec;
}
#endif
