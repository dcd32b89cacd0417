#pragma once
// A GTP engine run as a child process with pipes on its standard input and output (and
// optionally its standard error), for the tests and programs that drive a real binary.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

class EngineProcess {
public:
    // Starts argv[0] with the arguments.  Standard error goes to /dev/null unless
    // capture_stderr, in which case it goes to a temporary file that log() reads.
    explicit EngineProcess(const std::vector<std::string>& argv, bool capture_stderr = false) {
        signal(SIGPIPE, SIG_IGN);
        int in_pipe[2], out_pipe[2];
        if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) {
            throw std::runtime_error("pipe failed");
        }
        int err_fd = -1;
        if (capture_stderr) {
            char name[] = "/tmp/norvu_engine_stderr_XXXXXX";
            err_fd = mkstemp(name);
            if (err_fd < 0) {
                throw std::runtime_error("mkstemp failed");
            }
            stderr_path_ = name;
        }
        pid_ = fork();
        if (pid_ < 0) {
            throw std::runtime_error("fork failed");
        }
        if (pid_ == 0) {
            dup2(in_pipe[0], 0);
            dup2(out_pipe[1], 1);
            if (err_fd >= 0) {
                dup2(err_fd, 2);
            } else {
                const int null = open("/dev/null", O_WRONLY);
                dup2(null, 2);
            }
            for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1]}) {
                close(fd);
            }
            std::vector<char*> args;
            for (const std::string& a : argv) {
                args.push_back(const_cast<char*>(a.c_str()));
            }
            args.push_back(nullptr);
            execvp(args[0], args.data());
            _exit(127);
        }
        close(in_pipe[0]);
        close(out_pipe[1]);
        if (err_fd >= 0) {
            close(err_fd);
        }
        to_child_ = in_pipe[1];
        from_child_ = out_pipe[0];
    }

    ~EngineProcess() {
        close_input();
        if (from_child_ >= 0) close(from_child_);
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (!stderr_path_.empty()) {
            unlink(stderr_path_.c_str());
        }
    }

    EngineProcess(const EngineProcess&) = delete;
    EngineProcess& operator=(const EngineProcess&) = delete;

    // Writes raw bytes to the engine's standard input; false when the engine has gone.
    bool write(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(to_child_, bytes.data() + done, bytes.size() - done);
            if (n <= 0) {
                return false;
            }
            done += std::size_t(n);
        }
        return true;
    }

    bool send(const std::string& line) { return write(line + "\n"); }

    // Reads standard output until it ends with the delimiter, the output closes or the time
    // runs out; returns what was read (which then may lack the delimiter).
    std::string read_until(const std::string& delimiter, double seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            const std::size_t end = buffer_.find(delimiter);
            if (end != std::string::npos) {
                std::string out = buffer_.substr(0, end + delimiter.size());
                buffer_.erase(0, end + delimiter.size());
                return out;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0 || !fill(int(left))) {
                std::string out = buffer_;
                buffer_.clear();
                return out;
            }
        }
    }

    // One GTP reply: everything up to and including the empty line that ends it.
    std::string read_reply(double seconds) { return read_until("\n\n", seconds); }

    // Sends a command and reads its reply.
    std::string command(const std::string& line, double seconds = 30) {
        send(line);
        return read_reply(seconds);
    }

    // Everything the engine writes until it closes its output (or the time runs out).
    std::string read_all(double seconds) { return read_until(std::string("\0\0\0", 3), seconds); }

    void close_input() {
        if (to_child_ >= 0) {
            close(to_child_);
            to_child_ = -1;
        }
    }

    // Waits for the engine to end; its exit status, 128 + signal when killed by one, or -1
    // when it is still running after the time (it is then killed).
    int wait_exit(double seconds) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            int status = 0;
            const pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                exited_ = true;
                if (WIFEXITED(status)) return WEXITSTATUS(status);
                if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
                return -1;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                exited_ = true;
                return -1;
            }
            usleep(2000);
        }
    }

    // Whether the engine is still running.
    bool running() {
        if (exited_) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exited_ = true;
            exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            return false;
        }
        return true;
    }

    // What the engine has written to its standard error so far (with capture_stderr).
    std::string log() const {
        std::string text;
        if (FILE* f = std::fopen(stderr_path_.c_str(), "rb")) {
            char chunk[65536];
            std::size_t n;
            while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
                text.append(chunk, n);
            }
            std::fclose(f);
        }
        return text;
    }

    pid_t pid() const { return pid_; }

    int exit_status_ = -1;

private:
    // Waits up to the time for output and appends it; false when the output closed or
    // nothing came.
    bool fill(int milliseconds) {
        pollfd p{from_child_, POLLIN, 0};
        if (poll(&p, 1, milliseconds) <= 0) {
            return false;
        }
        char chunk[65536];
        const ssize_t n = read(from_child_, chunk, sizeof chunk);
        if (n <= 0) {
            return false;
        }
        buffer_.append(chunk, std::size_t(n));
        return true;
    }

    pid_t pid_ = -1;
    int to_child_ = -1;
    int from_child_ = -1;
    std::string stderr_path_;
    bool exited_ = false;
    std::string buffer_;
};
