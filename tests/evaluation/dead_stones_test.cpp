// Dead stones by playouts and the final area score, on small boards with fixed seeds.

#include "evaluation/dead_stones.h"

#include <gtest/gtest.h>

#include "evaluation/ownership.h"
#include "rules/random.h"
#include "tests/support/fixture.h"

namespace {

std::string marks(const Position& pos, const std::vector<bool>& dead) {
    // The diagram with dead stones drawn in lower case.
    std::string out;
    for (int y = pos.board_size - 1; y >= 0; y--) {
        for (int x = 0; x < pos.board_size; x++) {
            const int v = pos.xy_to_vertex(x, y);
            const char ch = pos.squares[v] == BLACK ? 'X' : pos.squares[v] == WHITE ? 'O' : '.';
            out += ch != '.' && dead[v] ? static_cast<char>(ch + 32) : ch;
        }
        out += "\n";
    }
    return out;
}

TEST(DeadStones, EmptyBoardScoresMinusKomiAndHandicap) {
    Rng::get_global().seed(41);
    for (int handicap : {0, 2}) {
        SuperkoPosition pos;
        pos.init(9, 7.5f);
        pos.handicap = handicap;
        EXPECT_EQ(final_area_score(pos), -(7.5f + handicap));
    }
}

TEST(DeadStones, LoneStoneInsideSolidTerritoryIsDead) {
    // One black string with a dozen eyes around a 3x3 hole holding a white stone.
    Rng::get_global().seed(43);
    const SuperkoPosition pos = fixture::position_from_text(R"(
        . X . X . X .
        X X X X X X X
        . X . . . X .
        X X . O . X X
        . X . . . X .
        X X X X X X X
        . X . X . X .
    )", BLACK, 7.5f);
    const std::vector<bool> dead = find_dead_stones(pos);
    EXPECT_EQ(marks(pos, dead),
              ".X.X.X.\n"
              "XXXXXXX\n"
              ".X...X.\n"
              "XX.o.XX\n"
              ".X...X.\n"
              "XXXXXXX\n"
              ".X.X.X.\n");
    EXPECT_EQ(final_area_score(pos), 49 - 7.5f);
}

TEST(DeadStones, GroupInCornerIsDeadAndLivingGroupsStay) {
    // White's two corner stones on the lower left cannot make an eye against Black's wall; the
    // groups on the upper side each have two eyes or more.
    Rng::get_global().seed(47);
    const SuperkoPosition pos = fixture::position_from_text(R"(
        . O . O X . X
        O O O O X X X
        X X X X X X X
        X X X X X X X
        X X X X X X X
        . . X X X . X
        O O . X . X .
    )", BLACK, 0.5f);
    const std::vector<bool> dead = find_dead_stones(pos);
    EXPECT_EQ(marks(pos, dead),
              ".O.OX.X\n"
              "OOOOXXX\n"
              "XXXXXXX\n"
              "XXXXXXX\n"
              "XXXXXXX\n"
              "..XXX.X\n"
              "oo.X.X.\n");
    // Black: everything but White's upper group, 6 stones and 2 eyes.
    EXPECT_EQ(final_area_score(pos), (49.0f - 8.0f) - 8.0f - 0.5f);
}

}  // namespace
