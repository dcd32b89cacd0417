// Starts a program (argument 1: ponder_probe.exe) with standard input on a pipe made here, as a
// controller does, and checks how the program's pending-input test sees that pipe: a line
// written before the start is pending at once, an empty open pipe is not, a line written while
// the program works stops its work, and once the writer has closed its end the program prints
// "Nothing at other end - exiting" on its log stream and ends with status 1.
// Prints "pipe checks passed" and exits 0 when every check holds.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int failures = 0;

void check(bool ok, const std::string& what) {
    if (!ok) {
        std::printf("FAILED: %s\n", what.c_str());
        failures++;
    }
}

HANDLE make_pipe(HANDLE* child_end, bool child_reads) {
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherit, 0)) {
        std::printf("FAILED: CreatePipe (%lu)\n", GetLastError());
        std::exit(2);
    }
    HANDLE mine = child_reads ? write_end : read_end;
    *child_end = child_reads ? read_end : write_end;
    SetHandleInformation(mine, HANDLE_FLAG_INHERIT, 0);
    return mine;
}

// Everything the program wrote to `from` up to its first line end (without it), waiting up to
// `timeout_ms`; an empty string after the timeout.
std::string read_line(HANDLE from, DWORD timeout_ms) {
    std::string line;
    const DWORD start = GetTickCount();
    for (;;) {
        DWORD available = 0;
        if (!PeekNamedPipe(from, nullptr, 0, nullptr, &available, nullptr)) return line;
        if (available == 0) {
            if (GetTickCount() - start > timeout_ms) return line;
            Sleep(5);
            continue;
        }
        char ch;
        DWORD got = 0;
        if (!ReadFile(from, &ch, 1, &got, nullptr) || got == 0) return line;
        if (ch == '\n') return line;
        if (ch != '\r') line += ch;
    }
}

DWORD bytes_waiting(HANDLE from) {
    DWORD available = 0;
    PeekNamedPipe(from, nullptr, 0, nullptr, &available, nullptr);
    return available;
}

void write_text(HANDLE to, const std::string& text) {
    DWORD written = 0;
    WriteFile(to, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    check(written == text.size(), "writing " + text);
}

long rounds_of(const std::string& reply, const std::string& command) {
    const std::string prefix = command + " after ";
    if (reply.compare(0, prefix.size(), prefix) != 0) return -1;
    return std::strtol(reply.c_str() + prefix.size(), nullptr, 10);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::printf("usage: pipe_driver PROGRAM\n");
        return 2;
    }
    HANDLE child_in = nullptr, child_out = nullptr, child_err = nullptr;
    HANDLE to_child = make_pipe(&child_in, true);
    HANDLE from_child = make_pipe(&child_out, false);
    HANDLE errors_of_child = make_pipe(&child_err, false);

    // Waiting before the program starts: its first test finds it at once.
    write_text(to_child, "first\n");

    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = child_in;
    startup.hStdOutput = child_out;
    startup.hStdError = child_err;
    PROCESS_INFORMATION process{};
    std::string command_line = std::string("\"") + argv[1] + "\"";
    if (!CreateProcessA(nullptr, &command_line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::printf("FAILED: CreateProcess %s (%lu)\n", argv[1], GetLastError());
        return 2;
    }
    CloseHandle(child_in);
    CloseHandle(child_out);
    CloseHandle(child_err);

    check(read_line(from_child, 10000) == "ready", "the program starts");
    check(rounds_of(read_line(from_child, 10000), "first") == 0,
          "a line waiting at the start is pending at once");

    // An empty, open pipe is not pending: the program keeps working and answers nothing.
    Sleep(300);
    check(bytes_waiting(from_child) == 0, "no answer while the pipe is empty");
    write_text(to_child, "genmove b\n");
    const long rounds = rounds_of(read_line(from_child, 10000), "genmove b");
    check(rounds > 0, "a line arriving while the program works is seen (rounds " +
                          std::to_string(rounds) + ")");
    write_text(to_child, "play w d4\n");
    check(rounds_of(read_line(from_child, 10000), "play w d4") >= 0, "the next line is seen");

    // The writer goes away: the next test ends the program.
    CloseHandle(to_child);
    const DWORD waited = WaitForSingleObject(process.hProcess, 10000);
    check(waited == WAIT_OBJECT_0, "the program ends once the writer has closed the pipe");
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    check(status == 1, "exit status 1 (got " + std::to_string(status) + ")");
    check(read_line(errors_of_child, 2000) == "Nothing at other end - exiting",
          "the message on the log stream");
    check(bytes_waiting(from_child) == 0, "nothing more on standard output");
    if (waited != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 3);

    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    if (failures == 0) std::printf("pipe checks passed\n");
    return failures == 0 ? 0 : 1;
}
