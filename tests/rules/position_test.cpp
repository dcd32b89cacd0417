// Position and superko-position bookkeeping: hashes under passes, captures, suicide and a
// colour playing twice; copies; the fast move.

#include <gtest/gtest.h>

#include <algorithm>

#include "rules/position.h"
#include "rules/zobrist.h"
#include "tests/support/consistency.h"
#include "tests/support/fixture.h"

namespace {

using fixture::position_from_text;
using fixture::vertex_at;

TEST(SuperkoPosition, InitStartsBothHistories) {
    SuperkoPosition pos;
    pos.init(9, 6.5f);
    EXPECT_EQ(pos.komi, 6.5f);
    EXPECT_EQ(pos.move_number, 0u);
    // Vertex 0 is on the border, so a fresh position bans no point. After a move that makes no ko
    // the value is -1 instead.
    EXPECT_EQ(pos.ko_point, 0);
    EXPECT_EQ(pos.last_move, 0);
    EXPECT_EQ(pos.previous_move, 0);
    EXPECT_EQ(pos.handicap, 0);
    ASSERT_EQ(pos.ko_hash_history.size(), 1u);
    ASSERT_EQ(pos.hash_history.size(), 1u);
    // ko_hash covers the arrangement of the stones. hash adds the prisoner counts, zero for both
    // colours here, and the key for the side to move.
    EXPECT_EQ(pos.hash ^ pos.ko_hash, ZobristTables::prisoner_keys[BLACK][0] ^ ZobristTables::prisoner_keys[WHITE][0] ^
                                          ZobristTables::SIDE_KEY);
    EXPECT_TRUE(fixture::position_is_consistent(pos));
}

TEST(SuperkoPosition, PassesCapAtFourAndTheFifthOnlyTogglesTheSide) {
    SuperkoPosition pos;
    pos.init(9, 7.5f);
    const int expected[] = {1, 2, 3, 4, 4};
    std::uint64_t before = pos.hash;
    for (int i = 0; i < 5; i++) {
        // This is taken again before each pass, so after the loop it holds the hash before the
        // fifth. The count stays at 4 there, so the pass key does not change and the side key is
        // the whole difference.
        before = pos.hash;
        pos.play_pass();
        EXPECT_EQ(pos.passes, expected[i]);
        EXPECT_EQ(pos.last_move, PASS);
        EXPECT_TRUE(fixture::position_is_consistent(pos));
    }
    EXPECT_EQ(pos.hash ^ before, ZobristTables::SIDE_KEY);
    EXPECT_EQ(pos.hash_history.size(), 6u);
    // A stone removes the pass term.
    pos.play_move(pos.to_move, vertex_at(pos, "e5"));
    EXPECT_EQ(pos.passes, 0);
    EXPECT_TRUE(fixture::position_is_consistent(pos));
}

TEST(SuperkoPosition, PassAfterKoCaptureKeepsTheKoPoint) {
    SuperkoPosition pos = position_from_text(R"(
        . . . . .
        . X O . .
        X O . O .
        . X O . .
        . . . . .)");
    pos.play_move(BLACK, vertex_at(pos, "c3"));
    const int ko = vertex_at(pos, "b3");
    EXPECT_EQ(pos.ko_point, ko);
    pos.play_pass();
    EXPECT_EQ(pos.ko_point, ko);
    EXPECT_EQ(pos.previous_move, vertex_at(pos, "c3"));
    // Both colours are kept off the ko point by the move list.
    for (int colour : {BLACK, WHITE}) {
        const std::vector<int> moves = pos.legal_moves(colour);
        EXPECT_EQ(std::count(moves.begin(), moves.end(), ko), 0);
        EXPECT_EQ(moves.back(), PASS);
    }
}

TEST(SuperkoPosition, ColourPlayingTwiceKeepsTheSideKey) {
    SuperkoPosition pos;
    pos.init(9, 7.5f);
    pos.play_move(BLACK, vertex_at(pos, "c3"));
    EXPECT_EQ(pos.to_move, WHITE);
    // The side to move becomes the opponent of the colour that played; it is not simply switched.
    // At this second black move it is White already, so the side key must not be toggled again.
    pos.play_move(BLACK, vertex_at(pos, "d4"));
    EXPECT_EQ(pos.to_move, WHITE);
    EXPECT_TRUE(fixture::position_is_consistent(pos));
}

TEST(SuperkoPosition, CaptureMovesThePrisonerKeyInOneStep) {
    SuperkoPosition pos = position_from_text(R"(
        . . . . .
        X X X . .
        O O O . .
        X X X . .
        . . . . .)");
    const std::uint64_t before = pos.hash;
    const int d3 = vertex_at(pos, "d3");
    // For each changed point the key of the old contents goes out and that of the new contents
    // comes in, and empty points have keys too. Black's prisoner key goes straight from 0 to 3,
    // without the keys for 1 and 2.
    std::uint64_t expected = before ^ ZobristTables::keys[EMPTY][d3] ^ ZobristTables::keys[BLACK][d3] ^
                             ZobristTables::prisoner_keys[BLACK][0] ^ ZobristTables::prisoner_keys[BLACK][3] ^
                             ZobristTables::SIDE_KEY;
    for (const char* p : {"a3", "b3", "c3"}) {
        const int v = vertex_at(pos, p);
        expected ^= ZobristTables::keys[WHITE][v] ^ ZobristTables::keys[EMPTY][v];
    }
    pos.play_move(BLACK, d3);
    EXPECT_EQ(pos.prisoners[BLACK], 3);
    EXPECT_EQ(pos.ko_point, -1);
    EXPECT_EQ(pos.hash, expected);
    EXPECT_TRUE(fixture::position_is_consistent(pos));
}

TEST(SuperkoPosition, ResignIsRecordedAsPass) {
    SuperkoPosition pos;
    pos.init(5, 0.5f);
    // Game keeps RESIGN as its last move; the position beneath it stores PASS.
    pos.play_move(BLACK, RESIGN);
    EXPECT_EQ(pos.last_move, PASS);
    EXPECT_EQ(pos.passes, 1);
    EXPECT_EQ(pos.to_move, WHITE);
    EXPECT_TRUE(fixture::position_is_consistent(pos));
}

TEST(SuperkoPosition, RepeatedArrangementIsFoundInTheHistory) {
    SuperkoPosition pos = position_from_text(R"(
        . . . . .
        . X O . .
        X O . O .
        . X O . .
        . . . . .)");
    pos.play_move(BLACK, vertex_at(pos, "c3"));
    EXPECT_FALSE(pos.repeats_earlier_arrangement());
    // White retakes the ko at once: the arrangement of the start comes back.
    pos.play_move(WHITE, vertex_at(pos, "b3"));
    EXPECT_TRUE(pos.repeats_earlier_arrangement());
}

TEST(SuperkoPosition, PrisonerCountsBeyondTheTableShareTheLastKey) {
    SuperkoPosition pos = position_from_text(R"(
        . . . . .
        . X O . .
        X O . O .
        . X O . .
        . . . . .)");
    pos.prisoners[BLACK] = 1457;
    // The prisoner count was set by hand, so the hash must be brought in line first. play_move
    // updates it step by step and would otherwise take out a key that is not in it.
    pos.compute_hash();
    pos.play_move(BLACK, vertex_at(pos, "c3"));  // captures one: 1458 has no key of its own
    EXPECT_EQ(pos.prisoners[BLACK], 1458);
    EXPECT_TRUE(fixture::position_is_consistent(pos));
    // The table ends at index 1457 and larger counts use that entry, so the step from 1457 to 1458
    // above leaves the prisoner term unchanged.
    EXPECT_EQ(ZobristTables::prisoner_key(BLACK, 5000), ZobristTables::prisoner_keys[BLACK][1457]);
}

TEST(Position, CopyTakesThePositionPartAndTheFastMoveSkipsTheHashes) {
    SuperkoPosition game;
    game.init(9, 7.5f);
    game.play_move(BLACK, vertex_at(game, "e5"));
    // The copy leaves out both hash histories, which belong to SuperkoPosition.
    Position copy = game;
    EXPECT_EQ(copy.hash, game.hash);
    const std::uint64_t hash = copy.hash;
    EXPECT_EQ(copy.play_move_fast(vertex_at(copy, "d4")), vertex_at(copy, "d4"));
    // play_move_fast updates the board, the side, the move number and the passes but leaves the
    // hash stale. That is why the last check covers the board alone.
    EXPECT_EQ(copy.hash, hash);
    EXPECT_EQ(copy.to_move, BLACK);
    EXPECT_EQ(copy.move_number, 2u);
    EXPECT_EQ(copy.previous_move, vertex_at(copy, "e5"));
    EXPECT_EQ(copy.play_move_fast(PASS), PASS);
    EXPECT_EQ(copy.passes, 1);
    EXPECT_EQ(copy.last_move, PASS);
    EXPECT_TRUE(fixture::board_is_consistent(copy));
}

}  // namespace
