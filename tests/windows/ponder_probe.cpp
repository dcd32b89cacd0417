// Stands in for the engine's command loop with pondering: between commands it works until
// input_pending() reports input, then reads one line and answers it on standard output with
// the number of work rounds it did first.  "quit" ends it.  Standard input keeps its buffer, as
// in the engine's Windows builds.

#include <cstdio>
#include <iostream>
#include <string>

#include "rules/platform.h"

int main() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    std::printf("ready\n");
    std::string line;
    volatile unsigned work = 0;
    for (;;) {
        long rounds = 0;
        while (!input_pending()) {
            for (int i = 0; i < 10000; i++) work = work * 31 + i;
            rounds++;
        }
        if (!std::getline(std::cin, line)) return 0;
        std::printf("%s after %ld\n", line.c_str(), rounds);
        if (line == "quit") return 0;
    }
}
