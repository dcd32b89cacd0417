#pragma once
// The few operating-system services the engine uses.  POSIX versions live in
// platform_posix.cpp; the Windows versions in their own file under _WIN32.

#include <cstdint>

// Whether input is waiting on standard input (a line typed, or data in a pipe), without
// blocking.
bool input_pending();
// Number of processors.
int processor_count();

#ifdef _WIN32
// Millisecond tick count (GetTickCount).
std::uint32_t platform_tick_count();
#else
// Wall-clock time as seconds and microseconds (gettimeofday).
void platform_wall_time(std::int64_t* seconds, std::int64_t* microseconds);
#endif
