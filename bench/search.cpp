// Simulations per second of the tree search from the empty 9x9 and 19x19 boards on 1, 2, 4, 8
// and N threads (N = the number of processors), all simulating on one shared tree as a search's
// threads do.  Usage: bench_search [seconds per run, default 3] [board size] [threads]
#include <time.h>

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

double process_cpu_seconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

// Processors the last run kept busy (process CPU time over wall time): below the thread count
// when other programs share the machine.
double busy_cores = 0.0;

// Runs one_unit() in a loop on each of the threads for the given seconds; units per second.
template <typename Unit>
double units_per_second(int threads, double seconds, const Unit& one_unit) {
    std::atomic<bool> stop{false};
    std::vector<long> counts(threads, 0);
    std::vector<std::thread> pool;
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = process_cpu_seconds();
    for (int t = 0; t < threads; t++) {
        pool.emplace_back([&, t]() {
            long n = 0;
            while (!stop.load(std::memory_order_relaxed)) {
                one_unit();
                n++;
            }
            counts[t] = n;
        });
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto& th : pool) th.join();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    busy_cores = (process_cpu_seconds() - cpu_start) / elapsed;
    long total = 0;
    for (long n : counts) total += n;
    return total / elapsed;
}

double simulations_per_second(int size, int threads, double seconds) {
    Game game;
    game.init(size);
    Search search(game);
    OwnershipStats::get()->reset();
    return units_per_second(threads, seconds, [&]() {
        SuperkoPosition pos = game;
        search.simulate(pos, search.root);
    });
}

// The same threads running leaf playouts from the root position alone, without the tree: the
// part of the simulation rate that the tree and its locks do not decide.
double playouts_per_second(int size, int threads, double seconds) {
    Game game;
    game.init(size);
    game.play_move(BLACK, game.xy_to_vertex(2, 2));  // off the opening table's empty board
    OwnershipStats::get()->reset();
    return units_per_second(threads, seconds, [&]() {
        Position pos = game;
        PlayoutResult result;
        result.clear();
        run_playout(result, pos, true);
    });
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
            // Per busy core: what the threads achieved on the processor time they actually got.
            std::printf("%2dx%-2d %2d threads: %9.0f simulations/s  (%.2f x one thread, %.0f%% of linear; "
                        "%.1f cores busy, %.0f%% of one thread per busy core)\n",
                        size, size, threads, rate, rate / one, 100.0 * rate / (one * threads), busy_cores,
                        100.0 * rate / (one * busy_cores));
            std::fflush(stdout);
        }
        const double alone = playouts_per_second(size, 1, seconds);
        const double all = playouts_per_second(size, thread_counts.back(), seconds);
        std::printf("%2dx%-2d playouts alone: %9.0f/s on 1 thread, %9.0f/s on %d threads (%.2f x; %.1f cores busy)\n", size,
                    size, alone, all, thread_counts.back(), all / alone, busy_cores);
        std::fflush(stdout);
    }
    return 0;
}
