// The time "genesplit" takes over a large collection apart from its searches: a generated
// file of 9x9 games of 30 moves each, every searched position valued 0.4 (so each game gets
// one evaluation and is skipped, and no file is written).  What is left is reading the
// collection, loading and replaying each game and walking it back, which should grow in
// proportion to the number of games.
//
//   bench_genesplit [games...]      (default: 10000 20000 40000)
//
// Runs in a temporary folder of its own; the tool's log lines are dropped.

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "rules/random.h"
#include "rules/zobrist.h"
#include "tools/genetic_tuner.h"

namespace {

// A game of 30 moves on distinct points of a 9x9 board, drawn from a fixed seed.
std::string generated_game(Rng& rng) {
    bool used[81] = {};
    std::string text = "(;GM[1]FF[4]SZ[9]KM[7.5]";
    for (int k = 0; k < 30; ++k) {
        int p = static_cast<int>(rng.randint(81));
        while (used[p]) {
            p = (p + 1) % 81;
        }
        used[p] = true;
        text += k % 2 == 0 ? ";B[" : ";W[";
        text += static_cast<char>('a' + p % 9);
        text += static_cast<char>('a' + p / 9);
        text += "]";
    }
    return text + ")\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes;
    for (int i = 1; i < argc; ++i) {
        sizes.push_back(std::atoi(argv[i]));
    }
    if (sizes.empty()) {
        sizes = {10000, 20000, 40000};
    }
    ZobristTables::init();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("bench_genesplit_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    const int saved_stderr = dup(2);
    for (const int games : sizes) {
        Rng rng(5489);
        {
            std::ofstream out("collection.sgf", std::ios::binary);
            for (int g = 0; g < games; ++g) {
                out << generated_game(rng);
            }
        }
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 2);
        close(quiet);
        const auto start = std::chrono::steady_clock::now();
        GeneticTuner tuner;
        int valued = 0;
        tuner.genesplit("collection.sgf", [&valued](Game&) {
            ++valued;
            return 0.4f;
        });
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        dup2(saved_stderr, 2);
        std::printf("genesplit of %d games: %.2f s, %d positions valued\n", games, seconds, valued);
        std::fflush(stdout);
    }
    std::filesystem::current_path(std::filesystem::temp_directory_path());
    std::filesystem::remove_all(folder);
    return 0;
}
