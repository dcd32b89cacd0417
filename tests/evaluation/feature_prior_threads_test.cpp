// Feature priors computed on several threads at once while other threads add playouts to the
// ownership statistics, as during a search: every thread first asks for the process-wide
// weights at the same moment, the counters are read without the lock, and every prior stays a
// positive finite number.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "evaluation/feature_weights.h"
#include "evaluation/influence.h"
#include "evaluation/ownership.h"
#include "evaluation/playout.h"
#include "evaluation/playout_policy.h"
#include "rules/position.h"

namespace {

TEST(FeaturePriorThreads, PriorsWhilePlayoutsRun) {
#ifdef NORVU_SANITIZED
    const int rounds = 20;
#else
    const int rounds = 200;
#endif
    SuperkoPosition start;
    start.init(9, 7.5f);
    Position position = start;
    PolicyScratch scratch;
    for (int i = 0; i < 30; i++) play_policy_move(position, scratch, position.to_move);
    position.passes = 0;
    OwnershipStats::get()->reset();

    std::atomic<bool> go{false};
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; t++) {
        threads.emplace_back([&] {
            while (!go.load()) std::this_thread::yield();
            while (!stop.load()) {
                Position copy = position;
                PlayoutResult result;
                result.clear();
                run_playout(result, copy, false);
            }
        });
    }
    std::vector<std::thread> readers;
    for (int t = 0; t < 3; t++) {
        readers.emplace_back([&] {
            while (!go.load()) std::this_thread::yield();
            FeatureWeights::get();
            std::vector<int> map21, map10;
            for (int round = 0; round < rounds; round++) {
                dilation_erosion_map_21(map21, position);
                dilation_erosion_map_10(map10, position);
                for (int i = 0; i < position.empty_count; i++) {
                    const float prior =
                        feature_prior(position, map21, map10, position.empty_points[i]);
                    if (!(prior > 0.0f) || !std::isfinite(prior)) bad++;
                }
                if (!(feature_prior(position, map21, map10, PASS) > 0.0f)) bad++;
            }
        });
    }
    go = true;
    for (auto& t : readers) t.join();
    stop = true;
    for (auto& t : threads) t.join();
    EXPECT_EQ(bad.load(), 0);
    OwnershipStats::get()->reset();
}

}  // namespace
