// Playouts on 8 threads at once, with readers of the ownership statistics running beside them
// (run again under ThreadSanitizer): no count is lost and every counter stays consistent.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "evaluation/influence.h"
#include "evaluation/matcher.h"
#include "evaluation/ownership.h"
#include "evaluation/playout.h"
#include "rules/position.h"

namespace {

#ifdef NORVU_SANITIZED
constexpr int PLAYOUTS_PER_THREAD = 40;
#else
constexpr int PLAYOUTS_PER_THREAD = 400;
#endif
constexpr int THREADS = 8;

TEST(PlayoutThreads, EightThreadsCountEveryPlayout) {
    for (int size : {9, 19}) {
        SuperkoPosition start;
        start.init(size, 7.5f);
        OwnershipStats& stats = *OwnershipStats::get();
        stats.reset();
        std::atomic<bool> done{false};
        std::atomic<long> scores_seen{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < THREADS; t++) {
            threads.emplace_back([&, t] {
                for (int k = 0; k < PLAYOUTS_PER_THREAD; k++) {
                    Position pos(start);
                    PlayoutResult result;
                    run_playout(result, pos, t % 2 == 0);
                    if (result.done) scores_seen++;
                }
            });
        }
        // A reader, as the move features and the influence maps read during a search.
        std::thread reader([&] {
            std::vector<int> map;
            while (!done.load()) {
                dilation_erosion_map_21(map, start);
                // Wins first: a reader paused between the two loads then only sees more
                // playouts, never more wins than playouts finished.
                const int wins = stats.black_wins.load(std::memory_order_relaxed);
                const int n = stats.playouts.load(std::memory_order_relaxed);
                EXPECT_LE(wins, n + THREADS);
            }
        });
        for (auto& t : threads) t.join();
        done = true;
        reader.join();

        const int total = THREADS * PLAYOUTS_PER_THREAD;
        EXPECT_EQ(scores_seen.load(), total);
        EXPECT_EQ(stats.playouts.load(), total);
        const int black_wins = stats.black_wins.load();
        for (int v = 0; v < NUM_VERTICES; v++) {
            const int owned = stats.black_owned[v].load(), won = stats.owner_won[v].load();
            if (v >= start.num_vertices || start.squares[v] == OFF_BOARD) {
                // Never Black's: raised exactly once per White win.
                ASSERT_EQ(owned, 0) << v;
                ASSERT_EQ(won, total - black_wins) << v;
            } else {
                ASSERT_LE(owned, total);
                ASSERT_LE(won, total);
            }
        }
    }
}

}  // namespace
