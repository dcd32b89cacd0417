// The playout benchmark: its two log lines, the first game continuing the game in progress,
// and the game left cleared.

#include "tools/playout_benchmark.h"

#include <gtest/gtest.h>

#include <regex>

#include "rules/random.h"

namespace {

TEST(PlayoutBenchmark, LogsTimeRateLengthAndScore) {
    Game game;
    game.init(9);
    testing::internal::CaptureStderr();
    playout_benchmark(game, 2000);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(std::regex_match(log, std::regex("2000 games in +[0-9]+\\.[0-9]{2} seconds -> [0-9]+ g/s\n"
                                                 "Avg Len: +[0-9]+\\.[0-9]{2} Score: -?[0-9]+\\.[0-9]{6}\n")))
        << log;
}

TEST(PlayoutBenchmark, FirstGameContinuesTheGameAndTheGameIsClearedAfter) {
    // 36 black stones fill the lower four rows: |36 - 0 - 7 + 1| >= 81 / 3, so White's first
    // policy move ends the game at move 37, scored 36 - (1 + 7.5) with its handicap (here 0).
    Game game;
    game.init(9);
    game.komi = 7.5f;
    for (int y = 0; y < 4; y++) {
        for (int x = 0; x < 9; x++) game.play_move(BLACK, game.xy_to_vertex(x, y));
    }
    game.to_move = WHITE;
    Rng::get_global().seed(3);
    testing::internal::CaptureStderr();
    playout_benchmark(game, 1);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Avg Len: 37.00 Score: 27.500000\n"), std::string::npos) << log;

    EXPECT_EQ(game.board_size, 9);
    EXPECT_EQ(game.komi, 7.5f);
    EXPECT_EQ(game.handicap, 0);
    EXPECT_EQ(game.move_number, 0u);
    EXPECT_EQ(game.empty_count, 81);
    EXPECT_EQ(game.history.size(), 1u);
    EXPECT_EQ(game.to_move, BLACK);
}

TEST(PlayoutBenchmark, RunShorterThanACentisecondReportsNoRate) {
    // One game on 2x2 takes microseconds: 0.00 seconds is reported as 0 g/s, not a division by 0.
    Game game;
    game.init(2);
    testing::internal::CaptureStderr();
    playout_benchmark(game, 1);
    const std::string log = testing::internal::GetCapturedStderr();
    std::smatch m;
    ASSERT_TRUE(std::regex_search(log, m, std::regex("^1 games in +([0-9.]+) seconds -> ([0-9]+) g/s\n"))) << log;
    if (m[1] == "0.00") {
        EXPECT_EQ(m[2], "0");
    }
}

}  // namespace
