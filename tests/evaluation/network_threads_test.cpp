// Forward passes on many threads at once give the results of a pass on one thread.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "evaluation/network.h"
#include "rules/position.h"

namespace {

// Evaluates one fixed position through all eight symmetries on the main thread, then repeats this
// from several threads at once and counts differing results. The object is fetched before any
// thread starts, so the set-up is not part of the race. The position and the expected lists are
// shared but only read.
TEST(NetworkThreads, ConcurrentEvaluationsMatchASingleOne) {
    NeuralNet* net = NeuralNet::get();
    SuperkoPosition position;
    position.init(19, 7.5f);
    const int moves[][2] = {{3, 3}, {15, 15}, {15, 3}, {3, 15}, {2, 5}, {5, 2}, {9, 9}};
    for (int m = 0; m < 7; m++) {
        position.play_move(m % 2 ? WHITE : BLACK, position.xy_to_vertex(moves[m][0], moves[m][1]));
    }
    InputPlanes planes;
    NeuralNet::gather_input_planes(position, planes);
    std::vector<NeuralNet::Result> expected;
    for (int s = 0; s < 8; s++) expected.push_back(net->evaluate_symmetry(position, planes, s));

#ifdef NORVU_SANITIZED
    constexpr int threads = 4, rounds = 2;
#else
    constexpr int threads = 8, rounds = 4;
#endif
    // One slot per thread, so counting needs no lock. The slots are read after the join.
    std::vector<int> mismatches(threads, 0);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; t++) {
        pool.emplace_back([&, t] {
            for (int r = 0; r < rounds; r++) {
                // The offset by t keeps threads on different symmetries in the same round, so a
                // buffer shared between them would receive conflicting data.
                const int s = (t + r) % 8;
                InputPlanes own;
                NeuralNet::gather_input_planes(position, own);
                if (net->evaluate_symmetry(position, own, s) != expected[s]) mismatches[t]++;
            }
        });
    }
    for (auto& th : pool) th.join();
    for (int t = 0; t < threads; t++) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

}  // namespace
