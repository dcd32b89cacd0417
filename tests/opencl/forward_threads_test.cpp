// Forward passes from several threads at once, each on its own queue and kernels, against the
// processor pass.

#include <gtest/gtest.h>

#include <boost/thread/thread.hpp>

#include <atomic>
#include <cmath>
#include <random>

#include "tests/opencl/net_fixture.h"

namespace {

using namespace opencl_test;

#ifdef NORVU_SANITIZED
// Also the number of jobs, one prepared per thread, so lowering it for sanitized builds shortens
// both the reference passes and the concurrent load.
constexpr int THREADS = 4;
constexpr int PASSES = 3;
#else
constexpr int THREADS = 8;
constexpr int PASSES = 6;
#endif

TEST(OpenCLForwardThreads, ManyThreadsAtOnce) {
    // The network is uploaded and the reference outputs are computed here, before any thread
    // starts, so the threads only read the jobs.
    OpenCLBackend& backend = backend_with_network();
    ASSERT_TRUE(backend.ready());
    const NetworkWeights& weights = network_weights();

    struct Job {
        std::vector<float> input;
        std::vector<float> expected;
    };
    std::vector<Job> jobs;
    std::mt19937 rng(11);
    for (int n = 0; n < THREADS; n++) {
        const SuperkoPosition position = random_position(rng, 30 + 17 * n);
        InputPlanes planes;
        NeuralNet::gather_input_planes(position, planes);
        Job job;
        job.input = symmetry_input(planes, n % 8);
        job.expected = reference_output(weights, job.input);
        jobs.push_back(std::move(job));
    }

    std::atomic<int> mismatches{0};
    std::atomic<int> queues_made{0};
    boost::thread_group group;
    for (int t = 0; t < THREADS; t++) {
        // The loop counter is captured by value because it changes while threads start; the rest
        // is captured by reference and stays alive until join_all.
        group.create_thread([&, t] {
            OpenCLBackend::get().thread_init();
            if (OpenCLBackend::get().current_thread_data() != nullptr) queues_made++;
            for (int pass = 0; pass < PASSES; pass++) {
                // Each thread runs every job, starting at its own, so different inputs overlap.
                const Job& job = jobs[(t + pass) % THREADS];
                std::vector<float> output(NETWORK_BUFFER_SIZE, 0.0f);
                OpenCLBackend::get().forward(job.input, output);
                // Starting at 1 keeps the tolerance from shrinking below 1e-4 for small outputs; a
                // largest value of 20 allows 0.002.
                float magnitude = 1.0f;
                for (float v : job.expected) magnitude = std::max(magnitude, std::fabs(v));
                for (int i = 0; i < NETWORK_POINTS; i++) {
                    if (std::fabs(output[i] - job.expected[i]) > 1e-4f * magnitude) {
                        mismatches++;
                        // Leaving at the first bad point makes mismatches count failed passes, not
                        // points.
                        break;
                    }
                }
            }
        });
    }
    group.join_all();
    EXPECT_EQ(queues_made.load(), THREADS);
    EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
