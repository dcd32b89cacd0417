// Playout speed: the "bench" benchmark (policy games on the game itself) on 9x9 and 19x19, and
// full run_playout calls from the empty board with ownership counting, on one thread and on
// every core at once.
//
//     bench_playout [threads] [seconds per measurement] [bench|playouts]

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "evaluation/matcher.h"
#include "evaluation/ownership.h"
#include "evaluation/playout.h"
#include "rules/game.h"
#include "rules/position.h"
#include "tools/playout_benchmark.h"

namespace {

// Playouts per second on each of `threads` threads, from an empty board of the size.
double playouts_per_second(int size, int threads, double seconds) {
    SuperkoPosition start;
    start.init(size, 7.5f);
    OwnershipStats::get()->reset();
    Matcher::get();
    std::atomic<bool> running{true};
    std::vector<long> counts(threads, 0);
    std::vector<std::thread> workers;
    const auto t0 = std::chrono::steady_clock::now();
    for (int t = 0; t < threads; t++) {
        workers.emplace_back([&, t] {
            long n = 0;
            while (running.load(std::memory_order_relaxed)) {
                Position pos(start);
                PlayoutResult result;
                run_playout(result, pos, false);
                n++;
            }
            counts[t] = n;
        });
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    running = false;
    for (auto& w : workers) w.join();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    long total = 0;
    for (long n : counts) total += n;
    return total / elapsed / threads;
}

}  // namespace

int main(int argc, char** argv) {
    const unsigned hardware = std::thread::hardware_concurrency();
    const int threads = argc > 1 ? std::atoi(argv[1]) : static_cast<int>(hardware ? hardware : 1);
    const double seconds = argc > 2 ? std::atof(argv[2]) : 3.0;
    const std::string only = argc > 3 ? argv[3] : "";

    for (int size : {9, 19}) {
        if (only == "playouts") break;
        Game game;
        game.init(size);
        std::fprintf(stderr, "bench %dx%d: ", size, size);
        playout_benchmark(game);
    }
    for (int size : {9, 19}) {
        if (only == "bench") break;
        const double one = playouts_per_second(size, 1, seconds);
        const double many = playouts_per_second(size, threads, seconds);
        std::printf("run_playout %dx%d: 1 thread %.0f/s; %d threads %.0f/s per thread "
                    "(%.0f/s in all, %.2f x one thread per thread)\n",
                    size, size, one, threads, many, many * threads, many / one);
    }
    return 0;
}
