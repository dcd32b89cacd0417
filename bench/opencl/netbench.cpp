// Forward passes per second of the network on the OpenCL device (the kernels of norvu-opencl)
// and through BLAS on the processor (norvu's), in one run: on one thread, then on N threads at
// once (each pass on its thread's own queue, as the search runs them).
//
//   bench_opencl_netbench [threads (default: all processors)] [seconds per measurement (2)]

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

#include "evaluation/network.h"
#include "opencl/opencl_backend.h"
#include "rules/platform.h"
#include "rules/position.h"
#include "rules/types.h"

namespace {

using Clock = std::chrono::steady_clock;

template <typename Pass>
double passes_per_second(int threads, double seconds, const std::vector<float>& input, Pass pass) {
    std::atomic<bool> go{false}, stop{false};
    std::atomic<long> total{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; t++) {
        pool.emplace_back([&] {
            std::vector<float> in(input), out(NETWORK_BUFFER_SIZE);
            pass(in, out);  // warm-up: the thread's queue and kernels, the device's code
            while (!go.load()) std::this_thread::yield();
            long n = 0;
            while (!stop.load(std::memory_order_relaxed)) {
                in = input;
                pass(in, out);
                n++;
            }
            total += n;
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto start = Clock::now();
    go = true;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    stop = true;
    for (auto& th : pool) th.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    return total.load() / elapsed;
}

}  // namespace

int main(int argc, char** argv) {
    const int threads = argc > 1 ? std::atoi(argv[1]) : processor_count();
    const double seconds = argc > 2 ? std::atof(argv[2]) : 2.0;

    NeuralNet::get();  // the processor pass's set-up: BLAS on one thread per caller
    OpenCLBackend& backend = OpenCLBackend::get();
    if (!backend.ready()) {
        std::fprintf(stderr, "no OpenCL device\n");
        return 1;
    }
    backend.push_network(network_weights());

    // A middle-game position: 120 random legal moves.
    SuperkoPosition position;
    position.init(19, 7.5f);
    std::mt19937 rng(7);
    for (int m = 0; m < 120; m++) {
        const int colour = position.get_to_move();
        const std::vector<int> legal = position.legal_moves(colour);
        const int move = legal[rng() % legal.size()];
        if (move == PASS) position.play_pass(); else position.play_move(colour, move);
    }
    InputPlanes planes;
    NeuralNet::gather_input_planes(position, planes);
    std::vector<float> input(NETWORK_BUFFER_SIZE, 0.0f);
    for (int c = 0; c < INPUT_PLANE_COUNT; c++) {
        for (int j = 0; j < NETWORK_POINTS; j++) input[c * NETWORK_POINTS + j] = planes[c][j];
    }

    auto device = [&](std::vector<float>& in, std::vector<float>& out) {
        OpenCLBackend::get().thread_init();
        OpenCLBackend::get().forward(in, out);
    };
    auto processor = [&](std::vector<float>& in, std::vector<float>& out) {
        blas_network::forward(network_weights(), in, out);
    };
    for (int n : {1, threads}) {
        std::printf("OpenCL (%s, wavefront %d) %2d threads: %8.1f passes/s\n",
                    cl::Device::getDefault().getInfo<CL_DEVICE_NAME>().c_str(), backend.wavefront(),
                    n, passes_per_second(n, seconds, input, device));
        std::printf("BLAS                              %2d threads: %8.1f passes/s\n", n,
                    passes_per_second(n, seconds, input, processor));
        std::fflush(stdout);
    }
    return 0;
}
