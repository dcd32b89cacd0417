// Area scoring and the quick score, on fixtures and against a plain flood fill.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "rules/position.h"
#include "tests/support/fixture.h"

namespace {

using fixture::position_from_text;

// Checks two ways of scoring a position from Black's side, where positive favours Black. The area
// score counts points that one colour alone can reach from its stones through empty points, while
// the quick score counts stones and single empty points enclosed by one colour. Hand-made diagrams
// fix known results first. Random games then rebuild both scores from the raw squares, and the
// reach maps are compared before the area count relies on the same flood.
struct ScoreCase {
    const char* name;
    const char* diagram;
    // Passed to both scores and taken off Black's result, so an empty board with 7.5 scores -7.5.
    float subtract;
    float area;
    float quick;
};

TEST(Score, Fixtures) {
    // In the wall case the middle column is reached by both colours and counts for neither: 5
    // black points against 5 white stones and 10 points behind them. In the eye case Black has 8
    // stones and 1 eye, White the other 40 of 49 points, but only 16 stones in the quick score.
    const ScoreCase cases[] = {
        {"empty board", R"(
            . . . . .
            . . . . .
            . . . . .
            . . . . .
            . . . . .)", 7.5f, -7.5f, -7.5f},
        {"walls with a neutral line between them", R"(
            X . O . .
            X . O . .
            X . O . .
            X . O . .
            X . O . .)", 0.0f, 5.0f - 15.0f, 0.0f},
        {"a black eye in a white area", R"(
            . . . . . . .
            . O O O O O .
            . O X X X O .
            . O X . X O .
            . O X X X O .
            . O O O O O .
            . . . . . . .)", 0.5f, 9.0f - 40.0f - 0.5f, 9.0f - 16.0f - 0.5f},
        {"a region filled only by sweeps leftwards and downwards", R"(
            . . . . X
            . . . . .
            . . . . .
            . . . . .
            . . . . .)", 0.0f, 25.0f, 1.0f},
        {"corner eyes count in the quick score", R"(
            . X . . .
            X X . . .
            . . . . .
            . . . O O
            . . . O .)", 0.0f, 0.0f, 4.0f - 4.0f},
    };
    for (const ScoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        const SuperkoPosition pos = position_from_text(c.diagram);
        EXPECT_FLOAT_EQ(pos.area_score(c.subtract), c.area);
        EXPECT_FLOAT_EQ(pos.quick_score(c.subtract), c.quick);
    }
    SuperkoPosition pos;
    pos.init(9, 7.5f);
    EXPECT_FLOAT_EQ(pos.area_score(7.5f), -7.5f);
    pos.play_move(BLACK, pos.xy_to_vertex(4, 4));
    // A lone stone reaches the whole board, yet the quick score sees just the stone.
    EXPECT_FLOAT_EQ(pos.area_score(0.0f), 81.0f);
    EXPECT_FLOAT_EQ(pos.quick_score(0.0f), 1.0f);
    const std::vector<bool> black = pos.reach_map(BLACK);
    const std::vector<bool> white = pos.reach_map(WHITE);
    int black_points = 0;
    for (int v = 0; v < pos.num_vertices; v++) {
        black_points += black[v];
        EXPECT_FALSE(white[v]);
    }
    // Exactly 81 marks means the stone's own point is included and nothing outside the 9x9 points
    // is marked.
    EXPECT_EQ(black_points, 81);
}

// Reach maps against a breadth-first flood fill, and both scores against plain counts, on
// positions of random games.
TEST(Score, RandomPositionsAgainstPlainCounts) {
    std::mt19937 rng(99);
    for (int game = 0; game < 40; game++) {
        const int size = game % 2 ? 19 : 7;
        SuperkoPosition pos;
        pos.init(size, 7.5f);
        const int moves = static_cast<int>(rng() % static_cast<unsigned>(2 * size * size));
        // The check for empty points also keeps the modulo below from dividing by zero.
        for (int m = 0; m < moves && pos.empty_count > 0; m++) {
            pos.play_move(pos.to_move, pos.empty_points[rng() % static_cast<unsigned>(pos.empty_count)]);
        }
        float area = 0.0f, quick = 0.0f;
        std::vector<std::vector<bool>> maps;
        for (int colour : {BLACK, WHITE}) {
            std::vector<bool> reached(static_cast<size_t>(pos.num_vertices), false);
            std::vector<int> queue;
            for (int v = 0; v < pos.num_vertices; v++) {
                if (pos.squares[v] == colour) {
                    reached[v] = true;
                    queue.push_back(v);
                }
            }
            // The queue grows while it is read, so it is walked by index: push_back may invalidate
            // iterators.
            for (size_t i = 0; i < queue.size(); i++) {
                for (int d : pos.dirs) {
                    const int n = queue[i] + d;
                    // Border squares are not EMPTY, so the flood stops at the edge without any
                    // coordinate test.
                    if (pos.squares[n] == EMPTY && !reached[n]) {
                        reached[n] = true;
                        queue.push_back(n);
                    }
                }
            }
            EXPECT_EQ(pos.reach_map(colour), reached);
            maps.push_back(reached);
        }
        for (int v = 0; v < pos.num_vertices; v++) {
            // The maps follow the colour loop: 0 is Black, 1 is White. Points reached by both or
            // by neither add nothing.
            if (maps[0][v] && !maps[1][v]) area += 1.0f;
            if (maps[1][v] && !maps[0][v]) area -= 1.0f;
            if (pos.squares[v] == BLACK) quick += 1.0f;
            if (pos.squares[v] == WHITE) quick -= 1.0f;
            if (pos.squares[v] == EMPTY) {
                int black = 0, white = 0;
                for (int d : pos.dirs) {
                    const int sq = pos.squares[v + d];
                    // The border counts for both colours, so an edge point with three black
                    // neighbours gives black 4 and white 1.
                    black += sq == BLACK || sq == OFF_BOARD;
                    white += sq == WHITE || sq == OFF_BOARD;
                }
                if (white == 4) {
                    quick -= 1.0f;
                } else if (black == 4) {
                    quick += 1.0f;
                }
            }
        }
        EXPECT_FLOAT_EQ(pos.area_score(7.5f), area - 7.5f);
        EXPECT_FLOAT_EQ(pos.quick_score(7.5f), quick - 7.5f);
    }
}

}  // namespace
