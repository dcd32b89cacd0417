// Whole playouts: end conditions, the score, the early-moves sets and the ownership statistics,
// each against a plain recount or a replay of the same policy moves.

#include "evaluation/playout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "evaluation/ownership.h"
#include "evaluation/playout_policy.h"
#include "rules/random.h"
#include "tests/evaluation/playout_reference.h"
#include "tests/support/fixture.h"

namespace {

#ifdef NORVU_SANITIZED
constexpr int SCALE = 8;
#else
constexpr int SCALE = 1;
#endif

// Both colours pass at once: every empty point is an eye of one side and suicide for the other.
// Black and White have 6 stones and 2 eyes each.
const char* SETTLED_4X4 = R"(
    . X O .
    X X O O
    X X O O
    . X O .
)";

// Black's count on a finished board from the squares: stones plus empty points with four black
// or border neighbours.
float plain_score(const Position& p) {
    int count[2] = {0, 0};
    for (int v = 0; v < p.num_vertices; v++) {
        if (p.squares[v] == BLACK || p.squares[v] == WHITE) {
            count[p.squares[v]]++;
        } else if (p.squares[v] == EMPTY) {
            for (int c : {BLACK, WHITE}) {
                bool all = true;
                for (int n : reference::neighbours(p, v)) all &= p.squares[n] == c || p.squares[n] == OFF_BOARD;
                count[c] += all;
            }
        }
    }
    return static_cast<float>(count[BLACK]) - ((static_cast<float>(p.handicap) + p.komi) + static_cast<float>(count[WHITE]));
}

bool plain_ended_black(const Position& p, int v) {
    if (v >= p.num_vertices) return false;
    if (p.squares[v] == BLACK) return true;
    if (p.squares[v] != EMPTY) return false;
    for (int n : reference::neighbours(p, v)) {
        if (p.squares[n] != BLACK && p.squares[n] != OFF_BOARD) return false;
    }
    const int w = p.board_size + 2;
    int white = 0, border = 0;
    for (int d : {-w - 1, -w + 1, w - 1, w + 1}) {
        white += p.squares[v + d] == WHITE;
        border += p.squares[v + d] == OFF_BOARD;
    }
    return border == 0 ? white <= 1 : white == 0;
}

TEST(Playout, EndsAfterOneMoreMoveAtTheEndConditions) {
    struct Case { int passes; std::uint64_t move_number; std::uint64_t moves_played; } cases[] = {
        {0, 0, 2},    // both sides pass
        {2, 0, 1},    // two passes already: one more pass ends it
        {0, 32, 1},   // at the move limit 2 x 4 x 4: exactly one move
        {0, 40, 1},   // past it
    };
    for (const Case& c : cases) {
        SuperkoPosition start = fixture::position_from_text(SETTLED_4X4, BLACK, 0.5f);
        start.passes = c.passes;
        start.move_number = c.move_number;
        Position pos(start);
        PlayoutResult result;
        run_playout(result, pos, false);
        EXPECT_TRUE(result.done);
        EXPECT_EQ(pos.move_number - c.move_number, c.moves_played) << c.passes << " " << c.move_number;
        EXPECT_EQ(result.score, -0.5f);
        EXPECT_EQ(result.normalized_score, -0.5f / 16);
    }
    // Two passes played, but the policy has a stone to play: the playout goes on.
    SuperkoPosition open;
    open.init(5, 7.5f);
    open.passes = 2;
    Position pos(open);
    PlayoutResult result;
    run_playout(result, pos, false);
    EXPECT_GT(pos.move_number, 2u);
}

TEST(Playout, RandomPlayoutsEndAndScoreAsRecounted) {
    Rng::get_global().seed(17);
    for (int size : {2, 3, 5, 9, 13, 19, 25}) {
        for (int k = 0; k < 30 / SCALE; k++) {
            for (bool early : {false, true}) {
                SuperkoPosition start;
                start.init(size, k % 2 ? 7.5f : 0.0f);
                start.handicap = k % 3;
                Position pos(start);
                PlayoutResult result;
                OwnershipStats::get()->reset();
                run_playout(result, pos, early);
                ASSERT_TRUE(result.done);
                const int target = static_cast<int>(static_cast<float>(pos.handicap) + pos.komi);
                const bool settled = std::abs(pos.stones_on_board[BLACK] - pos.stones_on_board[WHITE] - target + 1) >= size * size / 3;
                ASSERT_TRUE(pos.passes > 1 || pos.move_number >= 2u * size * size || (early && settled));
                ASSERT_EQ(result.score, plain_score(pos));
                ASSERT_EQ(result.normalized_score, result.score / static_cast<float>(size * size));
                // One playout counted: the black points are exactly those that ended as Black's.
                const OwnershipStats& stats = *OwnershipStats::get();
                ASSERT_EQ(stats.playouts.load(), 1);
                const bool black_won = stats.black_wins.load() == 1;
                if (result.score != 0) {
                    ASSERT_EQ(black_won, result.score > 0);
                }
                for (int v = 0; v < NUM_VERTICES; v++) {
                    const bool black = plain_ended_black(pos, v);
                    ASSERT_EQ(stats.black_owned[v].load(), black ? 1 : 0) << v;
                    ASSERT_EQ(stats.owner_won[v].load(), black == black_won ? 1 : 0) << v;
                }
            }
        }
    }
}

TEST(Playout, EarlyStopOn19x19) {
    // |B - W - 6| >= 120 with komi 7.5: the early-stopped playout ends once it holds, never later.
    Rng::get_global().seed(23);
    for (int k = 0; k < 20 / SCALE; k++) {
        SuperkoPosition start;
        start.init(19, 7.5f);
        Position pos(start), replay(start);
        PlayoutResult result;
        const Rng before = Rng::get_global();
        run_playout(result, pos, true);
        Rng::get_global() = before;
        std::uint64_t first_stop = 0;
        PolicyScratch scratch;
        while (true) {
            play_policy_move(replay, scratch, replay.to_move);
            if (replay.passes > 1 || replay.move_number >= 722 ||
                std::abs(replay.stones_on_board[BLACK] - replay.stones_on_board[WHITE] - 6) >= 120) {
                first_stop = replay.move_number;
                break;
            }
        }
        EXPECT_EQ(pos.move_number, first_stop);
    }
}

TEST(Playout, EarlyMovesSetsFollowTheFirstThirtyTurns) {
    // Replaying the same policy moves gives the sets by their definition.
    Rng::get_global().seed(29);
    int repeated = 0;
    for (int k = 0; k < 200 / SCALE; k++) {
        SuperkoPosition start;
        start.init(k % 2 ? 5 : 7, 7.5f);
        Position pos(start), replay(start);
        PlayoutResult result;
        const Rng before = Rng::get_global();
        run_playout(result, pos, false);
        Rng::get_global() = before;
        std::bitset<NUM_VERTICES> expected[2];
        std::vector<int> first_player(NUM_VERTICES, -1);
        PolicyScratch scratch;
        for (int turn = 0; turn < PLAYOUT_AMAF_TURNS; turn++) {
            const int c = replay.to_move;
            const int v = play_policy_move(replay, scratch, c);
            if (v > 0) {
                if (first_player[v] == -1) first_player[v] = c;
                else if (first_player[v] != c) repeated++;
            }
            if (replay.passes > 1) break;
        }
        for (int v = 0; v < NUM_VERTICES; v++) {
            if (first_player[v] >= 0) expected[first_player[v]].set(v);
        }
        ASSERT_EQ(result.played[BLACK], expected[BLACK]);
        ASSERT_EQ(result.played[WHITE], expected[WHITE]);
    }
    EXPECT_GT(repeated, 0);  // some point was played by both colours within the window
}

TEST(Playout, TiesCountHalfAndRaiseARandomWinner) {
    OwnershipStats& stats = *OwnershipStats::get();
    const SuperkoPosition tie = fixture::position_from_text(SETTLED_4X4, BLACK, 0.0f);
    stats.reset();
    float mean = 1.0f;
    EXPECT_EQ(playout_estimate(tie, 64, &mean), 0.5f);
    EXPECT_EQ(mean, 0.0f);
    const int black_wins = stats.black_wins.load();
    EXPECT_EQ(stats.playouts.load(), 64);
    EXPECT_GT(black_wins, 0);
    EXPECT_LT(black_wins, 64);
    const int a4 = fixture::vertex_at(tie, "a4"), d4 = fixture::vertex_at(tie, "d4");
    EXPECT_EQ(stats.owner_won[a4].load(), black_wins);       // Black's eye
    EXPECT_EQ(stats.owner_won[d4].load(), 64 - black_wins);  // White's eye
    EXPECT_EQ(stats.owner_won[0].load(), 64 - black_wins);   // border

    // Komi 0.5: White always wins, so the estimate for Black to move is 0 and 1 for White.
    const SuperkoPosition white_wins = fixture::position_from_text(SETTLED_4X4, BLACK, 0.5f);
    EXPECT_EQ(playout_estimate(white_wins, 8, nullptr), 0.0f);
    const SuperkoPosition white_to_move = fixture::position_from_text(SETTLED_4X4, WHITE, 0.5f);
    EXPECT_EQ(playout_estimate(white_to_move, 8, &mean), 1.0f);
    EXPECT_EQ(mean, -0.5f);
}

TEST(Playout, OwnershipCountersAfterEachWinner) {
    OwnershipStats& stats = *OwnershipStats::get();
    stats.reset();
    for (int v : {0, 40, NUM_VERTICES - 1}) EXPECT_TRUE(std::isnan(stats.black_ratio(v)));
    for (float komi : {0.5f, -0.5f}) {  // White wins, then Black wins
        stats.reset();
        Position pos(fixture::position_from_text(SETTLED_4X4, BLACK, komi));
        PlayoutResult result;
        run_playout(result, pos, false);
        const bool black_won = komi < 0;
        EXPECT_EQ(stats.black_wins.load(), black_won ? 1 : 0);
        for (int v = 0; v < NUM_VERTICES; v++) {
            const bool black = plain_ended_black(pos, v);
            EXPECT_EQ(stats.black_owned[v].load(), black ? 1 : 0) << v;
            // After White's win every non-Black vertex, border and unused ones included, counts.
            EXPECT_EQ(stats.owner_won[v].load(), black_won ? (black ? 1 : 0) : (black ? 0 : 1)) << v;
        }
        EXPECT_EQ(stats.black_ratio(fixture::vertex_at(pos, "b2")), 1.0f);
        EXPECT_EQ(stats.black_ratio(fixture::vertex_at(pos, "c2")), 0.0f);
    }
}

TEST(Playout, ClearedResult) {
    PlayoutResult result;
    result.score = 3.0f;
    result.done = true;
    result.played[WHITE].set(40);
    result.clear();
    EXPECT_FALSE(result.done);
    EXPECT_TRUE(result.played[BLACK].none());
    EXPECT_TRUE(result.played[WHITE].none());
    EXPECT_EQ(result.score, 3.0f);
}

}  // namespace
