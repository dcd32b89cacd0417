#pragma once
// The log stream (standard error) and the status-line hook.

#if defined(__GNUC__)
#define NORVU_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#else
#define NORVU_PRINTF_FORMAT(f, a)
#endif

// printf-style output to standard error; each call is one write.
void log_printf(const char* format, ...) NORVU_PRINTF_FORMAT(1, 2);
// printf-style hook for a one-line status display: takes the arguments and prints nothing.
void status_printf(const char* format, ...) NORVU_PRINTF_FORMAT(1, 2);
