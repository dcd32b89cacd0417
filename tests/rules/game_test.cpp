// The game: new games, history with undo and redo, fixed handicap, move text both ways and
// the board display.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "rules/game.h"
#include "rules/zobrist.h"
#include "tests/support/consistency.h"
#include "tests/support/fixture.h"

namespace {

using fixture::vertex_at;

TEST(Game, InitStartsA19x19GameWithKomi7_5) {
    Game g;
    ASSERT_TRUE(g.init(19));
    EXPECT_EQ(g.komi, 7.5f);
    EXPECT_EQ(g.to_move, BLACK);
    EXPECT_EQ(g.history.size(), 1u);
    EXPECT_EQ(g.move_number, 0u);
    EXPECT_EQ(g.clock.moves_left, 72);
    EXPECT_TRUE(fixture::position_is_consistent(g));
    // Sizes outside 2 to 25 are refused and change nothing.
    for (int size : {-1, 0, 1, 26, 1000}) {
        EXPECT_FALSE(g.init(size)) << size;
        EXPECT_EQ(g.board_size, 19);
    }
    ASSERT_TRUE(g.init(2));
    ASSERT_TRUE(g.init(25));
    EXPECT_EQ(g.clock.moves_left, 125);
}

TEST(Game, ResetKeepsKomiAndTheMovesLeftEstimate) {
    Game g;
    g.init(9);
    g.komi = 0.5f;
    // init(9) has set 81 / 5 = 16, so a reset that computed the estimate anew would not leave 3.
    g.clock.moves_left = 3;
    g.play_move(BLACK, vertex_at(g, "e5"));
    g.play_move(WHITE, PASS);
    g.reset_game();
    EXPECT_EQ(g.komi, 0.5f);
    EXPECT_EQ(g.clock.moves_left, 3);
    EXPECT_EQ(g.move_number, 0u);
    EXPECT_EQ(g.passes, 0);
    EXPECT_EQ(g.stones_on_board[BLACK], 0);
    EXPECT_EQ(g.history.size(), 1u);
    EXPECT_EQ(g.ko_hash_history.size(), 1u);
    // The literal pins the ko hash of the empty 9x9 board. A change of the Zobrist keys shows here
    // even when the hashes still agree among themselves.
    EXPECT_EQ(g.ko_hash, 0xf64da7066702b027ULL);
    EXPECT_TRUE(fixture::position_is_consistent(g));
}

// The history holds the starting position and one entry per move, four after three moves. Undo
// steps back but keeps the later entries, so forward_move can return to them. A new move after an
// undo cuts them off: the start, c3 and g3 make 3.
TEST(Game, UndoRedoAndANewBranch) {
    Game g;
    g.init(9);
    EXPECT_FALSE(g.undo_move());
    EXPECT_FALSE(g.forward_move());
    g.play_move(BLACK, vertex_at(g, "c3"));
    g.play_move(WHITE, vertex_at(g, "g7"));
    g.play_move(BLACK, vertex_at(g, "c7"));
    EXPECT_FALSE(g.forward_move());
    ASSERT_TRUE(g.undo_move());
    ASSERT_TRUE(g.undo_move());
    EXPECT_EQ(g.move_number, 1u);
    EXPECT_EQ(g.to_move, WHITE);
    ASSERT_TRUE(g.forward_move());
    EXPECT_EQ(g.last_move, vertex_at(g, "g7"));
    ASSERT_TRUE(g.undo_move());
    g.play_move(WHITE, vertex_at(g, "g3"));
    EXPECT_EQ(g.history.size(), 3u);
    EXPECT_FALSE(g.forward_move());
    EXPECT_EQ(g.hash_history.size(), 3u);
    EXPECT_TRUE(fixture::position_is_consistent(g));
}

// SuperkoPosition records a resignation as PASS, but the last_move of the game and of its newest
// history entry must say RESIGN, or the two could not be told apart. Black is to move at the
// start, so Black is the one who passes and White is next.
TEST(Game, ResignationIsPlayedAsAPassAndRecorded) {
    Game g;
    g.init(9);
    g.play_move(WHITE, RESIGN);  // the side to move passes, whatever the colour
    EXPECT_EQ(g.last_move, RESIGN);
    EXPECT_EQ(g.passes, 1);
    EXPECT_EQ(g.to_move, WHITE);
    EXPECT_EQ(g.history.back().last_move, RESIGN);
    EXPECT_TRUE(fixture::position_is_consistent(g));
}

// A controller's pass names its colour: that colour passes, as it would play a stone, and the
// hash follows the side to move.
TEST(Game, PassOfTheNamedColour) {
    Game g;
    g.init(9);
    g.play_move(BLACK, vertex_at(g, "c3"));
    const std::uint64_t before = g.hash;
    g.play_pass_of(BLACK);  // White is to move
    EXPECT_EQ(g.to_move, WHITE);
    EXPECT_EQ(g.passes, 1);
    EXPECT_EQ(g.last_move, PASS);
    // White is to move before and after, so no side key is left in the difference. What changes is
    // the pass count, from 0 to 1: one key goes out and the other comes in.
    EXPECT_EQ(g.hash, before ^ ZobristTables::pass_keys[0] ^ ZobristTables::pass_keys[1]);
    EXPECT_EQ(g.hash_history.back(), g.hash);
    EXPECT_TRUE(fixture::position_is_consistent(g));
    g.play_pass_of(WHITE);  // the side to move: as play_move
    EXPECT_EQ(g.to_move, BLACK);
    EXPECT_EQ(g.passes, 2);
    EXPECT_EQ(g.history.size(), 4u);
    ASSERT_TRUE(g.undo_move());
    ASSERT_TRUE(g.undo_move());
    EXPECT_EQ(g.hash, before);
    EXPECT_EQ(g.to_move, WHITE);
}

// The history grows by one position per move: its entries hold no copies of the hash
// histories, which undo and redo take from the game's own.
TEST(Game, HistoryEntriesHoldNoHashHistories) {
    Game g;
    g.init(9);
    EXPECT_EQ(g.move_limit(), 810u);
    for (int i = 0; i < 2000; i++) {
        // The passes run far beyond the limit of 810: play_move does not enforce it, and
        // has_room_for is what reports it.
        g.play_move(g.to_move, PASS);
    }
    EXPECT_FALSE(g.has_room_for(1));
    for (const SuperkoPosition& entry : g.history) {
        // Capacity is checked and not size, since an empty vector can still own memory.
        ASSERT_EQ(entry.hash_history.capacity(), 0u);
        ASSERT_EQ(entry.ko_hash_history.capacity(), 0u);
    }
    const std::vector<std::uint64_t> full = g.hash_history;
    for (int i = 0; i < 1500; i++) {
        ASSERT_TRUE(g.undo_move());
    }
    // After 1500 undos 500 moves remain. 500 + 310 = 810 just reaches the limit, which is allowed,
    // and 311 would pass it.
    EXPECT_TRUE(g.has_room_for(310));
    EXPECT_FALSE(g.has_room_for(311));
    // The game's own history shrinks with each undo: the start and 500 moves make 501 hashes.
    EXPECT_EQ(g.hash_history, std::vector<std::uint64_t>(full.begin(), full.begin() + 501));
    // Redo has to restore the hash histories although the entries it steps through carry none. The
    // loop ends at the newest position, where forward_move returns false.
    while (g.forward_move()) {
    }
    EXPECT_EQ(g.move_number, 2000u);
    EXPECT_EQ(g.hash_history, full);
    EXPECT_EQ(g.ko_hash_history.size(), full.size());
}

struct HandicapCase {
    int size;
    int stones;
    const char* points;  // blank-separated, in placement order; nullptr when refused
};

TEST(Game, FixedHandicap) {
    // On 19x19 the accepted counts run from 2 to 9. From five stones on, an odd count includes the
    // centre, so k10 comes fifth for 5, 7 and 9 stones, while 6 and 8 go without it. Small boards
    // take fewer: 9x9 accepts 5, 7x7 accepts 4 but not 5, and 6x6 refuses even 2.
    const HandicapCase cases[] = {
        {9, 4, "g7 c3 c7 g3"},
        {9, 5, "g7 c3 c7 g3 e5"},
        {8, 5, nullptr},
        {7, 4, "e5 c3 c5 e3"},
        {7, 5, nullptr},
        {6, 2, nullptr},
        {6, 9, nullptr},
        {19, 1, nullptr},
        {19, 10, nullptr},
        {19, 2, "q16 d4"},
        {19, 3, "q16 d4 d16"},
        {19, 4, "q16 d4 d16 q4"},
        {19, 5, "q16 d4 d16 q4 k10"},
        {19, 6, "q16 d4 d16 q4 q10 d10"},
        {19, 7, "q16 d4 d16 q4 k10 q10 d10"},
        {19, 8, "q16 d4 d16 q4 q10 d10 k16 k4"},
        {19, 9, "q16 d4 d16 q4 k10 q10 d10 k16 k4"},
        {13, 9, "k10 d4 d10 k4 g7 k7 d7 g10 g4"},
    };
    for (const HandicapCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.size << "x" << c.size << " with " << c.stones);
        Game g;
        g.init(c.size);
        const Game before = g;
        const bool ok = g.set_fixed_handicap(c.stones);
        ASSERT_EQ(ok, c.points != nullptr);
        if (!ok) {
            EXPECT_EQ(fixture::board_to_text(g), fixture::board_to_text(before));
            EXPECT_EQ(g.to_move, BLACK);
            EXPECT_EQ(g.handicap, 0);
            continue;
        }
        std::istringstream in(c.points);
        std::string point;
        std::vector<std::string> expected;
        while (in >> point) expected.push_back(point);
        EXPECT_EQ(g.stones_on_board[BLACK], static_cast<int>(expected.size()));
        for (const std::string& p : expected) EXPECT_EQ(g.squares[vertex_at(g, p)], BLACK) << p;
        EXPECT_EQ(g.to_move, WHITE);
        EXPECT_TRUE(fixture::position_is_consistent(g));
        // The handicap alters the starting position in place, so the one stored hash has to be
        // updated with it. As no move is added, the move number stays 0, the history keeps one
        // entry and undo has nothing to take back.
        EXPECT_EQ(g.hash_history.back(), g.hash);
        EXPECT_EQ(g.handicap, c.stones);
        EXPECT_EQ(g.move_number, 0u);
        EXPECT_EQ(g.history.size(), 1u);
        EXPECT_FALSE(g.undo_move());
        // The last stone placed is the last move of the position.
        EXPECT_EQ(g.last_move, vertex_at(g, expected.back()));
    }
    // An occupied pattern point refuses the whole placement.
    Game g;
    g.init(9);
    g.play_move(WHITE, vertex_at(g, "c7"));
    const std::string before = fixture::board_to_text(g);
    // c7 is third in the order g7 c3 c7 g3. A placement that simply stopped there would leave g7
    // and c3 on the board, which the text comparison rules out.
    EXPECT_FALSE(g.set_fixed_handicap(4));
    EXPECT_EQ(fixture::board_to_text(g), before);
    EXPECT_EQ(g.move_number, 1u);
}

TEST(MoveText, EveryPointOfEverySizeBothWays) {
    for (int size = MIN_BOARD_SIZE; size <= MAX_BOARD_SIZE; size++) {
        Game g;
        g.init(size);
        const int w = size + 2;
        // The range goes past both ends of the array, so negative numbers and the vertex just
        // behind the last one are turned into text too.
        for (int v = -3; v <= g.num_vertices; v++) {
            const std::string text = g.move_to_text(v);
            // This inverts xy_to_vertex. On 19x19 w is 21, and vertex 352 is 16 * 21 + 16, so x
            // and y are both 15, written q16. For a border vertex at least one of the two is -1 or
            // size.
            const int x = v % w - 1;
            const int y = v / w - 1;
            const bool on_board = v >= 0 && v < g.num_vertices && x >= 0 && x < size && y >= 0 && y < size;
            if (v == PASS) {
                EXPECT_EQ(text, "pass");
            } else if (v == RESIGN) {
                EXPECT_EQ(text, "resign");
            } else if (!on_board) {
                EXPECT_EQ(text, "error") << "vertex " << v << " on " << size;
            } else {
                // The letter i is left out, so index 8 is j and the 25 letters just reach z on the
                // largest board.
                const std::string letters = "abcdefghjklmnopqrstuvwxyz";
                EXPECT_EQ(text, letters.substr(static_cast<size_t>(x), 1) + std::to_string(y + 1));
                ASSERT_TRUE(g.play_text_move("b", text)) << text;
                EXPECT_EQ(g.last_move, v);
                ASSERT_TRUE(g.undo_move());
            }
        }
    }
    Game g;
    g.init(19);
    EXPECT_EQ(g.move_to_text(g.xy_to_vertex(8, 0)), "j1");
    EXPECT_EQ(g.move_to_text(g.xy_to_vertex(15, 15)), "q16");
    EXPECT_EQ(g.move_to_text(g.xy_to_vertex(18, 18)), "t19");
}

TEST(MoveText, PlayTextMoveRefusesBadText) {
    Game g;
    g.init(19);
    ASSERT_TRUE(g.play_text_move("b", "q16"));
    EXPECT_EQ(g.squares[g.xy_to_vertex(15, 15)], BLACK);
    ASSERT_TRUE(g.play_text_move("white", "a1x"));
    EXPECT_EQ(g.squares[g.xy_to_vertex(0, 0)], WHITE);
    ASSERT_TRUE(g.play_text_move("black", "b01"));  // read as a stream reads an int: b1
    EXPECT_EQ(g.last_move, g.xy_to_vertex(1, 0));
    ASSERT_TRUE(g.play_text_move("w", "t19"));
    const Game before = g;
    const char* bad_colours[] = {"B", "W", "Black", "bl", "", "x"};
    for (const char* colour : bad_colours) EXPECT_FALSE(g.play_text_move(colour, "d4")) << colour;
    // The list mixes the reasons for refusal: the skipped letter i, columns and rows off the 19x19
    // board, a missing letter or number, capitals, signs and blanks, numbers too large for an int,
    // and points already taken above (q16, a1, t19). The byte 0xe9 is negative where char is
    // signed, which the column lookup has to cope with.
    const char* bad_points[] = {"i5", "q0", "z1", "a20", "u1", "", "a", "5a", "aa", "A1", "Q16", "a-1", "a+1", "a 1",
                                "a99999999999", "a4294967297", "q16", "a1", "t19", "\xe9\x31", "!1"};
    for (const char* point : bad_points) EXPECT_FALSE(g.play_text_move("b", point)) << point;
    EXPECT_EQ(fixture::board_to_text(g), fixture::board_to_text(before));
    EXPECT_EQ(g.move_number, before.move_number);
    EXPECT_EQ(g.history.size(), before.history.size());
    // z is a column of the 25x25 board.
    g.init(25);
    EXPECT_TRUE(g.play_text_move("b", "z25"));
    EXPECT_EQ(g.last_move, g.xy_to_vertex(24, 24));
}

std::string print_of(const Board& b, int last_move) {
    ::testing::internal::CaptureStderr();
    b.print(last_move);
    return ::testing::internal::GetCapturedStderr();
}

// The points drawn as "+" in the diagram.
std::vector<std::string> star_points(const Board& b) {
    // Vertex 0 lies on the border, so no point is drawn in parentheses as the last move.
    const std::string text = print_of(b, 0);
    std::istringstream in(text);
    std::string line;
    std::vector<std::string> stars;
    int row = 0;
    std::getline(in, line);  // the empty first line
    std::getline(in, line);  // the letters
    while (std::getline(in, line) && row < b.board_size) {
        const int y = b.board_size - 1 - row;
        for (int x = 0; x < b.board_size; x++) {
            // A row starts with two characters for its number and one gap, then takes two
            // characters per point. Column x therefore stands at 3 + 2 * x, which puts d at 9.
            if (line[static_cast<size_t>(3 + 2 * x)] == '+') stars.push_back(b.move_to_text(b.xy_to_vertex(x, y)));
        }
        row++;
    }
    return stars;
}

TEST(BoardDiagram, ExactTextWithTheLastMoveInParentheses) {
    Game g;
    g.init(9);
    g.play_move(BLACK, vertex_at(g, "e5"));
    g.play_move(WHITE, vertex_at(g, "a9"));
    g.play_move(BLACK, vertex_at(g, "j1"));
    // The parentheses replace the blanks on both sides of a stone, so a row keeps its width even
    // at the edges, as in "(X) 1" and "9(O)". A stone hides the + of its point, as on e5.
    const std::string expected =
        "\n   a b c d e f g h j \n"
        " 9 O . . . . . . . .  9\n"
        " 8 . . . . . . . . .  8\n"
        " 7 . . + . + . + . .  7\n"
        " 6 . . . . . . . . .  6\n"
        " 5 . . + . X . + . .  5\n"
        " 4 . . . . . . . . .  4\n"
        " 3 . . + . + . + . .  3\n"
        " 2 . . . . . . . . .  2\n"
        " 1 . . . . . . . .(X) 1\n"
        "   a b c d e f g h j \n\n";
    EXPECT_EQ(print_of(g, g.last_move), expected);
    const std::string row5 = " 5 . . + .(X). + . .  5\n";
    EXPECT_NE(print_of(g, vertex_at(g, "e5")).find(row5), std::string::npos);
    EXPECT_NE(print_of(g, vertex_at(g, "a9")).find(" 9(O). . . . . . . .  9\n"), std::string::npos);
}

TEST(BoardDiagram, StarPoints) {
    Game g;
    g.init(13);
    EXPECT_EQ(star_points(g), (std::vector<std::string>{"d10", "g10", "k10", "d7", "g7", "k7", "d4", "g4", "k4"}));
    g.init(19);
    EXPECT_EQ(star_points(g), (std::vector<std::string>{"d16", "k16", "q16", "d10", "k10", "q10", "d4", "k4", "q4"}));
    // 7x7 shows no star points although set_fixed_handicap accepts four stones there.
    for (int size : {2, 7, 8, 10}) {
        g.init(size);
        EXPECT_TRUE(star_points(g).empty()) << size;
    }
}

TEST(BoardDiagram, DisplayState) {
    Game g;
    g.init(2);
    g.play_move(BLACK, vertex_at(g, "a1"));
    ::testing::internal::CaptureStderr();
    g.display_state();
    const std::string text = ::testing::internal::GetCapturedStderr();
    std::ostringstream expected;
    // Both hashes are expected in capitals and without leading zeros, which is what std::hex gives
    // when no width is set.
    expected << "\nPasses: 0            Black (X) Prisoners: 0\n"
             << "White (O) to move    White (O) Prisoners: 0\n"
             << "\n   a b \n"
             << " 2 . .  2\n"
             << " 1(X).  1\n"
             << "   a b \n\n"
             << "Hash: " << std::uppercase << std::hex << g.hash << " Ko-Hash: " << g.ko_hash << "\n\n"
             << "Black time: 00:10:00\nWhite time: 00:10:00\n\n";
    EXPECT_EQ(text, expected.str());
    g.init(19);
    ::testing::internal::CaptureStderr();
    g.display_state();
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Ko-Hash: 15D007FEE8E91047\n\n"), std::string::npos);
}

}  // namespace
