// Tactical tests on fixtures: suicide, self-atari, atari escapes, true eyes, liberties after
// a move, ladders and the legal move list.

#include <gtest/gtest.h>

#include <vector>

#include "rules/position.h"
#include "tests/support/fixture.h"

namespace {

using fixture::position_from_text;
using fixture::position_with_stones;
using fixture::vertex_at;

// Runs the position's tactical queries on small diagrams with known answers, then against the
// outcome of really playing moves. A table row names the query, and one switch in the table test
// sends it to the matching call. The random test plays each candidate on a copy and reads the
// answer from captures and remaining liberties. Ladder and legal move tests build their own
// positions, since they need a bigger board or compare whole lists.
enum Test { SUICIDE, SELF_ATARI, ESCAPE_SIZE, NOT_OWN_EYE };

// One question about one empty point. The diagram's bottom row is row 1 and its left column is a,
// so c3 is the centre of a 5x5 board.
struct TacticsCase {
    const char* name;
    Test test;
    const char* diagram;
    int colour;  // the player asking (for NOT_OWN_EYE: the side to move)
    const char* point;
    // A yes or no for three of the queries, but a number of stones for ESCAPE_SIZE: 3 for the
    // rescued string, 0 when nothing is rescued.
    int expected;
};

// Neighbouring rows often differ by a stone or two, to pin down one condition. In the
// shared-liberty self-atari, b3-b4 has liberties c3 and c4, and c3 itself touches only c4, so one
// remains. In the capturing case Black takes b3 and also ends with one liberty, yet the answer is
// false because a capture rules out self-atari. For the escape, b5 gains a5 and c5; a white stone
// on a5 leaves only c5, hence 0.
const TacticsCase kCases[] = {
    {"suicide among enemy stones that keep liberties", SUICIDE, R"(
        . . . . .
        . . O . .
        . O . O .
        . . O . .
        . . . . .)", BLACK, "c3", true},
    {"no suicide when an enemy neighbour is in atari", SUICIDE, R"(
        . . . . .
        . X O . .
        X O . O .
        . X O . .
        . . . . .)", BLACK, "c3", false},
    {"suicide into the last liberty of an own string at the edge", SUICIDE, R"(
        . . . . .
        . . . . .
        O O . . .
        X X O . .
        . X O . .)", BLACK, "a1", true},
    {"the same point captures for the other colour", SUICIDE, R"(
        . . . . .
        . . . . .
        O O . . .
        X X O . .
        . X O . .)", WHITE, "a1", false},
    {"self-atari: one empty neighbour and no other contact", SELF_ATARI, R"(
        . . . . .
        . . . . .
        . O . O .
        . . O . .
        . . . . .)", BLACK, "c3", true},
    {"no self-atari with two empty neighbours", SELF_ATARI, R"(
        . . . . .
        . . . . .
        . O . . .
        . . O . .
        . . . . .)", BLACK, "c3", false},
    {"self-atari: the own string's other liberty is the point's empty neighbour", SELF_ATARI, R"(
        . O . . .
        O X . . .
        O X . O .
        . O O . .
        . . . . .)", BLACK, "c3", true},
    {"no self-atari: the own string's other liberty is elsewhere", SELF_ATARI, R"(
        . . . . .
        O X O . .
        O X . . .
        . O O . .
        . . . . .)", BLACK, "c3", false},
    {"no self-atari when the move captures", SELF_ATARI, R"(
        . . . . .
        . X O . .
        X O . O .
        . X O . .
        . . . . .)", BLACK, "c3", false},
    {"no self-atari next to an own string with three liberties", SELF_ATARI, R"(
        . . . . .
        . X . . .
        . X . O .
        . . O . .
        . . . . .)", BLACK, "c3", false},
    {"escape of a 3-stone string to two liberties", ESCAPE_SIZE, R"(
        . . . . .
        O X O . .
        O X O . .
        O X O . .
        . O . . .)", BLACK, "b5", 3},
    {"escape that leaves one liberty rescues nothing", ESCAPE_SIZE, R"(
        O . . . .
        O X O . .
        O X O . .
        O X O . .
        . O . . .)", BLACK, "b5", 0},
    {"no own string in atari next to the point", ESCAPE_SIZE, R"(
        . . . . .
        . X . . .
        . . . . .
        . . . . .
        . . . . .)", BLACK, "b3", 0},
    {"true eye with one enemy diagonal", NOT_OWN_EYE, R"(
        . . . . .
        . O X . .
        . X . X .
        . . X . .
        . . . . .)", BLACK, "c3", false},
    {"false eye with two enemy diagonals", NOT_OWN_EYE, R"(
        . . . . .
        . O X . .
        . X . X .
        . . X O .
        . . . . .)", BLACK, "c3", true},
    {"edge point with one enemy diagonal is no eye", NOT_OWN_EYE, R"(
        . . . . .
        . . . . .
        . . . . .
        . O X . .
        . X . X .)", BLACK, "c1", true},
    {"corner eye", NOT_OWN_EYE, R"(
        . . . . .
        . . . . .
        . . . . .
        X . . . .
        . X . . .)", BLACK, "a1", false},
    {"a point with an empty neighbour is no eye", NOT_OWN_EYE, R"(
        . . . . .
        . . X . .
        . X . . .
        . . X . .
        . . . . .)", BLACK, "c3", true},
    {"an eye of the other colour is not the side to move's", NOT_OWN_EYE, R"(
        . . . . .
        . . X . .
        . X . X .
        . . X . .
        . . . . .)", WHITE, "c3", true},
};

TEST(Tactics, TableOfCases) {
    for (const TacticsCase& c : kCases) {
        SCOPED_TRACE(c.name);
        // not_own_true_eye takes no colour and judges for the side to move, so only those rows set
        // it. The other queries get their colour as an argument, and Black stays to move even when
        // White is asked about.
        const SuperkoPosition pos = position_from_text(c.diagram, c.test == NOT_OWN_EYE ? c.colour : BLACK);
        const int v = vertex_at(pos, c.point);
        // Guards against a mistyped diagram or point, as the queries are about playing on an empty
        // point.
        ASSERT_EQ(pos.squares[v], EMPTY);
        switch (c.test) {
            case SUICIDE:
                // is_suicide is only asked about points without an empty neighbour; the random
                // test below keeps to the same condition.
                ASSERT_EQ(pos.empty_neighbour_count(v), 0);
                EXPECT_EQ(pos.is_suicide(v, c.colour), static_cast<bool>(c.expected));
                break;
            case SELF_ATARI:
                // The colour comes first here but second in is_suicide. Both are plain integers,
                // so swapped arguments would still compile.
                EXPECT_EQ(pos.is_self_atari(c.colour, v), static_cast<bool>(c.expected));
                break;
            case ESCAPE_SIZE:
                EXPECT_EQ(pos.atari_escape_size(c.colour, v), c.expected);
                break;
            case NOT_OWN_EYE:
                EXPECT_EQ(pos.not_own_true_eye(v), static_cast<bool>(c.expected));
                break;
        }
    }
}

// is_self_atari against playing the move on a copy, over every empty point of random
// positions: a self-atari captures nothing and leaves at most one liberty.
TEST(Tactics, SelfAtariAndSuicideAgreeWithPlayingTheMove) {
    SuperkoPosition pos;
    for (int game = 0; game < 60; game++) {
        pos.init(game % 2 ? 9 : 7, 7.5f);
        // A small generator of its own makes the games repeatable; the unsigned arithmetic wraps
        // around by definition.
        unsigned seed = 12345u + static_cast<unsigned>(game);
        for (int m = 0; m < 70 && pos.empty_count > 0; m++) {
            for (int colour : {BLACK, WHITE}) {
                for (int i = 0; i < pos.empty_count; i++) {
                    const int v = pos.empty_points[i];
                    // Only the Board part is copied. Playing on the copy leaves pos and the empty
                    // list being walked untouched.
                    Board copy = pos;
                    copy.place_stone(colour, v);
                    const bool captured = copy.prisoners[colour] != pos.prisoners[colour];
                    // A suicide takes the played stone off again, so the point is empty
                    // afterwards. It then has no string to ask for liberties, and the count is set
                    // to 0.
                    const bool suicide = copy.squares[v] == EMPTY;
                    const int libs = suicide ? 0 : copy.string_liberties(v);
                    // Having captured is enough to make the answer false, even if the new stone is
                    // left with one liberty.
                    EXPECT_EQ(pos.is_self_atari(colour, v), !captured && libs <= 1) << pos.move_to_text(v);
                    if (pos.empty_neighbour_count(v) == 0) {
                        EXPECT_EQ(pos.is_suicide(v, colour), suicide) << pos.move_to_text(v);
                    }
                    const auto after = pos.liberties_after_move(colour, v);
                    EXPECT_EQ(after.first, libs);
                }
            }
            seed = seed * 1103515245u + 12345u;
            // Takes the higher bits, since the low bits of this kind of generator repeat after
            // short periods.
            const int v = pos.empty_points[(seed >> 16) % static_cast<unsigned>(pos.empty_count)];
            pos.play_move(pos.to_move, v);
        }
    }
}

// The pair holds the liberties for the colour asked about, then those the other colour would have
// after playing the same point.
TEST(Tactics, LibertiesAfterMove) {
    SuperkoPosition pos;
    pos.init(19, 7.5f);
    EXPECT_EQ(pos.liberties_after_move(BLACK, vertex_at(pos, "a1")), std::make_pair(2, 2));
    EXPECT_EQ(pos.liberties_after_move(WHITE, vertex_at(pos, "k10")), std::make_pair(4, 4));
    // White at c3 inside a black eye is suicide: the second count is 0.
    const SuperkoPosition eye = position_from_text(R"(
        . . . . .
        . . X . .
        . X . X .
        . . X . .
        . . . . .)");
    // Black at c3 joins the four stones into a cross with liberties c5, b4, d4, a3, e3, b2, d2 and
    // c1.
    EXPECT_EQ(eye.liberties_after_move(BLACK, vertex_at(eye, "c3")), std::make_pair(8, 0));
}

struct LadderCase {
    const char* name;
    // The list is only a view of an array that lives as long as the cases do, so a copied
    // LadderCase must not outlive them. The test uses at most one entry.
    std::initializer_list<const char*> white_extra;
    bool captured;
};

// White's k10 has its last liberty at k9 and runs there. Black's ataris drive it down and to the
// left by k9, j9, j8, h8 and so on, a staircase that passes through e4 but stays far from q3.
TEST(Tactics, LadderReading) {
    const LadderCase cases[] = {
        {"ladder runs to the lower left edge", {}, true},
        {"a white stone on the ladder's path breaks it", {"e4"}, false},
        {"a white stone off the path does not", {"q3"}, true},
    };
    for (const LadderCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<const char*> white{"k10"};
        white.insert(white.end(), c.white_extra.begin(), c.white_extra.end());
        SuperkoPosition pos;
        // position_with_stones is given braced lists, whose length is fixed when compiling, so
        // each number of white stones needs its own call.
        if (white.size() == 1) {
            pos = position_with_stones(19, {"j10", "k11", "l10", "l9"}, {"k10"}, WHITE);
        } else {
            pos = position_with_stones(19, {"j10", "k11", "l10", "l9"}, {"k10", white[1]}, WHITE);
        }
        const int k9 = vertex_at(pos, "k9");
        ASSERT_EQ(pos.empty_neighbour_count(k9), 2);
        // Confirms the setup: k9 must really rescue a string in atari, or the ladder question
        // would have no runner.
        ASSERT_GT(pos.atari_escape_size(WHITE, k9), 0);
        const SuperkoPosition before = pos;
        EXPECT_EQ(pos.is_ladder_capture(WHITE, k9, 0), c.captured);
        EXPECT_EQ(fixture::board_to_text(pos), fixture::board_to_text(before));  // read-only
    }
}

TEST(Tactics, LadderEndsAtAnAttackerStringInAtari) {
    // Black's l9-l10 has one liberty left once White extends at k9: White can capture it.
    SuperkoPosition pos = position_with_stones(19, {"j10", "k11", "l10", "l9"}, {"k10", "m9", "l8", "m10"}, WHITE);
    const int k9 = vertex_at(pos, "k9");
    // After White k9, the black pair is hemmed in by k9, k10, l8, m9 and m10 and keeps only l11.
    // White can take it there, so the chase fails.
    EXPECT_FALSE(pos.is_ladder_capture(WHITE, k9, 0));
}

TEST(Tactics, LegalMovesListEveryPointThenPass) {
    SuperkoPosition pos;
    pos.init(5, 7.5f);
    const std::vector<int> moves = pos.legal_moves(BLACK);
    ASSERT_EQ(moves.size(), 26u);
    // The list follows the order of empty_points, not just its contents.
    for (int i = 0; i < 25; i++) EXPECT_EQ(moves[i], pos.empty_points[i]);
    EXPECT_EQ(moves.back(), PASS);
    // A suicide point is left out for the colour it would kill only.
    const SuperkoPosition eye = position_from_text(R"(
        . . . . .
        . . X . .
        . X . X .
        . . X . .
        . . . . .)");
    const int c3 = vertex_at(eye, "c3");
    const std::vector<int> white = eye.legal_moves(WHITE);
    const std::vector<int> black = eye.legal_moves(BLACK);
    EXPECT_EQ(std::count(white.begin(), white.end(), c3), 0);
    // Filling one's own eye is legal for Black, because the joined stones keep liberties outside.
    EXPECT_EQ(std::count(black.begin(), black.end(), c3), 1);
}

}  // namespace
