// Seeded random games on every kind of board size, with captures, suicides, passes and a
// colour playing twice: after every move the incremental structures are compared with a
// from-scratch recomputation, and the stones with a plain reference model of the rules.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "rules/game.h"
#include "rules/position.h"
#include "tests/support/consistency.h"
#include "tests/support/fixture.h"

namespace {

#ifdef NORVU_SANITIZED
constexpr int SCALE = 10;
#else
constexpr int SCALE = 1;
#endif

// The rules in their plainest form: a grid of colours, groups found by flood fill.
struct ReferenceBoard {
    int size;
    std::vector<int> cell;  // x * size + y
    explicit ReferenceBoard(int s) : size(s), cell(static_cast<size_t>(s * s), EMPTY) {}

    int at(int x, int y) const {
        if (x < 0 || y < 0 || x >= size || y >= size) return OFF_BOARD;
        return cell[static_cast<size_t>(x * size + y)];
    }
    // The group at (x, y) and whether it has a liberty.
    bool group(int x, int y, std::vector<int>& members) const {
        const int colour = at(x, y);
        std::vector<bool> seen(cell.size(), false);
        std::vector<int> stack{x * size + y};
        seen[static_cast<size_t>(x * size + y)] = true;
        bool liberty = false;
        members.clear();
        while (!stack.empty()) {
            const int p = stack.back();
            stack.pop_back();
            members.push_back(p);
            const int px = p / size, py = p % size;
            const int nx[4] = {px, px + 1, px, px - 1};
            const int ny[4] = {py - 1, py, py + 1, py};
            for (int k = 0; k < 4; k++) {
                const int c = at(nx[k], ny[k]);
                if (c == EMPTY) liberty = true;
                if (c == colour && !seen[static_cast<size_t>(nx[k] * size + ny[k])]) {
                    seen[static_cast<size_t>(nx[k] * size + ny[k])] = true;
                    stack.push_back(nx[k] * size + ny[k]);
                }
            }
        }
        return liberty;
    }
    // Plays colour at (x, y); returns the stones captured, sets ko to the point of a single
    // stone captured by a move into a point surrounded by enemy stones and border (else -1).
    int play(int colour, int x, int y, int& ko_x, int& ko_y) {
        bool surrounded = true;
        const int nx[4] = {x, x + 1, x, x - 1};
        const int ny[4] = {y - 1, y, y + 1, y};
        for (int k = 0; k < 4; k++) {
            const int c = at(nx[k], ny[k]);
            if (c != OFF_BOARD && c != !colour) surrounded = false;
        }
        cell[static_cast<size_t>(x * size + y)] = colour;
        int captured = 0;
        std::vector<int> members;
        ko_x = ko_y = -1;
        for (int k = 0; k < 4; k++) {
            if (at(nx[k], ny[k]) == !colour && !group(nx[k], ny[k], members)) {
                for (int p : members) cell[static_cast<size_t>(p)] = EMPTY;
                captured += static_cast<int>(members.size());
                ko_x = nx[k];
                ko_y = ny[k];
            }
        }
        if (!group(x, y, members)) {
            for (int p : members) cell[static_cast<size_t>(p)] = EMPTY;
        }
        if (!(surrounded && captured == 1)) ko_x = ko_y = -1;
        return captured;
    }
};

::testing::AssertionResult same_stones(const Board& board, const ReferenceBoard& ref) {
    for (int x = 0; x < ref.size; x++) {
        for (int y = 0; y < ref.size; y++) {
            if (board.squares[board.xy_to_vertex(x, y)] != ref.at(x, y)) {
                return ::testing::AssertionFailure() << "point " << board.move_to_text(board.xy_to_vertex(x, y)) << " differs\n"
                                                     << fixture::board_to_text(board);
            }
        }
    }
    return ::testing::AssertionSuccess();
}

struct SizeRun {
    int size;
    int games;
};

// Chooses a random empty point (or pass), as often as not next to existing stones.
int random_move(const Position& pos, std::mt19937& rng) {
    if (pos.empty_count == 0 || rng() % 25 == 0) return PASS;
    return pos.empty_points[rng() % static_cast<unsigned>(pos.empty_count)];
}

class RandomGames : public ::testing::TestWithParam<SizeRun> {};

TEST_P(RandomGames, IncrementalStateMatchesRecomputationAndReference) {
    long long captures = 0, suicides = 0, kos = 0;
    {
        const SizeRun run = GetParam();
        for (int game = 0; game < run.games / SCALE; game++) {
            std::mt19937 rng(static_cast<unsigned>(run.size * 100003 + game));
            SuperkoPosition pos;
            pos.init(run.size, 7.5f);
            Position fast = pos;  // follows by play_move_fast
            Board plain = pos;    // follows by place_stone
            ReferenceBoard ref(run.size);
            ASSERT_TRUE(fixture::position_is_consistent(pos));
            const int moves = 2 * run.size * run.size + 10;
            std::mt19937 side_rng(static_cast<unsigned>(game));  // its own draws, the games stay as they were
            for (int m = 0; m < moves; m++) {
                // Now and then the side to move or the passes change without a move, as a move
                // generated for the other colour and the clean-up phase change them.
                if (side_rng() % 20 == 0) {
                    pos.set_to_move(!pos.to_move);
                    fast.to_move = pos.to_move;
                }
                if (side_rng() % 20 == 0) {
                    pos.clear_passes();
                    fast.passes = 0;
                }
                ASSERT_TRUE(fixture::position_is_consistent(pos));
                ASSERT_EQ(pos.hash_history.back(), pos.hash);
                int colour = pos.to_move;
                if (rng() % 30 == 0) colour = !colour;  // the same colour twice
                const int v = random_move(pos, rng);
                if (v == PASS) colour = pos.to_move;  // a pass is always the side to move's
                const std::uint64_t prisoners_before = static_cast<std::uint64_t>(pos.prisoners[colour]);
                SCOPED_TRACE(::testing::Message() << "size " << run.size << " game " << game << " move " << m << " "
                                                  << pos.move_to_text(v) << " colour " << colour << "\n"
                                                  << fixture::board_to_text(pos));
                if (v == PASS) {
                    const int passes = pos.passes;
                    pos.play_move(colour, rng() % 2 ? PASS : RESIGN);
                    fast.to_move = colour;
                    fast.play_move_fast(PASS);
                    EXPECT_EQ(pos.last_move, PASS);
                    EXPECT_EQ(pos.passes, std::min(passes + 1, 4));
                } else {
                    const auto xy = pos.vertex_to_xy(v);
                    int ko_x, ko_y;
                    const int captured = ref.play(colour, xy.first, xy.second, ko_x, ko_y);
                    const int expected_ko = ko_x < 0 ? -1 : pos.xy_to_vertex(ko_x, ko_y);
                    pos.play_move(colour, v);
                    fast.to_move = colour;
                    fast.play_move_fast(v);
                    EXPECT_EQ(plain.place_stone(colour, v), expected_ko);
                    EXPECT_EQ(pos.ko_point, expected_ko);
                    EXPECT_EQ(fast.ko_point, expected_ko);
                    EXPECT_EQ(pos.prisoners[colour], static_cast<int>(prisoners_before) + captured);
                    EXPECT_EQ(pos.passes, 0);
                    EXPECT_EQ(pos.last_move, v);
                    captures += captured;
                    kos += expected_ko >= 0;
                    suicides += pos.squares[v] == EMPTY;
                }
                EXPECT_EQ(pos.to_move, !colour);
                ASSERT_TRUE(fixture::position_is_consistent(pos));
                ASSERT_TRUE(fixture::board_is_consistent(fast));
                ASSERT_TRUE(fixture::board_is_consistent(plain));
                ASSERT_TRUE(same_stones(pos, ref));
                ASSERT_EQ(fixture::board_to_text(fast), fixture::board_to_text(pos));
                ASSERT_EQ(fixture::board_to_text(plain), fixture::board_to_text(pos));
                // The three boards keep their empty lists in the same order.
                ASSERT_TRUE(std::equal(pos.empty_points, pos.empty_points + pos.empty_count, fast.empty_points));
                ASSERT_TRUE(std::equal(pos.empty_points, pos.empty_points + pos.empty_count, plain.empty_points));
                EXPECT_EQ(fast.prisoners[BLACK], pos.prisoners[BLACK]);
                EXPECT_EQ(fast.prisoners[WHITE], pos.prisoners[WHITE]);
                EXPECT_EQ(fast.passes, pos.passes);
                EXPECT_EQ(fast.move_number, pos.move_number);
                ASSERT_EQ(pos.ko_hash_history.size(), pos.move_number + 1);
                ASSERT_EQ(pos.hash_history.size(), pos.move_number + 1);
                EXPECT_EQ(pos.ko_hash_history.back(), pos.ko_hash);
                EXPECT_EQ(pos.hash_history.back(), pos.hash);
            }
        }
    }
    // The games really exercise captures, suicides and ko.
    EXPECT_GT(captures, 100 / SCALE);
    EXPECT_GT(suicides, 100 / SCALE);
    if (GetParam().size >= 3) {  // a 2x2 board has no ko
        EXPECT_GT(kos, 10 / SCALE);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, RandomGames,
                         ::testing::Values(SizeRun{2, 600}, SizeRun{3, 600}, SizeRun{5, 600}, SizeRun{9, 300},
                                           SizeRun{13, 120}, SizeRun{19, 60}, SizeRun{25, 40}),
                         [](const ::testing::TestParamInfo<SizeRun>& info) {
                             return "size" + std::to_string(info.param.size);
                         });

// Random play, undo and redo on the Game, with moves played as the move generators play them:
// every position reached again equals the one recorded when it was first reached, and the
// history keeps its invariant.
TEST(RandomGameHistory, UndoAndRedoRestoreRecordedPositions) {
    const int sizes[] = {2, 5, 9, 19};
    for (int size : sizes) {
        for (int game = 0; game < 40 / SCALE + 1; game++) {
            std::mt19937 rng(static_cast<unsigned>(size * 7919 + game));
            Game g;
            ASSERT_TRUE(g.init(size));
            std::vector<SuperkoPosition> seen{g};  // position after k moves
            // The hash history: the hash of each position as the game left it, then the current one.
            std::vector<std::uint64_t> left{g.hash};
            for (int step = 0; step < 3 * size * size; step++) {
                const unsigned action = rng() % 10;
                if (action < 2) {
                    const bool can = g.move_number > 0;
                    ASSERT_EQ(g.undo_move(), can);
                    if (can) {
                        left.pop_back();
                        left.back() = seen[g.move_number].hash;
                    }
                } else if (action < 3) {
                    const bool can = g.move_number + 1 < seen.size();
                    ASSERT_EQ(g.forward_move(), can);
                    if (can) left.push_back(seen[g.move_number].hash);
                } else {
                    // Three moves in seven as the move generators play them: the colour made the side
                    // to move first, and now and then the passes cleared.
                    if (action >= 7) {
                        g.set_to_move(rng() % 2 ? BLACK : WHITE);
                        if (action == 9) g.clear_passes();
                        ASSERT_TRUE(fixture::position_is_consistent(g));
                        ASSERT_EQ(g.hash_history.back(), g.hash);
                        left.back() = g.hash;
                    }
                    const int v = random_move(g, rng);
                    g.play_move(g.to_move, v);
                    seen.resize(g.move_number);
                    seen.push_back(g);
                    left.push_back(g.hash);
                }
                SCOPED_TRACE(::testing::Message() << "size " << size << " game " << game << " step " << step);
                ASSERT_TRUE(fixture::position_is_consistent(g));
                ASSERT_EQ(g.history.size(), seen.size());
                const SuperkoPosition& expected = seen[g.move_number];
                ASSERT_EQ(fixture::board_to_text(g), fixture::board_to_text(expected));
                ASSERT_EQ(g.hash, expected.hash);
                ASSERT_EQ(g.ko_hash_history, expected.ko_hash_history);
                ASSERT_EQ(g.hash_history, left);
                ASSERT_EQ(g.hash_history.back(), g.hash);
                ASSERT_EQ(g.to_move, expected.to_move);
                ASSERT_EQ(g.ko_point, expected.ko_point);
                ASSERT_EQ(g.prisoners[BLACK], expected.prisoners[BLACK]);
                ASSERT_EQ(g.prisoners[WHITE], expected.prisoners[WHITE]);
                ASSERT_EQ(g.last_move, expected.last_move);
            }
        }
    }
}

}  // namespace
