// The process-wide generator drawn from many threads at once: no races (ThreadSanitizer runs
// this program) and no two threads drawing the same sequence.

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "rules/random.h"

namespace {

TEST(RngThreads, EveryThreadDrawsItsOwnSequence) {
    constexpr int THREADS = 16;
    constexpr int DRAWS = 20000;
    std::vector<std::vector<std::uint32_t>> seen(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; t++) {
        threads.emplace_back([t, &seen] {
            std::vector<std::uint32_t>& mine = seen[static_cast<size_t>(t)];
            for (int i = 0; i < DRAWS; i++) {
                const std::uint32_t r = Rng::get_global().random();
                if (i < 8) mine.push_back(r);
                Rng::get_global().randint(100);
            }
        });
    }
    for (std::thread& th : threads) th.join();
    // The first draws of the threads (and of the main thread) all differ.
    std::set<std::vector<std::uint32_t>> distinct(seen.begin(), seen.end());
    std::vector<std::uint32_t> main_draws;
    for (int i = 0; i < 8; i++) main_draws.push_back(Rng::get_global().random());
    distinct.insert(main_draws);
    EXPECT_EQ(distinct.size(), static_cast<size_t>(THREADS + 1));
}

}  // namespace
