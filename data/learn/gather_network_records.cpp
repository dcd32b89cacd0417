// Gathers the network's training records from a collection, as the "nettune" tool does, into
// the given directory (default: the working directory): nettune_train.bin and nettune_test.bin,
// the input of data/learn/train_network.py.  Prints the positions written and their speed.
//
//   gather_network_records <collection.sgf> [directory]

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>

#include "tools/net_trainer.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <collection.sgf> [directory]\n", argv[0]);
        return 2;
    }
    if (argc > 2 && chdir(argv[2]) != 0) {
        std::perror(argv[2]);
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    if (!NetTrainer().nettune(argv[1])) {
        return 1;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::ifstream train(NetTrainer::TRAIN_FILE, std::ios::binary | std::ios::ate);
    std::ifstream test(NetTrainer::TEST_FILE, std::ios::binary | std::ios::ate);
    const double records =
        double(train.tellg() + test.tellg()) / double(NetTrainer::RECORD_BYTES);
    std::fprintf(stderr, "%.0f positions in %.1f s: %.0f positions/s\n", records, seconds,
                 records / seconds);
    return 0;
}
