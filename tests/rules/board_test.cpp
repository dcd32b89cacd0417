// Stone placement on fixtures: resets, captures and the ko point, merges, suicide.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "rules/position.h"
#include "rules/random.h"
#include "tests/support/consistency.h"
#include "tests/support/fixture.h"

namespace {

using fixture::position_from_text;
using fixture::vertex_at;

// The same object is reset to 2x2 and then to 19x19, so anything left over from the smaller board
// would show in the second half.
TEST(BoardReset, TwoByTwoAndNineteenByNineteen) {
    Position p;
    p.reset_board(2);
    // The board lies in an array with a one-point border: (2 + 2) * (2 + 2) = 16 vertices. Point
    // (x, y) is vertex (y + 1) * 4 + x + 1 here, so the four points are 5, 6, 9 and 10.
    EXPECT_EQ(p.num_vertices, 16);
    EXPECT_EQ(p.empty_count, 4);
    // The list is filled column by column, a1 a2 b1 b2, which is 5, 9, 6, 10 and not ascending
    // vertex order.
    EXPECT_EQ(std::vector<int>(p.empty_points, p.empty_points + 4), (std::vector<int>{5, 9, 6, 10}));
    // The counts are packed in hex digits: the top digit holds the empty neighbours, the two lower
    // ones the two colours, and a border neighbour counts for both colours. A corner has two empty
    // and two border neighbours, 0x222; an edge point has 0x311 and an inner point 0x400.
    for (int v : {5, 6, 9, 10}) EXPECT_EQ(p.neighbour_counts[v], 0x222);
    EXPECT_TRUE(fixture::position_is_consistent(p));

    p.reset_board(19);
    EXPECT_EQ(p.to_move, BLACK);
    // Entry NO_STRING holds a large count, so asking for the liberties of an empty point or of the
    // border, as further down, gives 16384 and cannot be mistaken for atari.
    EXPECT_EQ(p.liberties[NO_STRING], 16384);
    EXPECT_EQ(p.neighbour_counts[p.xy_to_vertex(0, 0)], 0x222);
    EXPECT_EQ(p.neighbour_counts[p.xy_to_vertex(18, 18)], 0x222);
    EXPECT_EQ(p.neighbour_counts[p.xy_to_vertex(0, 7)], 0x311);
    EXPECT_EQ(p.neighbour_counts[p.xy_to_vertex(7, 18)], 0x311);
    EXPECT_EQ(p.neighbour_counts[p.xy_to_vertex(9, 9)], 0x400);
    for (int k = 0; k < 19; k++) EXPECT_EQ(p.empty_points[k], p.xy_to_vertex(0, k));
    EXPECT_EQ(p.empty_points[19], p.xy_to_vertex(1, 0));
    EXPECT_EQ(p.string_liberties(p.xy_to_vertex(3, 3)), 16384);
    EXPECT_EQ(p.string_liberties(0), 16384);
    EXPECT_TRUE(fixture::position_is_consistent(p));
}

struct CaptureCase {
    const char* name;
    const char* diagram;
    int colour;
    const char* move;
    int expected_ko;  // 1: the captured point, -1: none
    int captured;
};

// A ko arises when exactly one stone is captured and the new stone stands alone with the captured
// point as its one liberty. The third, fourth and fifth cases each break one of these conditions:
// an empty neighbour, an own neighbour, two stones captured.
TEST(BoardPlacement, CapturesAndKoPoint) {
    const CaptureCase cases[] = {
        {"edge ko", R"(
            . . . . .
            . . . . .
            . . . . .
            . O X . .
            O . O X .)", BLACK, "b1", 1, 1},
        {"ko in the middle", R"(
            . . . . .
            . X O . .
            X O . O .
            . X O . .
            . . . . .)", BLACK, "c3", 1, 1},
        {"one stone, move with an empty neighbour", R"(
            . . . . .
            . . . . .
            . . . . .
            X . . . .
            O . . . .)", BLACK, "b1", -1, 1},
        {"one stone, move with an own neighbour", R"(
            . . . . .
            . . . . .
            . . . . .
            X X . . .
            O . X . .)", BLACK, "b1", -1, 1},
        {"two stones captured", R"(
            . . . . .
            . . . . .
            X . . . .
            O X . . .
            O . X . .)", BLACK, "b1", -1, 2},
        {"white captures", R"(
            . . . . .
            . . . . .
            . . . . .
            . X O . .
            X . X O .)", WHITE, "b1", 1, 1},
    };
    for (const CaptureCase& c : cases) {
        SCOPED_TRACE(c.name);
        SuperkoPosition pos = position_from_text(c.diagram, c.colour);
        Board board = pos;
        const int v = vertex_at(board, c.move);
        // The captured point of the single-stone cases: the lone enemy neighbour in atari.
        int captured_point = -1;
        for (int d : board.dirs) {
            // The colours are 0 and 1, so !c.colour is the opponent. In "edge ko" the move b1
            // touches a1 with 2 liberties, b2 with 3 and c1 with 1, so c1 is picked.
            if (board.squares[v + d] == !c.colour && board.string_liberties(v + d) == 1) captured_point = v + d;
        }
        if (c.expected_ko == 1) {
            // Without this guard a search that found nothing would leave -1, and a place_stone
            // that reports no ko would pass the comparison below.
            ASSERT_NE(captured_point, -1);
        }
        const int ko = board.place_stone(c.colour, v);
        EXPECT_EQ(ko, c.expected_ko == 1 ? captured_point : -1);
        EXPECT_EQ(board.prisoners[c.colour], c.captured);
        EXPECT_TRUE(fixture::board_is_consistent(board));
        pos.play_move(c.colour, v);
        EXPECT_EQ(pos.ko_point, ko);
        EXPECT_TRUE(fixture::position_is_consistent(pos));
    }
}

TEST(BoardPlacement, CapturedPointIsLastInTheEmptyListBeforeThePlayedPointLeaves) {
    SuperkoPosition pos = position_from_text(R"(
        . . . . .
        . . . . .
        . . . . .
        . O X . .
        O . O X .)");
    Board b = pos;
    const int v = vertex_at(b, "b1");
    const int captured = vertex_at(b, "c1");
    // The board has 20 empty points, slots 0 to 19. The captured c1 is appended in slot 20, then
    // b1 leaves and the last entry, c1, fills its slot. The count is 20 again and slot 19 holds
    // what it held before.
    const int last_before = b.empty_points[b.empty_count - 1];
    // If b1 were itself the last entry, its slot would be the last slot and the two checks at the
    // end would contradict each other.
    ASSERT_NE(last_before, v);
    b.place_stone(BLACK, v);
    // The captured point was appended, then took the played point's slot.
    EXPECT_EQ(b.empty_points[pos.empty_index[v]], captured);
    EXPECT_EQ(b.empty_points[b.empty_count - 1], last_before);
}

TEST(BoardPlacement, MergeKeepsTheLargerStringsId) {
    // A 3-stone string and a 5-stone string joined at c3, whichever is met first.
    const char* diagrams[] = {
        R"(
        . . X X X
        . . X . X
        X X . . .
        X . . . .
        . . . . .)",
        R"(
        . . X X .
        . . X . .
        X X . . .
        X . . . .
        X X . . .)",
    };
    for (const char* d : diagrams) {
        SuperkoPosition pos = position_from_text(d);
        const int v = vertex_at(pos, "c3");
        // String ids are vertices of stones and vertex 0 lies on the border, so 0 can stand for
        // "none found yet".
        int big = 0;
        for (int dir : pos.dirs) {
            if (pos.squares[v + dir] == BLACK && pos.string_stones[pos.string_id[v + dir]] >= 3) {
                if (big == 0 || pos.string_stones[pos.string_id[v + dir]] > pos.string_stones[big]) big = pos.string_id[v + dir];
            }
        }
        pos.play_move(BLACK, v);
        EXPECT_TRUE(fixture::position_is_consistent(pos));
        EXPECT_EQ(pos.string_id[v], big) << fixture::board_to_text(pos);
        EXPECT_GE(pos.string_stones[big], 5);
    }
    // The new stone joined to a lone stone keeps the new stone's id.
    SuperkoPosition pos = position_from_text(R"(
        . . .
        . X .
        . . .)");
    const int v = vertex_at(pos, "b1");
    pos.play_move(BLACK, v);
    // Both sides of the join have one stone here, so size does not decide and the new vertex wins
    // the tie.
    EXPECT_EQ(pos.string_id[vertex_at(pos, "b2")], v);
    EXPECT_EQ(pos.string_stones[v], 2);
    EXPECT_EQ(pos.liberties[v], 5);  // a1, c1, a2, c2, b3: shared points counted once
}

TEST(BoardPlacement, SingleStoneSuicideIsRemovedAgain) {
    SuperkoPosition pos = position_from_text(R"(
        . O . . .
        O . O . .
        . O . . .
        . . . . .
        . . . . .)");
    const SuperkoPosition before = pos;
    const int v = vertex_at(pos, "b4");
    // Here the played point leaves the list first: the last entry moves into its slot, and the
    // removal of the stone then appends the point at the end. A capture appends its point before
    // the played one leaves, so the two orders differ.
    const int last_before = pos.empty_points[pos.empty_count - 1];
    pos.play_move(BLACK, v);
    EXPECT_TRUE(fixture::position_is_consistent(pos));
    EXPECT_EQ(fixture::board_to_text(pos), fixture::board_to_text(before));
    EXPECT_EQ(pos.prisoners[BLACK], 0);
    EXPECT_EQ(pos.prisoners[WHITE], 0);
    EXPECT_EQ(pos.ko_point, -1);
    EXPECT_EQ(pos.ko_hash, before.ko_hash);
    // The former last entry took the point's slot and the point went to the end.
    EXPECT_EQ(pos.empty_points[before.empty_index[v]], last_before);
    EXPECT_EQ(pos.empty_points[pos.empty_count - 1], v);
}

TEST(BoardPlacement, MultiStoneSuicideRemovesTheMergedString) {
    SuperkoPosition pos = position_from_text(R"(
        X X O . .
        . X O . .
        X X O . .
        O O . . .
        . . . . .)");
    // a4 fills the last liberty of the black string and captures nothing.
    pos.play_move(BLACK, vertex_at(pos, "a4"));
    EXPECT_TRUE(fixture::position_is_consistent(pos));
    EXPECT_EQ(fixture::board_to_text(pos), "..O..\n..O..\n..O..\nOO...\n.....\n");
    EXPECT_EQ(pos.prisoners[BLACK] + pos.prisoners[WHITE], 0);
    EXPECT_EQ(pos.stones_on_board[BLACK], 0);
}

// Stones set as they stand, against the recomputation from the squares, on random contents
// of every size class (strings without liberties included); moves played afterwards keep the
// bookkeeping right.
TEST(BoardSetStones, RandomContentsAgainstARecomputation) {
    Rng rng(2027);
    for (const int size : {2, 3, 5, 9, 13, 19, 25}) {
        for (int round = 0; round < 40; ++round) {
            SCOPED_TRACE(testing::Message() << size << "x" << size << " round " << round);
            Position pos;
            pos.reset_board(size);
            pos.prisoners[BLACK] = 3;
            pos.to_move = WHITE;
            std::uint8_t contents[NUM_VERTICES];
            // The copy brings the border values along. The loop below changes entries equal to
            // EMPTY alone, so the border reaches set_stones intact.
            std::copy(pos.squares, pos.squares + NUM_VERTICES, contents);
            // randint(n) gives 0 to n - 1, so fill runs from 0 to 100: at 0 no point gets a stone,
            // at 100 each one does.
            const int fill = static_cast<int>(rng.randint(101));  // percent of points with a stone
            for (int v = 0; v < pos.num_vertices; ++v) {
                if (contents[v] == EMPTY && static_cast<int>(rng.randint(100)) < fill) {
                    contents[v] = static_cast<std::uint8_t>(rng.randint(2));
                }
            }
            pos.set_stones(contents);
            EXPECT_TRUE(std::equal(contents, contents + pos.num_vertices, pos.squares));
            EXPECT_EQ(pos.prisoners[BLACK], 3);
            EXPECT_EQ(pos.to_move, WHITE);
            ASSERT_TRUE(fixture::board_is_consistent(pos, true));
            for (int move = 0; move < 20 && pos.empty_count > 0; ++move) {
                const std::vector<int> legal = pos.legal_moves(pos.to_move);
                // legal_moves ends its list with PASS, so the list is not empty and the random
                // index is valid.
                const int v = legal[rng.randint(static_cast<std::uint32_t>(legal.size()))];
                if (v == PASS) {
                    break;
                }
                pos.place_stone(pos.to_move, v);
                pos.to_move = !pos.to_move;
                ASSERT_TRUE(fixture::board_is_consistent(pos, true)) << "after " << pos.move_to_text(v);
            }
        }
    }
}

TEST(BoardReading, FindLibertyAndStringStones) {
    SuperkoPosition pos = position_from_text(R"(
        O O O .
        X X O .
        X O O .
        X . . .)");
    const int a2 = vertex_at(pos, "a2");
    // The string a1 a2 a3 b3: its only liberty is b1.
    EXPECT_EQ(pos.find_liberty(a2), vertex_at(pos, "b1"));
    std::vector<int> stones = pos.string_stones_list(a2);
    // The list starts with the stone whose vertex is the string's id. The test relies on no order
    // for the rest, so both lists are sorted before they are compared.
    EXPECT_EQ(stones.front(), pos.string_id[a2]);
    std::sort(stones.begin(), stones.end());
    std::vector<int> expected{vertex_at(pos, "a1"), a2, vertex_at(pos, "a3"), vertex_at(pos, "b3")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(stones, expected);
    EXPECT_EQ(pos.vertex_to_xy(vertex_at(pos, "c2")), std::make_pair(2, 1));
    EXPECT_EQ(pos.xy_to_vertex(2, 1), vertex_at(pos, "c2"));
    // d4 is a corner: c4 is white, d3 is empty, and the two border neighbours do not count as
    // empty.
    EXPECT_EQ(pos.empty_neighbour_count(vertex_at(pos, "d4")), 1);
}

}  // namespace
