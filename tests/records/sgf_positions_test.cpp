// Positions along the main line, SGF point texts, errors, and games taken from a tree.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "records/sgf_collection.h"
#include "records/sgf_node.h"
#include "tests/records/records_test_util.h"

namespace {

using fixture::stones_of;

// The position reached is dropped here; a caller that expects a failure needs just the message,
// which replayed_game writes through the pointer instead of throwing.
std::string load_error(const std::string& text) {
    std::string error;
    records_test::replayed_game(text, &error);
    return error;
}

// Each test runs in a fresh folder of its own, where it writes its files.
class SgfPositions : public records_test::ScratchFiles {};

// Each row is one record replayed along its main line, then checked at the last node. Rows that
// must fail give just the text and the message; the remaining fields keep their defaults and are
// never compared.
TEST_F(SgfPositions, SetupMovesAndErrors) {
    struct Case {
        std::string text;
        std::string error;  // empty: loads
        // The last main-line node:
        int size = 0;
        float komi = 0.0f;
        int to_move = BLACK;
        int move_number = 0;
        std::string black = "", white = "";
        // prisoners[c] counts the stones that colour c has captured, not the ones it lost. In
        // "B[ba];W[aa];B[ab]" Black takes a9, so black_prisoners is 1. The single-stone suicide
        // "AB[ba][ab]PL[W];W[aa]" is accepted as a move, removes its own stone and leaves both
        // counts at 0.
        int black_prisoners = 0, white_prisoners = 0;
        std::string ko = "";  // move text of the ko point, or "" to leave it unchecked
    };
    // Stones are written as column letter and row from the bottom, with the letter i left out:
    // "dp" on 19x19 is column 3 and row 15 from the top, so d4, while "sa" is t19. In the ko rows
    // B[cb] plays c8, whose four neighbours are white; it takes b8, which has lost its last
    // liberty, and the new stone is left with b8 as its one liberty, so b8 is the ko point.
    const std::vector<Case> cases = {
        // No SZ: SGF's default 19x19 board.
        {"", "", 19, 7.5f, BLACK, 0, "", "", 0, 0, ""},
        {"KM[6.5]", "", 19, 6.5f, BLACK, 0, "", "", 0, 0, ""},
        {"B[tt]", "", 19, 7.5f, WHITE, 1, "", "", 0, 0, ""},
        // A komi that is no komi reads as 0.
        {"SZ[9]KM[inf]", "", 9, 0.0f, BLACK, 0, "", "", 0, 0, ""},
        {"SZ[9]KM[nan]", "", 9, 0.0f, BLACK, 0, "", "", 0, 0, ""},
        {"SZ[9]KM[1e999]", "", 9, 0.0f, BLACK, 0, "", "", 0, 0, ""},
        {"SZ[9]KM[-626]", "", 9, 0.0f, BLACK, 0, "", "", 0, 0, ""},
        {"SZ[9]KM[625]", "", 9, 625.0f, BLACK, 0, "", "", 0, 0, ""},
        {"SZ[9]KM[6.5e0 points]", "", 9, 6.5f, BLACK, 0, "", "", 0, 0, ""},
        {"SZ[9]KM[.5]", "", 9, 0.5f, BLACK, 0, "", "", 0, 0, ""},
        {"SZ[9]KM[2e]", "", 9, 2.0f, BLACK, 0, "", "", 0, 0, ""},
        {"SZ[9]", "", 9, 7.5f, BLACK, 0, "", "", 0, 0, ""},
        {"KM[5.5]SZ[9]", "", 9, 5.5f, BLACK, 0, "", "", 0, 0, ""},
        {"SZ[19:19]", "", 19, 7.5f, BLACK, 0, "", "", 0, 0, ""},
        {"SZ[ 13]KM[abc]", "", 13, 0.0f, BLACK, 0, "", "", 0, 0, ""},
        {"SZ[2]KM[-3]", "", 2, -3.0f, BLACK, 0, "", "", 0, 0, ""},
        {"GM[1]SZ[25]", "", 25, 7.5f, BLACK, 0, "", "", 0, 0, ""},
        {"SZ[26]", "Board size not supported."},
        {"SZ[1]", "Board size not supported."},
        {"SZ[0]", "Board size not supported."},
        {"SZ[-19]", "Board size not supported."},
        {"SZ[abc]", "Board size not supported."},
        {"SZ[]", "Board size not supported."},
        {"SZ[99999999999999999999]", "Board size not supported."},
        {"GM[2]SZ[19]", "SGF Game is not a Go game"},
        {"GM[]", "SGF Game is not a Go game"},
        {"GM[1]GM[2]SZ[9]", "", 9, 7.5f, BLACK, 0, "", "", 0, 0, ""},
        // Point texts: column then row from the top; "tt" is a pass up to 19x19.
        {"SZ[19];B[dp]", "", 19, 7.5f, WHITE, 1, "d4", "", 0, 0, ""},
        {"SZ[19];B[aa];W[sa]", "", 19, 7.5f, BLACK, 2, "a19", "t19", 0, 0, ""},
        {"SZ[19];B[tt]", "", 19, 7.5f, WHITE, 1, "", "", 0, 0, ""},
        {"SZ[19];B[]", "", 19, 7.5f, WHITE, 1, "", "", 0, 0, ""},
        {"SZ[21];B[tt]", "", 21, 7.5f, WHITE, 1, "u2", "", 0, 0, ""},
        {"SZ[21];B[]", "", 21, 7.5f, WHITE, 1, "", "", 0, 0, ""},
        {"SZ[25];B[yy]", "", 25, 7.5f, WHITE, 1, "z1", "", 0, 0, ""},
        {"SZ[19];B[a]", "Illegal SGF move"},
        {"SZ[19];B[zz]", "Illegal SGF move"},
        {"SZ[19];B[ta]", "Illegal SGF move"},
        {"SZ[19];B[aA]", "Illegal SGF move"},
        {"SZ[9];B[ja]", "Illegal SGF move"},
        {"SZ[9];B[a1]", "Illegal SGF move"},
        {"SZ[9]AB[zz]", "Illegal SGF move"},
        {"SZ[19];B[dpq]", "", 19, 7.5f, WHITE, 1, "d4", "", 0, 0, ""},
        // Setup stones are placed, not played: the start position keeps move number 0.  With
        // no PL and no move to follow, the opponent of the last stone listed is to move.
        {"SZ[19]AB[dd][pp]", "", 19, 7.5f, WHITE, 0, "d16 q4", "", 0, 0, ""},
        {"SZ[19]AB[dd]AW[pp]", "", 19, 7.5f, BLACK, 0, "d16", "q4", 0, 0, ""},
        {"SZ[19]AW[pp]AB[dd]", "", 19, 7.5f, BLACK, 0, "d16", "q4", 0, 0, ""},
        {"SZ[19]AB[dd]PL[B]", "", 19, 7.5f, BLACK, 0, "d16", "", 0, 0, ""},
        {"SZ[19]PL[W]", "", 19, 7.5f, WHITE, 0, "", "", 0, 0, ""},
        {"SZ[19]AB[dd]PL[x]", "", 19, 7.5f, WHITE, 0, "d16", "", 0, 0, ""},
        {"SZ[9]AB[]", "", 9, 7.5f, BLACK, 0, "", "", 0, 0, ""},
        {"AB[aa]SZ[9]", "", 9, 7.5f, WHITE, 0, "a9", "", 0, 0, ""},
        // Setup overwrites what stands on a point (AE, then AB, then AW); below the root it is
        // one step of the game.
        {"SZ[19]AB[dd];AW[dd]", "", 19, 7.5f, BLACK, 1, "", "d16", 0, 0, ""},
        {"SZ[19]AB[dd][dd]", "", 19, 7.5f, WHITE, 0, "d16", "", 0, 0, ""},
        {"SZ[19]AB[dd]AW[dd]", "", 19, 7.5f, BLACK, 0, "", "d16", 0, 0, ""},
        {"SZ[9];B[ee];W[cc];AB[cc]", "", 9, 7.5f, WHITE, 3, "c7 e5", "", 0, 0, ""},
        {"SZ[9]AB[aa];AE[aa]AB[aa]", "", 9, 7.5f, WHITE, 1, "a9", "", 0, 0, ""},
        // Setup captures nothing: strings without liberties stay.
        {"SZ[5]AB[aa]AW[ab][ba]", "", 5, 7.5f, BLACK, 0, "a5", "a4 b5", 0, 0, ""},
        {"SZ[5]AB[aa:ee]", "", 5, 7.5f, WHITE, 0,
         "a1 a2 a3 a4 a5 b1 b2 b3 b4 b5 c1 c2 c3 c4 c5 d1 d2 d3 d4 d5 e1 e2 e3 e4 e5", "", 0, 0, ""},
        {"SZ[5]AB[aa];W[ab];AW[ba]", "", 5, 7.5f, BLACK, 2, "a5", "a4 b5", 0, 0, ""},
        {"SZ[5]AB[aa];W[ab];AW[ba];B[cc];W[bb]", "", 5, 7.5f, BLACK, 4, "a5 c3", "a4 b4 b5", 0, 0, ""},
        {"SZ[19];B[dd];W[dd]", "Illegal move"},
        // Each move is played for the colour its property names; a node holding both is read
        // for the side to move.
        {"SZ[9];B[aa];B[bb]", "", 9, 7.5f, WHITE, 2, "a9 b8", "", 0, 0, ""},
        {"SZ[9];B[aa];B[bb];W[cc]", "", 9, 7.5f, BLACK, 3, "a9 b8", "c7", 0, 0, ""},
        {"SZ[9];W[aa]", "", 9, 7.5f, BLACK, 1, "", "a9", 0, 0, ""},
        {"SZ[9];B[aa]W[bb]", "", 9, 7.5f, WHITE, 1, "a9", "", 0, 0, ""},
        {"SZ[9];B[aa]B[bb]", "", 9, 7.5f, WHITE, 1, "a9", "", 0, 0, ""},
        {"SZ[9]AB[aa]AW[bb];W[cc]", "", 9, 7.5f, BLACK, 1, "a9", "b8 c7", 0, 0, ""},
        {"SZ[9];B[aa];W[tt];W[bb]", "", 9, 7.5f, BLACK, 3, "a9", "b8", 0, 0, ""},
        {"SZ[9];B[aa];B[tt]", "", 9, 7.5f, WHITE, 2, "a9", "", 0, 0, ""},
        {"SZ[9]B[ee];W[cc]", "", 9, 7.5f, BLACK, 2, "e5", "c7", 0, 0, ""},
        // SZ below the root is not read; KM there sets the komi.
        {"SZ[9];B[aa];SZ[13]", "", 9, 7.5f, WHITE, 1, "a9", "", 0, 0, ""},
        {"SZ[9];B[aa];KM[0.5];W[bb]", "", 9, 0.5f, BLACK, 2, "a9", "b8", 0, 0, ""},
        {"SZ[9];B[aa];KM[0.5];B[bb]", "", 9, 0.5f, WHITE, 2, "a9 b8", "", 0, 0, ""},
        // Setup in any node; compressed point lists; AE empties points.
        {"SZ[9];B[ee];AB[aa]AW[cc]", "", 9, 7.5f, BLACK, 2, "a9 e5", "c7", 0, 0, ""},
        {"SZ[9]AB[aa:cb]", "", 9, 7.5f, WHITE, 0, "a8 a9 b8 b9 c8 c9", "", 0, 0, ""},
        {"SZ[9]AB[cb:aa]AW[ee:ee]", "", 9, 7.5f, BLACK, 0, "a8 a9 b8 b9 c8 c9", "e5", 0, 0, ""},
        {"SZ[9]AB[aa:ab][cc];AE[aa][ee]", "", 9, 7.5f, WHITE, 1, "a8 c7", "", 0, 0, ""},
        {"SZ[9]AB[aa:ba]AW[ab:bb];AE[bb:bb]", "", 9, 7.5f, BLACK, 1, "a9 b9", "a8", 0, 0, ""},
        {"SZ[9]AB[aa:zz]", "Illegal SGF move"},
        {"SZ[9]AB[aa:]", "Illegal SGF move"},
        {"SZ[9]AB[aa:bb][bb]", "", 9, 7.5f, WHITE, 0, "a8 a9 b8 b9", "", 0, 0, ""},
        // Captures, suicide and ko.
        {"SZ[9];B[ba];W[aa];B[ab]", "", 9, 7.5f, WHITE, 3, "a8 b9", "", 1, 0, ""},
        {"SZ[9]AB[ba][ab]PL[W];W[aa]", "", 9, 7.5f, BLACK, 1, "a8 b9", "", 0, 0, ""},
        {"SZ[9]AB[ba][ab][bc]AW[ca][db][cc][bb]PL[B];B[cb]", "", 9, 7.5f, WHITE, 1,
         "a8 b7 b9 c8", "c7 c9 d8", 1, 0, "b8"},
        {"SZ[9]AB[ba][ab][bc]AW[ca][db][cc][bb]PL[B];B[cb];W[bb]", "", 9, 7.5f, BLACK, 2,
         "a8 b7 b9", "b8 c7 c9 d8", 1, 1, "c8"},
        {"SZ[2];B[aa];W[bb];B[ab];W[ba]", "", 2, 7.5f, BLACK, 4, "", "b1 b2", 0, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        // The call does not throw for a bad record, so one loop can serve both kinds of row; the
        // returned game has expected values only when the error is empty.
        const Game node = records_test::replayed_game(c.text, &error);
        // Compared for the rows that load as well, where it shows that no error was reported.
        EXPECT_EQ(error, c.error);
        if (!c.error.empty()) {
            continue;
        }
        EXPECT_EQ(node.board_size, c.size);
        EXPECT_FLOAT_EQ(node.komi, c.komi);
        EXPECT_EQ(node.to_move, c.to_move);
        EXPECT_EQ(node.move_number, static_cast<unsigned>(c.move_number));
        // The history holds the start position plus one entry for each step, passes and setup
        // nodes below the root included. A record with no moves therefore has one entry.
        EXPECT_EQ(node.hash_history.size(), node.move_number + 1);
        EXPECT_EQ(stones_of(node, BLACK), c.black);
        EXPECT_EQ(stones_of(node, WHITE), c.white);
        EXPECT_EQ(node.prisoners[BLACK], c.black_prisoners);
        EXPECT_EQ(node.prisoners[WHITE], c.white_prisoners);
        if (!c.ko.empty()) {
            EXPECT_EQ(node.move_to_text(node.ko_point), c.ko);
        }
    }
}

// The text conversion is tested first by itself, then through get_move on parsed nodes, so a
// failure shows which of the two layers is wrong.
TEST_F(SgfPositions, PointTextsAndMoves) {
    SgfNode root;
    root.load_from_string("SZ[19];B[dp]C[x];W[]");
    // This board serves just to turn coordinates into vertices. Its y counts from the bottom while
    // SGF rows count from the top, so "dp" is x 3 and y 18 - 15 = 3, and "as" is the corner 0, 0.
    Board board;
    board.reset_board(19);
    EXPECT_EQ(sgf_point_to_vertex("dp", 19), board.xy_to_vertex(3, 3));
    EXPECT_EQ(sgf_point_to_vertex("aa", 19), board.xy_to_vertex(0, 18));
    EXPECT_EQ(sgf_point_to_vertex("sa", 19), board.xy_to_vertex(18, 18));
    EXPECT_EQ(sgf_point_to_vertex("as", 19), board.xy_to_vertex(0, 0));
    EXPECT_EQ(sgf_point_to_vertex("tt", 19), PASS);
    EXPECT_EQ(sgf_point_to_vertex("", 19), PASS);
    // These cover a text that is too short, a letter past the board in one or both places, upper
    // case, a sign, and a byte above the ASCII range, which is negative where char is signed. On
    // 19x19 the letter t is off the board: "tt" as a whole is a pass, but "ta", "at", "tu" and
    // "ut" are errors.
    for (const char* bad : {"a", "ta", "at", "zz", "Aa", "-a", "a\xe9", "tu", "ut"}) {
        EXPECT_THROW(sgf_point_to_vertex(bad, 19), SgfError) << bad;
    }
    const SgfNode& first = *root.child(0);
    EXPECT_EQ(first.get_move(BLACK, 19), board.xy_to_vertex(3, 3));
    // 0 means that the node has no move of this colour, and it is also the answer for EMPTY. A
    // pass is a move and gives PASS, as the W[] node below shows, so callers can tell the two
    // apart.
    EXPECT_EQ(first.get_move(WHITE, 19), 0);
    EXPECT_EQ(first.get_move(EMPTY, 19), 0);
    EXPECT_EQ(first.child(0)->get_move(WHITE, 19), PASS);
    EXPECT_EQ(root.get_move(BLACK, 19), 0);
}

// The sample games load, and along the main line each node's board equals an independent
// replay (flood-fill captures) of the moves from the root.
class ReferenceBoard {
public:
    // Cells are stored row by row, with x, y at index y * size + x. The board starts without
    // stones and has no way to place setup stones.
    explicit ReferenceBoard(int size) : size_(size), cells_(size * size, EMPTY) {}
    // The order follows the rules of capture: put the stone down, take enemy groups without
    // liberties, and only then look at the stone's own group. Testing the own group first would
    // remove a stone that gains its liberty by capturing. Nothing checks that the point is empty
    // or that the move is legal, so the caller must pass moves that are.
    void play(int colour, int x, int y) {
        cells_[y * size_ + x] = colour;
        for (const auto& [nx, ny] : neighbours(x, y)) {
            // The ! yields the other colour because the two colours are 0 and 1. When one enemy
            // group touches the new stone at two points, the first removes it all and the second
            // then reads EMPTY, so it is not handled twice.
            if (cells_[ny * size_ + nx] == !colour && liberties(nx, ny) == 0) {
                remove(nx, ny);
            }
        }
        // This is true only for a suicide: any capture above has already emptied a point next to
        // the new stone.
        if (liberties(x, y) == 0) {
            remove(x, y);
        }
    }
    int at(int x, int y) const { return cells_[y * size_ + x]; }

private:
    // The bounds tests keep points off the board out of the result, so a corner gives 2 points, an
    // edge 3 and an inner point 4. The other methods rely on this and index cells_ without checks
    // of their own.
    std::vector<std::pair<int, int>> neighbours(int x, int y) const {
        std::vector<std::pair<int, int>> n;
        if (x > 0) n.emplace_back(x - 1, y);
        if (x + 1 < size_) n.emplace_back(x + 1, y);
        if (y > 0) n.emplace_back(x, y - 1);
        if (y + 1 < size_) n.emplace_back(x, y + 1);
        return n;
    }
    // Flood fill over stones of one colour. The vector is both the result and the queue: stones
    // found are appended and visited later by the same loop.
    std::vector<std::pair<int, int>> group(int x, int y) const {
        std::vector<std::pair<int, int>> stones{{x, y}};
        std::vector<bool> seen(cells_.size());
        seen[y * size_ + x] = true;
        // An index is used because emplace_back may reallocate the vector while it is being
        // walked, which would invalidate iterators. The size is read again on each pass, so
        // appended stones are reached.
        for (std::size_t i = 0; i < stones.size(); ++i) {
            for (const auto& [nx, ny] : neighbours(stones[i].first, stones[i].second)) {
                if (!seen[ny * size_ + nx] && cells_[ny * size_ + nx] == cells_[y * size_ + x]) {
                    // Marked when queued, not when visited; otherwise a stone reached from two
                    // sides would enter the list twice.
                    seen[ny * size_ + nx] = true;
                    stones.emplace_back(nx, ny);
                }
            }
        }
        return stones;
    }
    // An empty point next to several stones of the group counts once. For stones at (0,0), (1,0)
    // and (0,1) on a larger empty board the liberties are (2,0), (1,1) and (0,2), so 3; without
    // the marks (1,1) would count twice and give 4.
    int liberties(int x, int y) const {
        std::vector<bool> counted(cells_.size());
        int count = 0;
        for (const auto& [sx, sy] : group(x, y)) {
            for (const auto& [nx, ny] : neighbours(sx, sy)) {
                if (cells_[ny * size_ + nx] == EMPTY && !counted[ny * size_ + nx]) {
                    counted[ny * size_ + nx] = true;
                    ++count;
                }
            }
        }
        return count;
    }
    void remove(int x, int y) {
        // The group is collected in full before the first cell is cleared. Clearing during the
        // search would cut the links through which the rest of the group is found.
        for (const auto& [sx, sy] : group(x, y)) {
            cells_[sy * size_ + sx] = EMPTY;
        }
    }
    int size_;
    std::vector<int> cells_;
};

// The cells can be compared directly since both boards use the same colour and EMPTY values. The
// ASSERT leaves just this helper at the first differing point, so one wrong board gives one
// message naming that point and the calling test goes on.
void expect_same_board(const Position& p, const ReferenceBoard& reference) {
    for (int y = 0; y < p.board_size; ++y) {
        for (int x = 0; x < p.board_size; ++x) {
            ASSERT_EQ(p.squares[p.xy_to_vertex(x, y)], reference.at(x, y)) << p.move_to_text(p.xy_to_vertex(x, y));
        }
    }
}

// Each game is replayed in four ways: step by step with MainLineReplay, on the reference board,
// through Game::play_move, and by game_from_sgf. The first is compared with the reference at every
// node, and its last position with the results of the other two.
TEST_F(SgfPositions, RealGamesMatchAnIndependentReplay) {
    const std::vector<std::string> games = records_test::sample_games();
    // Without this, a missing sample folder could leave the loop with little or nothing to check.
    ASSERT_GE(games.size(), 5u);
    // These four gather over all the games and are tested after the loop, so that the samples are
    // known to exercise captures, ko and repetition and not just quiet moves.
    int nodes_checked = 0;
    bool saw_capture = false;
    bool saw_ko = false;
    bool saw_repetition = false;
    for (const std::string& path : games) {
        SCOPED_TRACE(path);
        auto root = std::make_unique<SgfNode>();
        ASSERT_NO_THROW(root->load_from_file(path, 0));
        MainLineReplay walk(*root);
        const int size = walk.game().board_size;
        ASSERT_TRUE(size == 19 || size == 9);
        // The reference receives moves alone, so a sample with setup stones would differ from it
        // at the node that places them.
        ASSERT_GT(root->mainline_move_count(), 40);
        // Along the main line, each node's board against the reference board of its moves.
        ReferenceBoard board(size);
        // On entry to each round the walk and the reference stand at the same node. The root is
        // compared before any child is played, and the last node is compared before the loop ends.
        for (;;) {
            const Game& node = walk.game();
            ++nodes_checked;
            expect_same_board(node, board);
            saw_capture |= node.prisoners[BLACK] + node.prisoners[WHITE] > 0;
            saw_ko |= node.ko_point > 0;
            saw_repetition |= node.repeats_earlier_arrangement();
            const SgfNode* child = walk.node().child(0);
            if (child == nullptr) {
                break;
            }
            // Copied before the walk advances, because node refers to the walk's own game and not
            // to a snapshot of it.
            const int mover = node.to_move;
            // Read for the side to move, so the samples are expected to alternate. A stone of the
            // other colour would give 0 here, stay off the reference and show up as a difference
            // in the next round.
            const int vertex = child->get_move(mover, size);
            // Only a point on the board goes to the reference, which has no notion of a pass.
            if (vertex > 0) {
                const auto [x, y] = node.vertex_to_xy(vertex);
                board.play(mover, x, y);
            }
            // A child exists at this point, so the walk must be able to step to it.
            ASSERT_TRUE(walk.next());
        }

        // The whole main line through Game::play_move gives the last node's position.
        const Game& last = walk.game();
        Game replay;
        // The cast assigns just the SuperkoPosition part of the Game, taken from the root's
        // position. The history has to be restarted from that position before the first move is
        // played.
        static_cast<SuperkoPosition&>(replay) = game_from_sgf_nodes(root.get(), 0);
        replay.restart_history();
        for (const SgfNode* node = root->child(0); node != nullptr; node = node->child(0)) {
            const int vertex = node->get_move(replay.to_move, size);
            // Passes go through here, unlike in the reference loop, because a pass changes the
            // side to move and adds to the move number and the hash history, all of which are
            // compared below.
            if (vertex != 0) {
                replay.play_move(replay.to_move, vertex);
            }
        }
        const Game game = game_from_sgf(root.get(), -1);
        // The casts give both entries the same pointer type, which the braced list needs. They
        // also limit the comparison to the state that the two games share as positions.
        for (const SuperkoPosition* p : {static_cast<const SuperkoPosition*>(&replay),
                                         static_cast<const SuperkoPosition*>(&game)}) {
            // The squares are copied into vectors so that == compares their contents; comparing
            // the arrays themselves would compare addresses.
            EXPECT_EQ(std::vector<std::uint8_t>(p->squares, p->squares + p->num_vertices),
                      std::vector<std::uint8_t>(last.squares, last.squares + last.num_vertices));
            EXPECT_EQ(p->hash, last.hash);
            EXPECT_EQ(p->ko_hash, last.ko_hash);
            EXPECT_EQ(p->prisoners[BLACK], last.prisoners[BLACK]);
            EXPECT_EQ(p->prisoners[WHITE], last.prisoners[WHITE]);
            EXPECT_EQ(p->to_move, last.to_move);
            EXPECT_EQ(p->move_number, last.move_number);
            EXPECT_EQ(p->hash_history, last.hash_history);
        }
        EXPECT_EQ(game.history.size(), last.move_number + 1);
        // Komi after the whole game equals the root's komi as long as no later node of a sample
        // carries a KM.
        EXPECT_FLOAT_EQ(game.komi, game_from_sgf_nodes(root.get(), 0).komi);
    }
    EXPECT_GT(nodes_checked, 1000);
    EXPECT_TRUE(saw_capture);
    EXPECT_TRUE(saw_ko);
    EXPECT_TRUE(saw_repetition);  // the triple ko repeats whole-board positions
}

// The number n counts moves, not nodes. For n = 3, W[aa] is move 1, the comment node counts for
// nothing and W[bb] is move 2, so the game stops before B[cc] with a9 and b8 on the board.
TEST_F(SgfPositions, GameFromTreeStopsAtTheMoveNumber) {
    SgfNode root;
    // Two white moves in a row are both played; the comment node is no move.
    root.load_from_string("SZ[9]KM[5.5]AB[ee];W[aa];C[x];W[bb];B[cc];W[dd];B[ff]");
    struct Case {
        int n;
        int moves;
        std::string black, white;
        int to_move;
    };
    // Before move n, with the colour of move n to move; 0, negative or past the end: the
    // whole main line.
    const std::vector<Case> cases = {
        {1, 0, "e5", "", WHITE},
        {2, 1, "e5", "a9", WHITE},
        {3, 2, "e5", "a9 b8", BLACK},
        {4, 3, "c7 e5", "a9 b8", WHITE},
        {5, 4, "c7 e5", "a9 b8 d6", BLACK},
        {6, 5, "c7 e5 f4", "a9 b8 d6", WHITE},
        {99, 5, "c7 e5 f4", "a9 b8 d6", WHITE},
        {0, 5, "c7 e5 f4", "a9 b8 d6", WHITE},
        {-1, 5, "c7 e5 f4", "a9 b8 d6", WHITE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        const Game game = game_from_sgf(&root, c.n);
        // The side to move comes from the move that follows, not from alternation. For n = 2 White
        // has just played a9 and is still to move, because move 2 is W[bb].
        EXPECT_EQ(game.to_move, c.to_move);
        // The current position is itself the newest entry of the hash history.
        EXPECT_EQ(game.hash_history.back(), game.hash);
        EXPECT_EQ(game.move_number, static_cast<unsigned>(c.moves));
        EXPECT_EQ(game.history.size(), static_cast<std::size_t>(c.moves + 1));
        EXPECT_EQ(stones_of(game, BLACK), c.black);
        EXPECT_EQ(stones_of(game, WHITE), c.white);
        EXPECT_FLOAT_EQ(game.komi, 5.5f);
        EXPECT_EQ(game.board_size, 9);
        // The first entry is the start position with its setup stone, whatever n is.
        EXPECT_EQ(game.history.front().move_number, 0u);
    }
}

// The game taken from a tree is the position of its last main-line node: the same stones,
// side to move, hashes, komi and handicap, whatever the record's layout.  Setup below the
// root is one step of the game (its stones placed, PL in place), and the root's move is the
// game's first move.
TEST_F(SgfPositions, GameFromTreeIsTheLastNodePosition) {
    // The count shows what makes a step. In the row that expects 5, three moves are followed by
    // the AE node as a fourth step and W[ab] as the fifth. The KM node in the row that expects 4
    // adds none, while its B[tt] pass does, and neither HA nor setup in the root counts.
    struct Case {
        std::string text;
        int moves;  // of the game
    };
    const std::vector<Case> cases = {
        {"SZ[9];B[ee];W[cc];B[gg]", 3},
        {"SZ[9]B[ee];W[cc]", 2},
        {"SZ[9]AB[cc][gg]AW[ee];W[dd];B[ff]", 2},
        {"SZ[9];B[ee];AB[aa:bb]AW[cc];W[dd]", 3},
        {"SZ[9]AB[aa:cc];AE[bb]AW[ee]PL[W];W[dd]", 2},
        {"SZ[9]AB[ee]PL[B];B[cc]", 1},
        {"SZ[9]HA[2]AB[cc][gg];W[ee]", 1},
        {"SZ[9];B[aa];KM[0.5];W[bb];B[tt];B[cc]", 4},
        {"SZ[9];B[ba];W[aa];B[ab];AE[ab]PL[W];W[ab]", 5},
        {"SZ[9];B[ee];W[cc];AB[cc];W[dd]", 4},
        {"SZ[5]AB[aa]AW[ab][ba];B[cc];W[dd]", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SgfNode root;
        ASSERT_NO_THROW(root.load_from_string(c.text));
        const Game game = game_from_sgf(&root, -1);
        MainLineReplay walk(root);
        // The body is empty because next does the work; it returns false once the main line has no
        // further node.
        while (walk.next()) {
        }
        const Game& last = walk.game();
        EXPECT_EQ(game.move_number, static_cast<unsigned>(c.moves));
        EXPECT_EQ(game.history.size(), game.move_number + 1);
        EXPECT_EQ(stones_of(game, BLACK), stones_of(last, BLACK));
        EXPECT_EQ(stones_of(game, WHITE), stones_of(last, WHITE));
        EXPECT_EQ(game.to_move, last.to_move);
        EXPECT_EQ(game.hash, last.hash);
        EXPECT_EQ(game.ko_hash, last.ko_hash);
        EXPECT_FLOAT_EQ(game.komi, last.komi);
        EXPECT_EQ(game.handicap, last.handicap);
        EXPECT_EQ(game.prisoners[BLACK], last.prisoners[BLACK]);
        EXPECT_EQ(game.prisoners[WHITE], last.prisoners[WHITE]);
        // The last history entry is the game's position; entries keep no hash histories.
        SuperkoPosition back = game.history.back();
        EXPECT_TRUE(back.hash_history.empty() && back.ko_hash_history.empty());
        // back is a copy, so filling in the two hash histories leaves the game untouched. They
        // must be set before the comparison with the game, whose own histories are not empty.
        back.hash_history = game.hash_history;
        back.ko_hash_history = game.ko_hash_history;
        EXPECT_EQ(records_test::position_difference(back, game), "");
        // Both hashes follow the side to move and the stones, as a recomputation gives them.
        SuperkoPosition fresh = game;
        // Recomputed on the copy, so that the stored hash in game stays as the value to compare
        // with.
        EXPECT_EQ(fresh.compute_ko_hash(), game.ko_hash);
        // A game that ends in passes skips this comparison. Every row of the table ends with a
        // stone, so the rows are meant to reach it.
        if (game.passes == 0) {
            EXPECT_EQ(fresh.compute_hash(), game.hash);
        }
    }
}

// The tree keeps every parsed node when a node fails to replay; the replay holds the
// positions up to it and stops there.
TEST_F(SgfPositions, FailedLoadLeavesTheTreeParsed) {
    // The second move is played on the point that the first one took. Parsing does not look at the
    // rules, so the error comes from the replay.
    EXPECT_EQ(load_error("SZ[9];B[aa];W[aa];B[bb];W[cc]"), "Illegal move");
    SgfNode root;
    root.load_from_string("SZ[9];B[aa];W[aa];B[bb];W[cc]");
    // Counted on the tree, so the illegal move and the two nodes after it are included.
    EXPECT_EQ(root.mainline_move_count(), 4);
    MainLineReplay walk(root);
    EXPECT_EQ(walk.game().board_size, 9);
    ASSERT_TRUE(walk.next());
    EXPECT_EQ(walk.game().board_size, 9);
    EXPECT_EQ(stones_of(walk.game(), BLACK), "a9");
    // The first step played B[aa]; the second meets W[aa] on the occupied point and throws instead
    // of returning false, which is kept for the end of the line.
    EXPECT_THROW(walk.next(), SgfError);
    const SgfNode& unreached = *root.child(0)->child(0)->child(0);
    // The node keeps its text and turns it into a vertex on request, so its move can be read
    // although the replay never got there.
    EXPECT_EQ(unreached.get_move(BLACK, 9), sgf_point_to_vertex("bb", 9));
}

// Game indexes count from 0, so index 1 is the 5x5 game. An index past the last game is no error:
// it loads an empty tree, which then replays as the default 19x19 board.
TEST_F(SgfPositions, LoadingAGameFromAFile) {
    const std::string path = write_file(
        "load.sgf", "(;GM[1]SZ[9]KM[6.5];B[ee];W[cc];B[gg])\n(;SZ[5];B[aa])\n(;GM[3])");
    SgfNode second;
    second.load_from_file(path, 1);
    EXPECT_EQ(game_from_sgf(&second, -1).board_size, 5);
    SgfNode beyond;
    beyond.load_from_file(path, 5);
    EXPECT_EQ(game_from_sgf(&beyond, -1).board_size, 19);
    EXPECT_TRUE(beyond.properties.empty());
    SgfNode third;
    third.load_from_file(path, 2);
    // Loading the third game succeeds because the parser accepts any GM value; the game type is
    // checked when a game is made from the tree.
    EXPECT_THROW(game_from_sgf(&third, -1), SgfError);

    // load_sgf_game takes the first game of the file, and its number is a move number, not a game
    // index as in load_from_file.
    const Game game = load_sgf_game(path, 3);  // before the third move
    EXPECT_EQ(game.board_size, 9);
    EXPECT_FLOAT_EQ(game.komi, 6.5f);
    EXPECT_EQ(game.move_number, 2u);
    EXPECT_EQ(game.to_move, BLACK);
    EXPECT_EQ(load_sgf_game(path, 999).move_number, 3u);
    // The first path fails when it is opened. The second file is read and parsed, then fails on
    // size 30, which is above the largest size of 25.
    for (const std::string& bad : {std::string("/nonexistent.sgf"), write_file("bad.sgf", "(;SZ[30])")}) {
        try {
            load_sgf_game(bad, 999);
            ADD_FAILURE() << bad;
        } catch (const SgfError& e) {
            EXPECT_TRUE(std::string(e.what()) == "Error opening file" ||
                        std::string(e.what()) == "Board size not supported.")
                << e.what();
        }
    }
}

}  // namespace
