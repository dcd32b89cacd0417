// Start-up time of "norvu --gtp": from starting the process to the complete reply to its first
// command, with the hash tables, the feature weights, the 3x3 pattern matcher and the network
// all made.  Runs the program a number of times and reports the fastest, the median and the
// slowest run.
//
//   bench_startup [NORVU_BINARY [RUNS]]    (default: ../norvu beside this program, 20 runs)

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/frontend/engine_process.h"

int main(int argc, char** argv) {
    std::string norvu;
    if (argc > 1) {
        norvu = argv[1];
    } else {
        char self[4096];
        const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0) {
            std::fprintf(stderr, "cannot find the program; pass its path\n");
            return 2;
        }
        self[n] = 0;
        std::string dir(self);
        dir = dir.substr(0, dir.rfind('/'));
        norvu = dir + "/../norvu";
    }
    const int runs = argc > 2 ? std::atoi(argv[2]) : 20;

    std::vector<double> seconds;
    for (int i = 0; i < runs; i++) {
        const auto start = std::chrono::steady_clock::now();
        EngineProcess engine({norvu, "--gtp"});
        const std::string reply = engine.command("name", 30);
        const auto end = std::chrono::steady_clock::now();
        if (reply != "= Norvu\n\n") {
            std::fprintf(stderr, "unexpected reply [%s]\n", reply.c_str());
            return 1;
        }
        seconds.push_back(std::chrono::duration<double>(end - start).count());
        engine.command("quit", 30);
        engine.wait_exit(30);
    }
    std::sort(seconds.begin(), seconds.end());
    std::printf("norvu --gtp to its first reply, %d runs: fastest %.3f s, median %.3f s, slowest %.3f s\n",
                runs, seconds.front(), seconds[seconds.size() / 2], seconds.back());
    return 0;
}
