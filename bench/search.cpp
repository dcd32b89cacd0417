// Simulations per second of the tree search from the empty 9x9 and 19x19 boards on 1, 2, 4, 8
// and N threads (N = the number of processors), all simulating on one shared tree as a search's
// threads do.  Usage: bench_search [seconds per run, default 3] [board size] [threads] [equal]
//
// Each run is a process of its own, so that it starts from an empty transposition table and
// empty ownership statistics, as a program's first search does; otherwise a run would inherit
// the tree statistics of the runs before it.  With "equal", the largest thread count's run is
// also compared with one thread doing the same number of simulations: a run of fixed seconds on
// many threads grows a larger, deeper tree than one thread does in that time, and deeper trees
// cost more per simulation, so the fixed-time ratio understates the scaling.
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "evaluation/feature_weights.h"
#include "evaluation/matcher.h"
#include "evaluation/network.h"
#include "evaluation/ownership.h"
#include "rules/game.h"
#include "rules/platform.h"
#include "search/config.h"
#include "search/search.h"
#include "search/transposition_table.h"

namespace {

double process_cpu_seconds() {
    timespec ts;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec * 1e-9;
}

struct RunResult {
    double rate = 0.0;      // units per second
    long units = 0;         // units done
    double busy = 0.0;      // processors kept busy (process CPU time over wall time)
    double seconds = 0.0;   // wall time
};

// Runs `run` in a child process and returns what it returned.  The child starts with the
// parent's tables, loaded once and never simulated on, and its transposition table and
// ownership statistics die with it.
template <typename Run>
RunResult in_child(const Run& run) {
    int fds[2];
    if (pipe(fds) != 0) {
        std::perror("pipe");
        std::exit(1);
    }
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        std::exit(1);
    }
    if (pid == 0) {
        close(fds[0]);
        const RunResult r = run();
        const bool written = write(fds[1], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
        _exit(written ? 0 : 1);
    }
    close(fds[1]);
    RunResult r;
    const bool complete = read(fds[0], &r, sizeof r) == static_cast<ssize_t>(sizeof r);
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!complete || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "a benchmark run failed\n");
        std::exit(1);
    }
    return r;
}

// Times `work`, which returns the units it did.
template <typename Work>
RunResult timed(const Work& work) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = process_cpu_seconds();
    RunResult r;
    r.units = work();
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.busy = (process_cpu_seconds() - cpu_start) / r.seconds;
    r.rate = r.units / r.seconds;
    return r;
}

// Runs one_unit() in a loop on each of the threads for the given seconds.
template <typename Unit>
RunResult run_units(int threads, double seconds, const Unit& one_unit) {
    return timed([&]() {
        std::atomic<bool> stop{false};
        std::vector<long> counts(threads, 0);
        std::vector<std::thread> pool;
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
        long units = 0;
        for (long n : counts) units += n;
        return units;
    });
}

// Simulations from the empty board: on `threads` threads for `seconds`, or (seconds 0) on one
// thread until `count` are done, as a search with that simulation limit runs them.
RunResult simulations(int size, int threads, double seconds, long count = 0) {
    return in_child([=]() {
        Game game;
        game.init(size);
        Search search(game);
        OwnershipStats::get()->reset();
        if (seconds > 0.0) {
            return run_units(threads, seconds, [&]() {
                SuperkoPosition pos = game;
                search.simulate(pos, search.root);
            });
        }
        cfg_num_threads = 1;
        search.simulation_limit = static_cast<int>(count);
        return timed([&]() {
            search.run_to_limit();
            return static_cast<long>(search.simulations.load());
        });
    });
}

// The same threads running leaf playouts from the root position alone, without the tree: the
// part of the simulation rate that the tree and its locks do not decide.
RunResult playouts(int size, int threads, double seconds) {
    return in_child([=]() {
        Game game;
        game.init(size);
        game.play_move(BLACK, game.xy_to_vertex(2, 2));  // off the opening table's empty board
        OwnershipStats::get()->reset();
        return run_units(threads, seconds, [&]() {
            Position pos = game;
            PlayoutResult result;
            result.clear();
            run_playout(result, pos, true);
        });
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
    const bool equal_work = argc > 4 && std::string(argv[4]) == "equal";
    for (int size : sizes) {
        double one = 0.0;
        RunResult last;
        for (int threads : thread_counts) {
            last = simulations(size, threads, seconds);
            if (threads == 1) one = last.rate;
            // Per busy core: what the threads achieved on the processor time they actually got.
            std::printf("%2dx%-2d %2d threads: %9.0f simulations/s  (%.2f x one thread, %.0f%% of linear; "
                        "%.1f cores busy, %.0f%% of one thread per busy core)\n",
                        size, size, threads, last.rate, last.rate / one, 100.0 * last.rate / (one * threads),
                        last.busy, 100.0 * last.rate / (one * last.busy));
            std::fflush(stdout);
        }
        if (equal_work) {
            const int threads = thread_counts.back();
            const RunResult same = simulations(size, 1, 0.0, last.units);
            std::printf("%2dx%-2d equal work: %ld simulations in %.1f s on %d threads, %.1f s on 1 thread "
                        "(%.0f/s): %.2f x one thread\n",
                        size, size, last.units, last.seconds, threads, same.seconds, same.rate,
                        last.rate / same.rate);
            std::fflush(stdout);
        }
        const RunResult alone = playouts(size, 1, seconds);
        const RunResult all = playouts(size, thread_counts.back(), seconds);
        std::printf("%2dx%-2d playouts alone: %9.0f/s on 1 thread, %9.0f/s on %d threads (%.2f x; %.1f cores busy)\n",
                    size, size, alone.rate, all.rate, thread_counts.back(), all.rate / alone.rate, all.busy);
        std::fflush(stdout);
    }
    return 0;
}
