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
#include <time.h>
#include <vector>

#include "evaluation/matcher.h"
#include "evaluation/ownership.h"
#include "evaluation/playout.h"
#include "rules/game.h"
#include "rules/position.h"
#include "tools/playout_benchmark.h"

namespace {

struct Rate {
    double per_thread;      // playouts per wall-clock second, per thread
    double per_cpu_second;  // playouts per second of the threads' own CPU time
};

double thread_cpu_seconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

// Playouts on `threads` threads at once, from an empty board of the size.  The CPU-time rate
// leaves out the time a thread waits for a processor, so it stays meaningful on a machine that
// other work keeps busy (spinning on the statistics lock still counts).
Rate playout_rate(int size, int threads, double seconds) {
    SuperkoPosition start;
    start.init(size, 7.5f);
    OwnershipStats::get()->reset();
    Matcher::get();
    std::atomic<bool> running{true};
    std::vector<long> counts(threads, 0);
    std::vector<double> cpu(threads, 0.0);
    std::vector<std::thread> workers;
    const auto t0 = std::chrono::steady_clock::now();
    for (int t = 0; t < threads; t++) {
        workers.emplace_back([&, t] {
            const double c0 = thread_cpu_seconds();
            long n = 0;
            while (running.load(std::memory_order_relaxed)) {
                Position pos(start);
                PlayoutResult result;
                run_playout(result, pos, false);
                n++;
            }
            counts[t] = n;
            cpu[t] = thread_cpu_seconds() - c0;
        });
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    running = false;
    for (auto& w : workers) w.join();
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    long total = 0;
    double cpu_total = 0;
    for (int t = 0; t < threads; t++) {
        total += counts[t];
        cpu_total += cpu[t];
    }
    return {total / elapsed / threads, total / cpu_total};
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
        const Rate one = playout_rate(size, 1, seconds);
        const Rate many = playout_rate(size, threads, seconds);
        std::printf("run_playout %dx%d: 1 thread %.0f/s (%.0f per CPU second); %d threads %.0f/s per "
                    "thread, %.2f x one thread (%.0f per CPU second, %.2f x)\n",
                    size, size, one.per_thread, one.per_cpu_second, threads, many.per_thread,
                    many.per_thread / one.per_thread, many.per_cpu_second,
                    many.per_cpu_second / one.per_cpu_second);
    }
    return 0;
}
