#ifdef _WIN32
// Whether input waits on standard input, for pondering on Windows.  Standard input is a console
// (a person at a terminal) or a pipe (a controller); the first call tells which and keeps it.
// When the input can no longer be queried (the controller has gone), the program ends.
#include <windows.h>

#include <cstdlib>

#include "rules/log.h"
#include "rules/platform.h"

namespace {

bool first_call_done = false;
HANDLE input_handle = nullptr;
bool input_is_pipe = false;

[[noreturn]] void nothing_at_other_end() {
    log_printf("Nothing at other end - exiting\n");
    std::exit(1);
}

}  // namespace

bool input_pending() {
    if (!first_call_done) {
        first_call_done = true;
        input_handle = GetStdHandle(STD_INPUT_HANDLE);
        DWORD mode = 0;
        input_is_pipe = !GetConsoleMode(input_handle, &mode);
        if (!input_is_pipe) {
            // Window-size and mouse events would count as input; keep them out, and drop what
            // was typed ahead.  Failures of either call are of no consequence.
            SetConsoleMode(input_handle, mode & ~static_cast<DWORD>(ENABLE_WINDOW_INPUT |
                                                                    ENABLE_MOUSE_INPUT));
            FlushConsoleInputBuffer(input_handle);
        }
    }

    if (input_is_pipe) {
        DWORD available = 0;
        if (!PeekNamedPipe(input_handle, nullptr, 0, nullptr, &available, nullptr)) {
            nothing_at_other_end();
        }
        return available > 0;
    }
    DWORD events = 0;
    if (!GetNumberOfConsoleInputEvents(input_handle, &events)) nothing_at_other_end();
    return events > 1;
}
#endif
