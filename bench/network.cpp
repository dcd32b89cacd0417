// Network speed on the processor: a plain single-precision product of the size of the widest
// layer (160 x 1440 by 1440 x 361) next to whole forward passes, on one thread and on N threads
// at once (one pass per thread at a time, as the search runs them).
//
//   bench_network [threads] [seconds per measurement]     (default: all processors, 2 s)

#include <cblas.h>

#include <time.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "evaluation/network.h"
#include "rules/position.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double PASS_GFLOP = 0.644;
constexpr int M = 160, K = 1440, NP = NETWORK_POINTS;
constexpr double SGEMM_GFLOP = 2.0 * M * K * NP * 1e-9;

double thread_cpu_seconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

struct Rate {
    double per_second;   // calls per wall-clock second, all threads together
    double cpu_seconds;  // processor time per call (tells a busy machine from a slow pass)
};

// Runs work() repeatedly on `threads` threads for about `seconds`.
template <typename Work>
Rate rate(int threads, double seconds, Work work) {
    std::atomic<bool> go{false}, stop{false};
    std::atomic<long> total{0};
    std::atomic<long> cpu_ns{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; t++) {
        pool.emplace_back([&] {
            auto state = work.make_state();
            while (!go.load()) std::this_thread::yield();
            long n = 0;
            const double cpu_start = thread_cpu_seconds();
            while (!stop.load(std::memory_order_relaxed)) {
                work.run(state);
                n++;
            }
            cpu_ns += long((thread_cpu_seconds() - cpu_start) * 1e9);
            total += n;
        });
    }
    const auto start = Clock::now();
    go = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto& th : pool) th.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    return {total.load() / elapsed, cpu_ns.load() * 1e-9 / std::max(1L, total.load())};
}

struct Sgemm {
    struct State { std::vector<float> a, b, c; };
    State make_state() const {
        std::mt19937 rng(1);
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        State s{std::vector<float>(M * K), std::vector<float>(K * NP), std::vector<float>(M * NP)};
        for (float& v : s.a) v = u(rng);
        for (float& v : s.b) v = u(rng);
        return s;
    }
    void run(State& s) const {
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, M, NP, K, 1.0f, s.a.data(), K,
                    s.b.data(), NP, 0.0f, s.c.data(), NP);
    }
};

// One forward pass as NeuralNet::evaluate_symmetry runs it: zero-filled buffers, the input
// planes copied in, the nineteen layers.
struct Forward {
    const std::vector<float>* planes;
    struct State { std::vector<float> input, output; };
    State make_state() const { return {}; }
    void run(State& s) const {
        s.input.assign(NETWORK_BUFFER_SIZE, 0.0f);
        s.output.assign(NETWORK_BUFFER_SIZE, 0.0f);
        std::copy(planes->begin(), planes->end(), s.input.begin());
        NeuralNet::forward(s.input, s.output);
    }
};

// A whole evaluation of one symmetry of a position (planes gathered, forward pass, softmax).
struct Evaluate {
    const Position* position;
    struct State {};
    State make_state() const { return {}; }
    void run(State&) const {
        InputPlanes planes;
        NeuralNet::gather_input_planes(*position, planes);
        NeuralNet::get()->evaluate_symmetry(*position, planes, 0);
    }
};

}  // namespace

int main(int argc, char** argv) {
    const int threads = argc > 1 ? std::atoi(argv[1]) : int(std::thread::hardware_concurrency());
    const double seconds = argc > 2 ? std::atof(argv[2]) : 2.0;
    NeuralNet::get();  // one BLAS thread per caller, and the "BLAS Core: " line

    // The input planes of a position after a few moves.
    SuperkoPosition position;
    position.init(19, 7.5f);
    const int moves[][2] = {{3, 3}, {15, 15}, {15, 3}, {3, 15}, {2, 5}, {5, 2}, {9, 9}, {16, 5}};
    for (int m = 0; m < 8; m++) position.play_move(m % 2 ? WHITE : BLACK, position.xy_to_vertex(moves[m][0], moves[m][1]));
    InputPlanes gathered;
    NeuralNet::gather_input_planes(position, gathered);
    std::vector<float> planes(INPUT_PLANE_COUNT * NETWORK_POINTS);
    for (int c = 0; c < INPUT_PLANE_COUNT; c++)
        for (int p = 0; p < NETWORK_POINTS; p++) planes[c * NETWORK_POINTS + p] = gathered[c][p];

    const Rate sgemm1 = rate(1, seconds, Sgemm{});
    const Rate pass1 = rate(1, seconds, Forward{&planes});
    const Rate eval1 = rate(1, seconds, Evaluate{&position});
    const Rate sgemmN = rate(threads, seconds, Sgemm{});
    const Rate passN = rate(threads, seconds, Forward{&planes});

    const double sgemm_gflops = sgemm1.per_second * SGEMM_GFLOP;
    std::printf("(processor time per call in brackets; it stays low when a busy machine slows the clock)\n");
    std::printf("sgemm 160x1440 * 1440x361, 1 thread:  %8.1f GFLOP/s   [%.2f ms = %.1f GFLOP/s]\n",
                sgemm_gflops, sgemm1.cpu_seconds * 1e3, SGEMM_GFLOP / sgemm1.cpu_seconds);
    std::printf("forward pass, 1 thread:               %8.2f ms  %7.1f passes/s  %6.1f GFLOP/s  (%.0f%% of the sgemm)   [%.2f ms]\n",
                1000.0 / pass1.per_second, pass1.per_second, pass1.per_second * PASS_GFLOP,
                100.0 * pass1.per_second * PASS_GFLOP / sgemm_gflops, pass1.cpu_seconds * 1e3);
    std::printf("evaluate_symmetry, 1 thread:          %8.2f ms  %7.1f evaluations/s   [%.2f ms]\n",
                1000.0 / eval1.per_second, eval1.per_second, eval1.cpu_seconds * 1e3);
    std::printf("sgemm, %2d threads at once:            %8.1f GFLOP/s  (%.2f x one thread)   [%.2f ms]\n", threads,
                sgemmN.per_second * SGEMM_GFLOP, sgemmN.per_second / sgemm1.per_second, sgemmN.cpu_seconds * 1e3);
    std::printf("forward pass, %2d threads at once:     %8.1f passes/s  %6.1f GFLOP/s  (%.2f x one thread = %.2f N)   [%.2f ms]\n",
                threads, passN.per_second, passN.per_second * PASS_GFLOP, passN.per_second / pass1.per_second,
                passN.per_second / pass1.per_second / threads, passN.cpu_seconds * 1e3);
    return 0;
}
