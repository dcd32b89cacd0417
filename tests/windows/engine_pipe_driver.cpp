// Starts the engine (argument 1: norvu.exe; it gets "--gtp --threads 2") with its standard input
// and output on pipes made here, as a Windows controller starts it, and its log stream in a file
// (argument 2), and checks pondering on that pipe: after a genmove the engine ponders until a
// line arrives and then answers that line; when the writer closes the pipe while the engine
// ponders, it prints "Nothing at other end - exiting" on its log stream and ends with status 1.
// Prints "engine pipe checks passed" and exits 0 when every check holds.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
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

DWORD bytes_waiting(HANDLE from) {
    DWORD available = 0;
    PeekNamedPipe(from, nullptr, 0, nullptr, &available, nullptr);
    return available;
}

// One GTP reply, up to and with its empty line, with the CR of each line end dropped (standard
// output is a Windows text stream); what came so far after `timeout_ms`.
std::string read_reply(HANDLE from, DWORD timeout_ms) {
    std::string reply;
    const DWORD start = GetTickCount();
    while (reply.size() < 2 || reply.compare(reply.size() - 2, 2, "\n\n") != 0) {
        if (bytes_waiting(from) == 0) {
            if (GetTickCount() - start > timeout_ms) break;
            Sleep(5);
            continue;
        }
        char ch;
        DWORD got = 0;
        if (!ReadFile(from, &ch, 1, &got, nullptr) || got == 0) break;
        if (ch != '\r') reply += ch;
    }
    return reply;
}

void send(HANDLE to, const std::string& line) {
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(to, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    check(written == text.size(), "writing " + line);
}

std::string ask(HANDLE to, HANDLE from, const std::string& command, DWORD timeout_ms = 60000) {
    send(to, command);
    const std::string reply = read_reply(from, timeout_ms);
    check(reply.size() >= 4 && reply[0] == '=', "\"" + command + "\" answered (got [" + reply + "])");
    return reply.size() >= 4 ? reply.substr(2, reply.size() - 4) : "";
}

std::string file_text(const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str(), out;
    for (char ch : s) {
        if (ch != '\r') out += ch;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::printf("usage: engine_pipe_driver NORVU_EXE LOG_FILE\n");
        return 2;
    }
    HANDLE child_in = nullptr, child_out = nullptr;
    HANDLE to_engine = make_pipe(&child_in, true);
    HANDLE from_engine = make_pipe(&child_out, false);
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE log = CreateFileA(argv[2], GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE) {
        std::printf("FAILED: cannot create %s (%lu)\n", argv[2], GetLastError());
        return 2;
    }

    STARTUPINFOA startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = child_in;
    startup.hStdOutput = child_out;
    startup.hStdError = log;
    PROCESS_INFORMATION process{};
    std::string command_line = std::string("\"") + argv[1] + "\" --gtp --threads 2";
    if (!CreateProcessA(nullptr, &command_line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::printf("FAILED: CreateProcess %s (%lu)\n", argv[1], GetLastError());
        return 2;
    }
    CloseHandle(child_in);
    CloseHandle(child_out);
    CloseHandle(log);

    // One second a move after the first (which has no main time to spend).
    ask(to_engine, from_engine, "boardsize 9");
    ask(to_engine, from_engine, "time_settings 0 3 1");
    const std::string first = ask(to_engine, from_engine, "genmove b");

    // The engine ponders on the empty, open pipe and answers nothing meanwhile; a line stops it.
    Sleep(1500);
    check(bytes_waiting(from_engine) == 0, "no output while pondering");
    ask(to_engine, from_engine, first == "c3" ? "play w g7" : "play w c3", 10000);
    // The pondering's closing line ("<visits> visits, <nodes> nodes"; a move decision's has
    // its visits per second too) is written before the next line is read.
    const std::string after_ponder = file_text(argv[2]);
    std::smatch found;
    const bool pondered = std::regex_search(after_ponder, found,
                                            std::regex("\n([0-9]+) visits, [0-9]+ nodes\n"));
    check(pondered && std::atol(found[1].str().c_str()) > 0,
          "the pondering's statistics with some visits on the log stream");

    // The writer goes away while the engine ponders: it ends with status 1 and the message.
    ask(to_engine, from_engine, "genmove b");
    Sleep(1000);
    CloseHandle(to_engine);
    const DWORD waited = WaitForSingleObject(process.hProcess, 20000);
    check(waited == WAIT_OBJECT_0, "the engine ends once the writer has closed the pipe");
    if (waited != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 3);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    check(status == 1, "exit status 1 (got " + std::to_string(status) + ")");
    const std::string end = file_text(argv[2]);
    const std::string message = "Nothing at other end - exiting\n";
    check(end.size() >= message.size() && end.compare(end.size() - message.size(), message.size(), message) == 0,
          "the log stream ends with \"Nothing at other end - exiting\"");
    check(bytes_waiting(from_engine) == 0, "nothing more on standard output");

    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    if (failures == 0) std::printf("engine pipe checks passed\n");
    return failures == 0 ? 0 : 1;
}
