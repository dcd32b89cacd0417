// The 22 input planes on board fixtures.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "evaluation/network.h"
#include "rules/position.h"
#include "tests/support/fixture.h"

namespace {

int point_index(const Position& position, const std::string& text) {
    const auto [x, y] = position.vertex_to_xy(fixture::vertex_at(position, text));
    return 19 * y + x;
}

std::set<int> planes_at(const InputPlanes& planes, int index) {
    std::set<int> set;
    for (int c = 0; c < int(planes.size()); c++) {
        if (planes[c][index]) set.insert(c);
    }
    return set;
}

InputPlanes gather(const Position& position) {
    InputPlanes planes;
    NeuralNet::gather_input_planes(position, planes);
    EXPECT_EQ(planes.size(), std::size_t(INPUT_PLANE_COUNT));
    return planes;
}

// a19 black in atari; b19 white with 2 liberties; k10 a lone black stone (4 liberties); e5-h5 a
// black string of 10 liberties; r1 white on the edge (3); p10 lone white (4); t19 an empty corner
// between the white stones s19 and t18 (suicide for black, 3 liberties for white).
const char* const STRINGS = R"(
    X O . . . . . . . . . . . . . . . O .
    . . . . . . . . . . . . . . . . . . O
    . . . . . . . . . . . . . . . . . . .
    . . . . . . . . . . . . . . . . . . .
    . . . . . . . . . . . . . . . . . . .
    . . . . . . . . . . . . . . . . . . .
    . . . . . . . . . . . . . . . . . . .
    . . . . . . . . . . . . . . . . . . .
    . . . . . . . . . . . . . . . . . . .
    . . . . . . . . . X . . . . O . . . .
    . . . . . . . . . . . . . . . . . . .
    . . . . . . . . . . . . . . . . . . .
    . . . . . . . . . . . . . . . . . . .
    . . . . . . . . . . . . . . . . . . .
    . . . . X X X X . . . . . . . . . . .
    . . . . . . . . . . . . . . . . . . .
    . . . . . . . . . . . . . . . . . . .
    . . . . . . . . . . . . . . . . . . .
    . . . . . . . . . . . . . . . . O . .
)";

TEST(InputPlanes, StonesLibertiesAndMovesForEitherSideToMove) {
    struct Case { const char* point; std::set<int> black_to_move, white_to_move; };
    const Case cases[] = {
        {"a19", {1, 3}, {2, 7}},
        {"b19", {2, 8}, {1, 4}},
        {"k10", {1, 6}, {2, 10}},
        {"e5", {1, 6}, {2, 10}},   // 10 liberties set the same plane as 4
        {"h5", {1, 6}, {2, 10}},
        {"r1", {2, 9}, {1, 5}},
        {"p10", {2, 10}, {1, 6}},
        // Black at t19 is suicide: no liberty plane for that side.
        {"t19", {0, 18}, {0, 14}},
        // a18 saves a19 (2 liberties) for Black and captures it for White (3).
        {"a18", {0, 13, 18}, {0, 14, 17}},
        {"a1", {0, 13, 17}, {0, 13, 17}},
        {"a10", {0, 14, 18}, {0, 14, 18}},
        {"n14", {0, 15, 19}, {0, 15, 19}},
        {"d5", {0, 15, 18}, {0, 14, 19}},  // joins e5-h5 (12 liberties); alone 3
    };
    for (int to_move : {BLACK, WHITE}) {
        const SuperkoPosition position = fixture::position_from_text(STRINGS, to_move);
        const InputPlanes planes = gather(position);
        for (const Case& c : cases) {
            EXPECT_EQ(planes_at(planes, point_index(position, c.point)),
                      to_move == BLACK ? c.black_to_move : c.white_to_move)
                << c.point << (to_move == BLACK ? ", black to move" : ", white to move");
        }
        EXPECT_EQ(planes[0].count(), 361u - 11u);
        EXPECT_EQ(planes[1].count() + planes[2].count(), 11u);
        EXPECT_EQ(planes[to_move == BLACK ? 1 : 2].count(), 6u);
        EXPECT_EQ(planes[11].count() + planes[21].count(), 0u);
    }
}

TEST(InputPlanes, LadderPlaneNeedsACapturingLadder) {
    // White k10 is in atari; its escape k9 has two empty neighbours, and the ladder runs down to
    // the lower left edge.  A white stone on its path (e4) breaks it; one off the path (q3) not.
    std::string rows;
    for (int r = 0; r < 19; r++) rows += std::string(19, '.') + "\n";
    SuperkoPosition ladder = fixture::position_from_text(rows, WHITE);
    for (const char* black : {"j10", "k11", "l10", "l9"}) ladder.place_stone(BLACK, fixture::vertex_at(ladder, black));
    ladder.place_stone(WHITE, fixture::vertex_at(ladder, "k10"));
    const int k9 = point_index(ladder, "k9");
    struct Case { const char* extra; bool set; };
    for (const Case& c : {Case{nullptr, true}, Case{"e4", false}, Case{"q3", true}}) {
        SuperkoPosition position = ladder;
        if (c.extra != nullptr) position.place_stone(WHITE, fixture::vertex_at(position, c.extra));
        const InputPlanes planes = gather(position);
        EXPECT_EQ(planes[20][k9], c.set) << (c.extra ? c.extra : "no extra stone");
        EXPECT_EQ(planes[20].count(), c.set ? 1u : 0u);
        // Black to move has no string to rescue.
        position.to_move = BLACK;
        EXPECT_EQ(gather(position)[20].count(), 0u);
    }
}

TEST(InputPlanes, LastMovesAndKo) {
    struct Case { std::vector<std::string> moves; std::set<std::string> plane11; };
    const Case cases[] = {
        {{}, {}},
        {{"d4"}, {"d4"}},
        {{"d4", "q16"}, {"d4", "q16"}},
        {{"d4", "q16", "c3"}, {"q16", "c3"}},
        {{"d4", "pass"}, {}},             // a pass as last move hides the move before it
        {{"pass", "q16"}, {"q16"}},       // a point after a pass: one bit
        {{"d4", "pass", "pass"}, {}},
    };
    for (const Case& c : cases) {
        SuperkoPosition position;
        position.init(19, 7.5f);
        int colour = BLACK;
        for (const std::string& move : c.moves) {
            position.play_move(colour, fixture::vertex_at(position, move));
            colour = !colour;
        }
        const InputPlanes planes = gather(position);
        std::set<int> expected;
        for (const std::string& point : c.plane11) expected.insert(point_index(position, point));
        std::set<int> got;
        for (int i = 0; i < 361; i++) {
            if (planes[11][i]) got.insert(i);
        }
        EXPECT_EQ(got, expected) << c.moves.size() << " moves";
        EXPECT_EQ(planes[21].count(), 0u);
    }

    // Black takes the white stone at e5 from f5: e5 becomes the ko point.
    SuperkoPosition ko = fixture::position_from_text(R"(
        . . . . . . . . . . . . . . . . . . .
        . . . . . . . . . . . . . . . . . . .
        . . . . . . . . . . . . . . . . . . .
        . . . . . . . . . . . . . . . . . . .
        . . . . . . . . . . . . . . . . . . .
        . . . . . . . . . . . . . . . . . . .
        . . . . . . . . . . . . . . . . . . .
        . . . . . . . . . . . . . . . . . . .
        . . . . . . . . . . . . . . . . . . .
        . . . . . . . . . . . . . . . . . . .
        . . . . . . . . . . . . . . . . . . .
        . . . . . . . . . . . . . . . . . . .
        . . . . . . . . . . . . . . . . . . .
        . . . . X O . . . . . . . . . . . . .
        . . . X O . O . . . . . . . . . . . .
        . . . . X O . . . . . . . . . . . . .
        . . . . . . . . . . . . . . . . . . .
        . . . . . . . . . . . . . . . . . . .
        . . . . . . . . . . . . . . . . . . .
    )", BLACK);
    ko.play_move(BLACK, fixture::vertex_at(ko, "f5"));
    ASSERT_EQ(ko.get_ko_point(), fixture::vertex_at(ko, "e5"));
    const InputPlanes planes = gather(ko);
    EXPECT_EQ(planes[21].count(), 1u);
    EXPECT_TRUE(planes[21][point_index(ko, "e5")]);
    // White to move now; the capturing stone has one liberty, the ko point.
    EXPECT_EQ(planes_at(planes, point_index(ko, "f5")), (std::set<int>{2, 7, 11}));
}

TEST(InputPlanes, UsedPlanesAreCleared) {
    SuperkoPosition position;
    position.init(19, 7.5f);
    InputPlanes planes(30);
    for (auto& plane : planes) plane.set();
    NeuralNet::gather_input_planes(position, planes);
    ASSERT_EQ(planes.size(), std::size_t(INPUT_PLANE_COUNT));
    EXPECT_EQ(planes[0].count(), 361u);
    EXPECT_EQ(planes[1].count() + planes[2].count() + planes[20].count() + planes[11].count(), 0u);
}

}  // namespace
