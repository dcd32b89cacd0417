// Simulations per second of the tree search from the empty 9x9 and 19x19 boards on 1, 2, 4, 8
// and N threads (N = the number of processors), all simulating on one shared tree as a search's
// threads do.  Usage: bench_search [seconds per run, default 3] [board size] [threads]
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "evaluation/feature_weights.h"
#include "evaluation/matcher.h"
#include "evaluation/network.h"
#include "evaluation/ownership.h"
#include "rules/game.h"
#include "rules/platform.h"
#include "search/search.h"
#include "search/transposition_table.h"

namespace {

double simulations_per_second(int size, int threads, double seconds) {
    Game game;
    game.init(size);
    Search search(game);
    OwnershipStats::get()->reset();
    std::atomic<bool> stop{false};
    std::vector<long> counts(threads, 0);
    std::vector<std::thread> pool;
    const auto start = std::chrono::steady_clock::now();
    for (int t = 0; t < threads; t++) {
        pool.emplace_back([&, t]() {
            long n = 0;
            while (!stop.load(std::memory_order_relaxed)) {
                SuperkoPosition pos = game;
                search.simulate(pos, search.root);
                n++;
            }
            counts[t] = n;
        });
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto& th : pool) th.join();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    long total = 0;
    for (long n : counts) total += n;
    return total / elapsed;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
    FeatureWeights::get();
    Matcher::get();
    NeuralNet::get();
    TranspositionTable::get();
    const int cores = processor_count();
    std::vector<int> thread_counts = {1, 2, 4, 8};
    if (cores > 8) thread_counts.push_back(cores);
    std::vector<int> sizes = {9, 19};
    if (argc > 2) sizes = {std::atoi(argv[2])};
    if (argc > 3) thread_counts = {1, std::atoi(argv[3])};
    for (int size : sizes) {
        double one = 0.0;
        for (int threads : thread_counts) {
            const double rate = simulations_per_second(size, threads, seconds);
            if (threads == 1) one = rate;
            std::printf("%2dx%-2d %2d threads: %9.0f simulations/s  (%.2f x one thread, %.0f%% of linear)\n", size, size,
                        threads, rate, rate / one, 100.0 * rate / (one * threads));
            std::fflush(stdout);
        }
    }
    return 0;
}
