// Move features: every bit family on small fixtures (the full set of bits of one move per
// case), the ownership and criticality bins at their bounds, and the 12-point pattern key
// checked against a plain recomputation from coordinates.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "data/feature_tables.h"
#include "evaluation/move_features.h"
#include "evaluation/ownership.h"
#include "rules/random.h"
#include "tests/support/fixture.h"

namespace {

// Lists the indices of the set bits in rising order. Because the tests compare the whole vector,
// an unexpected bit fails a case just as a missing one does, and the expected lists must be
// written in ascending order.
std::vector<int> set_bits(const MoveFeatures& features) {
    std::vector<int> bits;
    for (int i = 0; i < NUM_FEATURES; i++) {
        if (features.bits.test(i)) bits.push_back(i);
    }
    return bits;
}

// One zero per vertex, since the maps are indexed by vertex number and not by (x, y).
std::vector<int> zero_map(const Board& board) { return std::vector<int>(board.num_vertices, 0); }

// Replaces the shared ownership counts with figures for a single vertex. The reset must come
// before the stores or it would wipe them. The counts outlive the call, so the tests reset them
// again when they finish.
void set_ownership(int vertex, int playouts, int black_owned, int owner_won, int black_wins) {
    OwnershipStats* stats = OwnershipStats::get();
    stats->reset();
    stats->playouts.store(playouts);
    stats->black_wins.store(black_wins);
    stats->black_owned[vertex].store(black_owned);
    stats->owner_won[vertex].store(owner_won);
}

// One position and candidate move with its complete list of set bits. The two map values are
// written at the move's own vertex; the other map entries stay zero.
struct FeatureCase {
    const char* name;
    const char* diagram;
    int to_move;
    const char* move;
    const char* last;      // "" for none (0), "pass" for PASS
    const char* previous;  // likewise
    int ko_point;
    int map21;  // map values at the move
    int map10;
    std::vector<int> expected;
};

const char* const EMPTY7 = R"(
    . . . . . . .
    . . . . . . .
    . . . . . . .
    . . . . . . .
    . . . . . . .
    . . . . . . .
    . . . . . . .
)";

// Black d4 in atari (white d5, c4, e4); its liberty d3 has three empty neighbours.
const char* const ATARI7 = R"(
    . . . . . . .
    . . . . . . .
    . . . O . . .
    . . O X O . .
    . . . . . . .
    . . . . . . .
    . . . . . . .
)";

// White d4 in atari (black c4, e4, d5) and black c3: d3 captures it.
const char* const CAPTURE7 = R"(
    . . . . . . .
    . . . . . . .
    . . . X . . .
    . . X O X . .
    . . X . . . .
    . . . . . . .
    . . . . . . .
)";

// Each row ends in a newline, which separates the rows for the diagram reader.
std::string empty_board(int size) {
    std::string text;
    for (int y = 0; y < size; y++) text += std::string(size, '.') + "\n";
    return text;
}

// The ladder of the tactics tests: white k10 with black j10, k11, l10 and l9.
std::string ladder19(bool breaker) {
    // Rows are stored top first while y counts from the bottom, hence 18 - y in put. Column
    // letters skip i, so x = 9 is k: put(9, 9) writes rows[9][9], which is k10.
    std::string rows[19];
    for (auto& row : rows) row = std::string(19, '.');
    auto put = [&](int x, int y, char c) { rows[18 - y][x] = c; };
    put(9, 9, 'O');   // k10
    put(8, 9, 'X');   // j10
    put(9, 10, 'X');  // k11
    put(10, 9, 'X');  // l10
    put(10, 8, 'X');  // l9
    if (breaker) put(4, 3, 'O');  // e4
    std::string text;
    for (const auto& row : rows) text += row + "\n";
    return text;
}

// These are named strings with static lifetime because the case tables keep bare c_str() pointers;
// a pointer into a temporary would dangle once the table was built.
const std::string EMPTY9 = empty_board(9);
const std::string EMPTY11 = empty_board(11);
const std::string EMPTY19 = empty_board(19);
const std::string LADDER = ladder19(false);
const std::string LADDER_BROKEN = ladder19(true);

// Turns the text of a last or previous move into a move number. Empty text is handled here because
// 0 is the value for no move; other text goes to the fixture.
int move_value(const Board& board, const char* text) {
    if (std::string(text).empty()) return 0;
    return fixture::vertex_at(board, text);
}

// Sets up each case, computes the features of one move and compares the full bit list. Two
// distances as an example, in "one shared string": from d5 the last move e4 is 1 + 1 + 1 = 3 away,
// giving bit 76, and the previous move d4 is 0 + 1 + 1 = 2 away, giving bit 91.
TEST(MoveFeatures, BitFamiliesOnFixtures) {
    // The lists follow from the smallest liberty counts l (own) and h (enemy) next to the point,
    // the number e of empty neighbours, the escape size d, the captured stones s and the edge
    // distance. For b2 on 7x7 the edge distance is 1, so bit 67 + 1 = 68 is set.
    const std::vector<FeatureCase> cases = {
        // Edge distance (67-72); with no playout counted, criticality 0 sets bit 10.
        {"corner", EMPTY7, BLACK, "a1", "", "", 0, 0, 0, {10, 67}},
        {"second line", EMPTY7, BLACK, "b2", "", "", 0, 0, 0, {10, 68}},
        {"third line", EMPTY7, BLACK, "c3", "", "", 0, 0, 0, {10, 69}},
        {"fourth line", EMPTY7, WHITE, "d4", "", "", 0, 0, 0, {10, 70}},
        {"fifth line", EMPTY9.c_str(), BLACK, "e5", "", "", 0, 0, 0, {10, 71}},
        {"sixth line", EMPTY11.c_str(), BLACK, "f6", "", "", 0, 0, 0, {10, 72}},
        // Dilation-erosion maps (73, 74): non-zero of either sign.
        {"map21 negative", EMPTY7, BLACK, "d4", "", "", 0, -3, 0, {10, 70, 73}},
        {"map10 positive", EMPTY7, BLACK, "d4", "", "", 0, 0, 5, {10, 70, 74}},
        // Atari escape: d = 1 (17), e = 3 (24); l = 1 sets no liberty bin.
        {"escape", ATARI7, BLACK, "d3", "", "", 0, 0, 0, {10, 17, 24, 69}},
        // Own string of 4 liberties next to a point with 3 empty neighbours (36).
        {"own liberties e3",
         R"(
            . . . . . . .
            . . . . . . .
            . . . . . . .
            . . . X . . .
            . . . . . . .
            . . . . . . .
            . . . . . . .
         )",
         BLACK, "d3", "", "", 0, 0, 0, {10, 36, 69}},
        // l = h = 4 with e = 2: bits 30, 53 and 59.
        {"equal liberties",
         R"(
            . . . . . . .
            . . . . . . .
            . . . . . . .
            . . X . O . .
            . . . . . . .
            . . . . . . .
            . . . . . . .
         )",
         BLACK, "d4", "", "", 0, 0, 0, {10, 30, 53, 59, 70}},
        // Capture of one stone (41) with h = 1: no enemy-liberty bin; no own string next to d3.
        {"capture without own string",
         R"(
            . . . . . . .
            . . . . . . .
            . . . X . . .
            . . X O X . .
            . . . . . . .
            . . . . . . .
            . . . . . . .
         )",
         BLACK, "d3", "", "", 0, 0, 0, {10, 41, 69}},
        // With black c3 next to d3: l = 5, e = 2 (31) and l > h + 1 (61).
        {"capture with own string", CAPTURE7, BLACK, "d3", "", "", 0, 0, 0,
         {10, 31, 41, 61, 69}},
        // Two stones in atari: s = 2 (42).
        {"capture two",
         R"(
            . . . . . . .
            . . . X . . .
            . . X O X . .
            . . X O X . .
            . . . . . . .
            . . . . . . .
            . . . . . . .
         )",
         BLACK, "d3", "", "", 0, 0, 0, {10, 42, 69}},
        // Self-atari in the corner next to a white stone of 3 liberties: 48 and h = 3 (52);
        // the ko point 0 of a set-up position counts as set (50), -1 does not.
        {"self-atari ko point 0",
         R"(
            . . . . . . .
            . . . . . . .
            . . . . . . .
            . . . . . . .
            . . . . . . .
            . . . . . . .
            . O . . . . .
         )",
         BLACK, "a1", "", "", 0, 0, 0, {10, 48, 50, 52, 67}},
        {"self-atari no ko",
         R"(
            . . . . . . .
            . . . . . . .
            . . . . . . .
            . . . . . . .
            . . . . . . .
            . . . . . . .
            . O . . . . .
         )",
         BLACK, "a1", "", "", -1, 0, 0, {10, 48, 52, 67}},
        // h = 2 next to the ko point 0: 49 and 51 (two empty neighbours: no self-atari).
        {"two enemy liberties",
         R"(
            . . . . . . .
            . . . . . . .
            . . . . . . .
            . . . . . . .
            . . . . . . .
            . . . . . . .
            O . . . . . .
         )",
         BLACK, "b1", "", "", 0, 0, 0, {10, 49, 51, 67}},
        // The ladder: White's k10 in atari escapes at k9 (two empty neighbours) into a ladder
        // (107); a white stone on e4 breaks it.
        {"ladder", LADDER.c_str(), WHITE, "k9", "", "", 0, 0, 0, {10, 17, 23, 54, 57, 72, 107}},
        {"ladder broken", LADDER_BROKEN.c_str(), WHITE, "k9", "", "", 0, 0, 0,
         {10, 17, 23, 54, 57, 72}},
        // Distances to the last two moves and strings touching both the point and the last move.
        {"one shared string",
         R"(
            . . . . . . .
            . . . . . . .
            . . . . . . .
            . . . X O . .
            . . . . . . .
            . . . . . . .
            . . . . . . .
         )",
         BLACK, "d5", "e4", "d4", 0, 0, 0, {10, 35, 69, 76, 91, 108}},
        {"two shared strings",
         R"(
            . . . . . . .
            . . . . . . .
            . . . . O . .
            . . . X X . .
            . . . . . . .
            . . . . . . .
            . . . . . . .
         )",
         WHITE, "d5", "e4", "e5", 0, 0, 0, {10, 29, 54, 57, 69, 76, 91, 109}},
        {"last move a pass", EMPTY7, BLACK, "d4", "pass", "b2", 0, 0, 0, {10, 70, 95}},
        {"distances 16 and 17", EMPTY19.c_str(), BLACK, "a1", "j1", "g6", 0, 0, 0, {10, 67, 89, 106}},
        {"far moves", EMPTY19.c_str(), BLACK, "a1", "t19", "t18", 0, 0, 0, {10, 67, 90, 106}},
    };
    // Counts left by another test would add ownership bits and shift the criticality bin. With no
    // playouts the ownership bins stay clear and bit 10 is set.
    OwnershipStats::get()->reset();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SuperkoPosition position = fixture::position_from_text(c.diagram, c.to_move);
        // The move history and ko point are written over the parsed position, since the diagram
        // gives just the stones. They need not be reachable by play: "far moves" names two moves
        // on an empty board.
        position.last_move = move_value(position, c.last);
        position.previous_move = move_value(position, c.previous);
        position.ko_point = c.ko_point;
        const int vertex = fixture::vertex_at(position, c.move);
        auto map21 = zero_map(position);
        auto map10 = zero_map(position);
        // A single non-zero entry at the move is enough to show that bits 73 and 74 read the map
        // at the candidate vertex.
        map21[vertex] = c.map21;
        map10[vertex] = c.map10;
        MoveFeatures features;
        compute_move_features(features, position, map21, map10, vertex);
        EXPECT_EQ(set_bits(features), c.expected);
        // The key stored with the features must equal the one computed directly for the same
        // point, so the two ways of getting a key cannot drift apart.
        EXPECT_EQ(features.pattern_key, canonical_pattern_key(position, vertex));
    }
}

// A pass has no point, so point features must stay clear even though the last move, the maps and
// the ownership counts all hold values that would set bits for a board move.
TEST(MoveFeatures, PassBits) {
    SuperkoPosition position = fixture::position_from_text(EMPTY7, WHITE);
    position.last_move = fixture::vertex_at(position, "d4");
    const auto map = std::vector<int>(position.num_vertices, 7);
    // Indexed by position.passes: bit 65 for no earlier pass, bit 66 for one, and neither for two
    // or three. Bit 10 is set in each row.
    const std::vector<std::vector<int>> expected = {{10, 65}, {10, 66}, {10}, {10}};
    // For a move at d4 these counts would give ownership 0.5 (bit 5) and criticality 0.9 - 0.5 =
    // 0.4 (bit 16). Neither may appear for the pass.
    set_ownership(fixture::vertex_at(position, "d4"), 10, 5, 9, 5);
    for (int passes = 0; passes < 4; passes++) {
        position.passes = passes;
        MoveFeatures features;
        // Starts with all bits set, so the comparison also shows that compute_move_features clears
        // what an earlier use of the object left behind.
        features.bits.set();
        compute_move_features(features, position, map, map, PASS);
        EXPECT_EQ(set_bits(features), expected[passes]) << passes << " passes";
        EXPECT_EQ(features.pattern_key, PASS_PATTERN_KEY);
    }
    // The counts are shared by the whole process, so they are cleared for the tests that run next.
    OwnershipStats::get()->reset();
}

// One move with the raw counts stored at its vertex. The counts are from Black's side: 7 of 10
// owned by Black is an ownership of 0.7 for Black but 1 - 0.7 = 0.3 for White.
struct OwnershipCase {
    const char* name;
    const char* diagram;
    int to_move;
    const char* move;
    int playouts, black_owned, owner_won, black_wins;
    std::vector<int> expected;
};

// Bins compare their lower bound in single and their upper bound in double precision, so a
// ratio equal to the single-precision 0.7, 0.9, 0.03 or 0.11 falls into two bins.
TEST(MoveFeatures, OwnershipAndCriticalityBins) {
    // For "crit 0.04" the owner won 54 of 100, and chance agreement is 0.5 * 0.5 + 0.5 * 0.5 =
    // 0.5, which leaves 0.04 and bit 11. A negative result counts as 0 and sets bit 10. For "own
    // 0.7" the single-precision quotient is slightly below 0.7, so it is under the upper bound of
    // bit 6 and also meets the rounded lower bound of bit 7.
    const std::vector<OwnershipCase> cases = {
        {"own 0", EMPTY7, BLACK, "d4", 10, 0, 0, 0, {0, 10, 70}},
        {"own 0.1", EMPTY7, BLACK, "d4", 10, 1, 0, 0, {1, 10, 70}},
        {"white own 0.3", EMPTY7, WHITE, "d4", 10, 7, 0, 0, {3, 10, 70}},
        {"own 0.4", EMPTY7, BLACK, "d4", 10, 4, 0, 0, {4, 10, 70}},
        {"own 0.7", EMPTY7, BLACK, "d4", 10, 7, 0, 0, {6, 7, 10, 70}},
        {"own 0.9", EMPTY7, BLACK, "d4", 10, 9, 0, 0, {8, 9, 10, 70}},
        {"own 1", EMPTY7, BLACK, "d4", 10, 10, 0, 0, {9, 10, 70}},
        {"white own 0", EMPTY7, WHITE, "d4", 10, 10, 0, 0, {0, 10, 70}},
        {"crit 0.03", EMPTY7, BLACK, "d4", 100, 50, 53, 50, {5, 10, 11, 70}},
        {"crit 0.04", EMPTY7, BLACK, "d4", 100, 50, 54, 50, {5, 11, 70}},
        {"crit 0.11", EMPTY7, BLACK, "d4", 100, 50, 61, 50, {5, 12, 13, 70}},
        {"crit 0.2", EMPTY7, BLACK, "d4", 100, 50, 70, 50, {5, 15, 70}},
        {"crit 0.25", EMPTY7, BLACK, "d4", 100, 50, 75, 50, {5, 16, 70}},
        {"crit negative", EMPTY7, BLACK, "d4", 100, 50, 40, 50, {5, 10, 70}},
        // The ownership splits of the escape, capture and enemy-string families, and bit 40.
        {"escape own 0.4", ATARI7, BLACK, "d3", 10, 4, 0, 0, {4, 10, 17, 24, 27, 40, 69}},
        {"escape own 0.5", ATARI7, BLACK, "d3", 10, 5, 0, 0, {5, 10, 17, 24, 26, 69}},
        {"escape own 0.6", ATARI7, BLACK, "d3", 10, 6, 0, 0, {6, 10, 17, 24, 25, 69}},
        {"capture own 0.4", CAPTURE7, BLACK, "d3", 10, 4, 0, 0,
         {4, 10, 31, 40, 41, 47, 61, 64, 69}},
        {"capture own 0.5", CAPTURE7, BLACK, "d3", 10, 5, 0, 0, {5, 10, 31, 41, 46, 61, 63, 69}},
        {"capture own 0.6", CAPTURE7, BLACK, "d3", 10, 6, 0, 0, {6, 10, 31, 41, 45, 61, 62, 69}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SuperkoPosition position = fixture::position_from_text(c.diagram, c.to_move);
        const int vertex = fixture::vertex_at(position, c.move);
        // The reset inside set_ownership keeps the counts of one case from reaching the next.
        set_ownership(vertex, c.playouts, c.black_owned, c.owner_won, c.black_wins);
        const auto map = zero_map(position);
        MoveFeatures features;
        compute_move_features(features, position, map, map, vertex);
        EXPECT_EQ(set_bits(features), c.expected);
    }
    OwnershipStats::get()->reset();
}

// --- The 12-point key ---

// The twelve points as (dx, dy), dy = -1 for the row below the point in vertex order, in key
// order (point k in bits 23 - 2k and 22 - 2k).
const int DX[12] = {0, -1, 0, 1, -2, -1, 1, 2, -1, 0, 1, 0};
// Read in step with DX. Together they hold the points at most two steps away along the grid lines,
// without the centre. This set maps onto itself under all eight symmetries, so a transformed slot
// lands on another slot.
const int DY[12] = {-2, -1, -1, -1, 0, 0, 0, 0, 1, 1, 1, 2};

// Cases 0 to 3 are the quarter turns and the rest are reflections, eight symmetries in all. The
// results go to tx and ty. Inputs are offsets from a centre, not board coordinates.
void transform(int s, int x, int y, int& tx, int& ty) {
    switch (s) {
        case 0: tx = x; ty = y; break;
        case 1: tx = -y; ty = x; break;
        case 2: tx = -x; ty = -y; break;
        case 3: tx = y; ty = -x; break;
        case 4: tx = y; ty = x; break;
        case 5: tx = -x; ty = y; break;
        case 6: tx = -y; ty = -x; break;
        default: tx = x; ty = -y; break;
    }
}

// The smallest image of a pattern given as a function from offsets to 2-bit values: image s
// reads, for slot k, the value at the transformed offset of slot k (the images of all eight
// symmetries are the same set whichever way round they are taken).
template <typename Value>
int reference_canonical(Value value) {
    // Larger than any 24-bit code, so the first image replaces it.
    int best = 0x7fffffff;
    for (int s = 0; s < 8; s++) {
        int code = 0;
        for (int k = 0; k < 12; k++) {
            int tx, ty;
            transform(s, DX[k], DY[k], tx, ty);
            // Slot 0 takes the top two bits (shift 22) and slot 11 the lowest (shift 0). A value
            // must lie in 0 to 3; a larger one would spill into the slot above it. Since slot 0
            // weighs most, the smallest image has low values in its early slots.
            code |= value(tx, ty) << (22 - 2 * k);
        }
        best = std::min(best, code);
    }
    return best;
}

// The key from coordinates: points outside the board read 3; White's stones read 0 when White
// moves.
int reference_key(const Board& board, int vertex) {
    // Works from x and y because an offset may leave the board, which cannot be told from a sum of
    // vertex numbers without knowing the border layout.
    const auto xy = board.vertex_to_xy(vertex);
    const int size = board.board_size;
    return reference_canonical([&](int dx, int dy) {
        const int x = xy.first + dx;
        const int y = xy.second + dy;
        // The bounds test must precede the lookup, as offsets reach up to two points beyond the
        // edge.
        if (x < 0 || y < 0 || x >= size || y >= size) return 3;
        int c = board.squares[board.xy_to_vertex(x, y)];
        // Swaps the two colours and leaves empty (2) alone, so the side to move reads 0 whichever
        // colour it is.
        if (board.to_move == WHITE && c < 2) c = !c;
        return c;
    });
}

// A position after count random legal moves (both colours, some passes), deterministic.
SuperkoPosition random_position(Rng& rng, int size, int count) {
    SuperkoPosition position;
    position.init(size, 7.5f);
    for (int i = 0; i < count; i++) {
        const auto moves = position.legal_moves(position.to_move);
        // The generator is passed by reference, so successive calls continue one random stream and
        // give different positions, while a fixed seed repeats the whole series.
        const int move = moves[rng.randint(static_cast<std::uint32_t>(moves.size()))];
        position.play_move(position.to_move, move);
    }
    return position;
}

// On an empty board the key depends on the edges alone: same-distance points at all corners and
// sides must agree, and so must both sides to move, there being no stones to swap.
TEST(PatternKey, EmptyBoardOnAndOffTheEdge) {
    for (int size : {5, 9, 19}) {
        SCOPED_TRACE(size);
        for (int to_move : {BLACK, WHITE}) {
            SuperkoPosition position = fixture::position_from_text(empty_board(size), to_move);
            const int last = size - 1;
            for (auto [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}}) {
                // Seven of the twelve points lie off the board at a corner and five are empty. The
                // smallest code moves the 3s to the low slots as far as a symmetry allows:
                // 0xabafff is 2, 2, 2, 3, 2, 2 and then six 3s.
                EXPECT_EQ(canonical_pattern_key(position, position.xy_to_vertex(x, y)), 0xabafff);
            }
            // Edge points next to a corner's neighbour: one empty point beyond, then the edge.
            for (auto [x, y] : {std::pair{1, 0}, {0, 1}, {last - 1, 0}, {last, 1}, {1, last},
                                {0, last - 1}, {last - 1, last}, {last, last - 1}}) {
                // Five points are off the board here: four beyond the near edge and one two steps
                // along it. 0xaaabff holds 2 in slots 0 to 6 and 3 in slots 7 to 11.
                EXPECT_EQ(canonical_pattern_key(position, position.xy_to_vertex(x, y)), 0xaaabff);
            }
            // Points at least two lines in from each edge see no edge at all, so all twelve slots
            // read 2. On 5x5 this leaves just the centre.
            for (int x = 2; x <= last - 2; x++) {
                for (int y = 2; y <= last - 2; y++) {
                    EXPECT_EQ(canonical_pattern_key(position, position.xy_to_vertex(x, y)),
                              0xaaaaaa);
                }
            }
        }
    }
}

// The strongest built-in row, X / X O O / O O v . . / # # # / #, at the top edge, for either
// side to move; and every built-in key is canonical.
TEST(PatternKey, BuiltinRows) {
    const char* diagram = R"(
        . O O . . . .
        . . X O O . .
        . . . X . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
        . . . . . . .
    )";
    const auto black = fixture::position_from_text(diagram, BLACK);
    // In slot order this reads d5 and c6 as X (0, 0), d6, e6, b7 and c7 as O (1, 1, 1, 1), e7 and
    // f7 as empty (2, 2) and four points above the board (3, 3, 3, 3), which packs to 0x055aff.
    // The diagram is thus already the smallest image.
    EXPECT_EQ(canonical_pattern_key(black, fixture::vertex_at(black, "d7")), 0x55aff);
    std::string swapped = diagram;
    // Both directions are decided from the old character in one expression. Two separate
    // replacement passes would turn the first colour's stones back.
    for (char& ch : swapped) ch = ch == 'X' ? 'O' : ch == 'O' ? 'X' : ch;
    const auto white = fixture::position_from_text(swapped, WHITE);
    EXPECT_EQ(canonical_pattern_key(white, fixture::vertex_at(white, "d7")), 0x55aff);
    // Every built-in key but the pass decodes to a pattern whose canonical key is itself.
    for (int k = 0; k < builtin_pattern_count; k++) {
        const int key = builtin_pattern_keys[k];
        // The pass key does not describe twelve points, so there is no pattern to decode from it.
        if (key == PASS_PATTERN_KEY) continue;
        SCOPED_TRACE(key);
        // Looks up the slot that holds the offset and takes its two bits from the packed key,
        // which undoes the packing in reference_canonical.
        const int canonical = reference_canonical([&](int dx, int dy) {
            for (int j = 0; j < 12; j++) {
                if (DX[j] == dx && DY[j] == dy) return (key >> (22 - 2 * j)) & 3;
            }
            // Not reached for the offsets asked for, since the symmetries keep them within the
            // twelve; it is there so that every path returns a value.
            return 0;
        });
        // A row stored under another image of its pattern could never equal a key returned by
        // canonical_pattern_key, so it would be dead weight in the table.
        EXPECT_EQ(canonical, key);
    }
}

TEST(PatternKey, MatchesPlainRecomputationOnRandomPositions) {
    Rng rng(20261231);
#ifdef NORVU_SANITIZED
    // Fewer rounds when NORVU_SANITIZED is defined, to keep the slower instrumented run short.
    const int rounds = 10;
#else
    const int rounds = 60;
#endif
    for (int round = 0; round < rounds; round++) {
        // On the 2x2 and 3x3 boards the pattern runs over opposite edges at once, which the larger
        // sizes do not produce.
        for (int size : {2, 3, 7, 9, 13, 19, 25}) {
            // About half as many moves as points, plus 0 to 6 more depending on the round: size 9
            // in round 8 plays 40 + 1 = 41 moves.
            const auto position = random_position(rng, size, size * size / 2 + round % 7);
            for (int i = 0; i < position.empty_count; i++) {
                const int v = position.empty_points[i];
                // An ASSERT leaves the test at the first mismatch, so the output shows one board
                // and not a flood of them.
                ASSERT_EQ(canonical_pattern_key(position, v), reference_key(position, v))
                    << "size " << size << " vertex " << v << "\n"
                    << fixture::board_to_text(position);
            }
        }
    }
}

// Mirror images and the colour exchange give the same key at the image point.
TEST(PatternKey, SameOnSymmetricAndColourExchangedBoards) {
    Rng rng(77);
    for (int round = 0; round < 20; round++) {
        // Gives sizes 5 to 15, both odd and even, so boards with and without a centre point are
        // covered.
        const int size = 5 + round % 11;
        const auto position = random_position(rng, size, size * size / 3);
        const std::string text = fixture::board_to_text(position);
        std::vector<std::string> rows;
        // Splits the text into rows. It relies on the last row ending in a newline too: without
        // one, find would return npos, end + 1 would wrap to 0 and the loop would start over.
        for (size_t start = 0; start < text.size();) {
            const size_t end = text.find('\n', start);
            rows.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        // The text has its top row first, so y is flipped to count from the bottom as the board
        // coordinates do.
        auto at = [&](int x, int y) { return rows[size - 1 - y][x]; };
        // Sixteen images: t % 8 picks the symmetry, and the upper half also exchanges the colours.
        for (int t = 0; t < 16; t++) {
            const int s = t % 8;
            const bool exchange = t >= 8;
            // Board image: the stone at (x, y) moves to the transformed coordinates about the
            // board centre.
            std::vector<std::string> image(size, std::string(size, '.'));
            auto map_point = [&](int x, int y, int& ix, int& iy) {
                int tx, ty;
                // Coordinates are doubled so that the centre of an even-sized board is a whole
                // number. On 5x5 with s = 1, (1, 0) becomes (-2, -4), turns to (4, -2) and maps
                // back to (4, 1). The sums halved below are even, so the division is exact.
                transform(s, 2 * x - (size - 1), 2 * y - (size - 1), tx, ty);
                ix = (tx + size - 1) / 2;
                iy = (ty + size - 1) / 2;
            };
            for (int x = 0; x < size; x++) {
                for (int y = 0; y < size; y++) {
                    int ix, iy;
                    map_point(x, y, ix, iy);
                    char c = at(x, y);
                    if (exchange) c = c == 'X' ? 'O' : c == 'O' ? 'X' : c;
                    // The mapping is one to one, so each cell of the image is written once and no
                    // stone is lost.
                    image[size - 1 - iy][ix] = c;
                }
            }
            std::string image_text;
            for (const auto& row : image) image_text += row + "\n";
            // When the colours change places the side to move must change too, because the key
            // depends on whose stones are whose.
            const int image_to_move = exchange ? !position.to_move : position.to_move;
            const auto mirrored = fixture::position_from_text(image_text, image_to_move);
            for (int i = 0; i < position.empty_count; i++) {
                const int v = position.empty_points[i];
                const auto xy = position.vertex_to_xy(v);
                int ix, iy;
                map_point(xy.first, xy.second, ix, iy);
                // An empty point maps to an empty point, so both calls are made for a point that
                // could hold a move.
                ASSERT_EQ(canonical_pattern_key(position, v),
                          canonical_pattern_key(mirrored, mirrored.xy_to_vertex(ix, iy)))
                    << "symmetry " << s << (exchange ? ", colours exchanged" : "") << "\n" << text;
            }
        }
    }
}

// The shared-string bits against adjacent_string_ids on random positions; the list itself
// follows the neighbour order without repeats.
TEST(MoveFeatures, SharedStringsMatchAdjacentStringIds) {
    const auto position = fixture::position_from_text(R"(
        . . . . .
        . X X . .
        . X . O .
        . . O . .
        . . . . .
    )", BLACK);
    // Cast to int so that the lists can be compared with a vector of int.
    auto id = [&](const char* point) {
        return static_cast<int>(position.string_id[fixture::vertex_at(position, point)]);
    };
    // Neighbours come in the order below, right, above, left. For c3 these are c2, d3, c4 and b3;
    // b3 belongs to the same string as c4 and is left out as a repeat.
    EXPECT_EQ(adjacent_string_ids(position, fixture::vertex_at(position, "c3")),
              (std::vector<int>{id("c2"), id("d3"), id("c4")}));
    // Below and left of b2 are empty points, which add nothing to the list.
    EXPECT_EQ(adjacent_string_ids(position, fixture::vertex_at(position, "b2")),
              (std::vector<int>{id("c2"), id("b3")}));
    // Confirms that b3 and c4 really are one string, without which the c3 check would not exercise
    // the removal of repeats.
    EXPECT_EQ(id("b3"), id("c4"));

    Rng rng(5);
    OwnershipStats::get()->reset();
    for (int round = 0; round < 40; round++) {
        const auto pos = random_position(rng, 9, 30 + round);
        // The shared-string bits need a last move on the board; 0 means there is none.
        if (pos.last_move <= 0) continue;
        const auto map = zero_map(pos);
        auto last_ids = adjacent_string_ids(pos, pos.last_move);
        // set_intersection needs both ranges sorted, whereas adjacent_string_ids returns them in
        // neighbour order.
        std::sort(last_ids.begin(), last_ids.end());
        for (int i = 0; i < pos.empty_count; i++) {
            const int v = pos.empty_points[i];
            auto ids = adjacent_string_ids(pos, v);
            std::sort(ids.begin(), ids.end());
            std::vector<int> common;
            std::set_intersection(ids.begin(), ids.end(), last_ids.begin(), last_ids.end(),
                                  std::back_inserter(common));
            MoveFeatures features;
            compute_move_features(features, pos, map, map, v);
            // Bit 108 means exactly one common string and bit 109 two or more, so they are never
            // set together.
            ASSERT_EQ(features.bits.test(108), common.size() == 1);
            ASSERT_EQ(features.bits.test(109), common.size() >= 2);
        }
    }
}

}  // namespace

// --- Every bit against a plain reference on random positions ---

namespace reference {

// The result of the flood fill. A stone's entry in id is the index into both liberties and stones,
// so those two vectors grow together, by one entry per string. The numbers are unrelated to the
// board's own string_id.
struct Strings {
    std::vector<int> id;         // per vertex: a string number, -1 for no stone
    std::vector<int> liberties;  // per string number
    std::vector<int> stones;
};

// Strings found by flood fill from the point contents alone.
Strings find_strings(const Board& board) {
    const int size = board.board_size;
    Strings s;
    s.id.assign(board.num_vertices, -1);
    for (int x = 0; x < size; x++) {
        for (int y = 0; y < size; y++) {
            const int start = board.xy_to_vertex(x, y);
            const int colour = board.squares[start];
            // Skips empty points and stones already reached from an earlier start, so each string
            // is numbered once.
            if (colour > WHITE || s.id[start] >= 0) continue;
            const int number = static_cast<int>(s.liberties.size());
            std::vector<int> stack = {start};
            // Fresh marks for each string: a liberty touched by two stones of one string counts
            // once, while a liberty shared by two strings counts for both.
            std::vector<bool> liberty(board.num_vertices, false);
            int stones = 0, libs = 0;
            // A stone is numbered when it is put on the stack, here and in the loop below, not
            // when it is taken off. Otherwise a stone with two neighbours in the string could be
            // pushed twice and counted twice.
            s.id[start] = number;
            while (!stack.empty()) {
                const auto [px, py] = board.vertex_to_xy(stack.back());
                stack.pop_back();
                stones++;
                const int nx[4] = {px, px + 1, px, px - 1};
                const int ny[4] = {py - 1, py, py + 1, py};
                for (int i = 0; i < 4; i++) {
                    if (nx[i] < 0 || ny[i] < 0 || nx[i] >= size || ny[i] >= size) continue;
                    const int n = board.xy_to_vertex(nx[i], ny[i]);
                    if (board.squares[n] == EMPTY && !liberty[n]) {
                        liberty[n] = true;
                        libs++;
                    } else if (board.squares[n] == colour && s.id[n] < 0) {
                        s.id[n] = number;
                        stack.push_back(n);
                    }
                }
            }
            // Appended only after the fill is complete, because the size of this vector supplied
            // the string's number.
            s.liberties.push_back(libs);
            s.stones.push_back(stones);
        }
    }
    return s;
}

// The lower bound is rounded to single precision and the upper one is not. For 0.7f, which is a
// little less than 0.7, both the bin ending at 0.7 and the bin starting there accept the value;
// 0.5 is exact in both precisions and falls in one bin. NaN fails both comparisons and lands in no
// bin.
bool bin(float value, double lower, double upper) {
    return value >= static_cast<float>(lower) && static_cast<double>(value) < upper;
}

// The feature table read row by row.
std::vector<int> features(const Position& pos, const Strings& strings, const std::vector<int>& map21,
                          const std::vector<int>& map10, int v) {
    // Recomputes liberties, distances and bins independently, but takes the escape size,
    // self-atari and ladder results from the position itself. For those the comparison checks how
    // the bits use the answers, not the answers.
    const int c = pos.to_move, o = !c, size = pos.board_size;
    const OwnershipStats* stats = OwnershipStats::get();
    const double N = stats->playouts.load(), B = stats->black_owned[v].load(),
                 O = stats->owner_won[v].load(), K = stats->black_wins.load();
    // With no playouts this is 0 / 0, a NaN, and all later comparisons on own are false. That is
    // why the ownership bits stay clear without any special case.
    const float ratio = static_cast<float>(B) / static_cast<float>(N);
    const float own = c == BLACK ? ratio : 1.0f - ratio;
    // Share of playouts the point's owner won, minus the share expected if owning the point and
    // winning were independent. The sum is done in double and rounded once at the end, which
    // matters for values that sit on a bin bound.
    float crit = static_cast<float>(O / N - ((B / N) * (K / N) + ((N - K) / N) * ((N - B) / N)));
    // Written as a negated test so that NaN becomes 0 as well as negative values; with crit <= 0 a
    // NaN would pass through and bit 10 would be missed.
    if (!(crit > 0)) crit = 0;
    const int d = pos.atari_escape_size(c, v);
    const auto [x, y] = pos.vertex_to_xy(v);
    const int nx[4] = {x, x + 1, x, x - 1};
    const int ny[4] = {y - 1, y, y + 1, y};
    // The -1 in l and h means no string of that colour is adjacent, which keeps it apart from a
    // real liberty count. e counts empty neighbours and s the stones of a captured string.
    int e = 0, l = -1, h = -1, s = 0;
    std::vector<int> here;  // string numbers next to v
    for (int i = 0; i < 4; i++) {
        if (nx[i] < 0 || ny[i] < 0 || nx[i] >= size || ny[i] >= size) continue;
        const int n = pos.xy_to_vertex(nx[i], ny[i]);
        const int colour = pos.squares[n];
        if (colour == EMPTY) {
            e++;
            continue;
        }
        const int libs = strings.liberties[strings.id[n]];
        if (colour == c) l = l < 0 ? libs : std::min(l, libs);
        if (colour == o) h = h < 0 ? libs : std::min(h, libs);
        // Takes the first enemy string in atari in the order below, right, above, left. Further
        // captured strings do not add to s.
        if (colour == o && libs <= 1 && s == 0) s = strings.stones[strings.id[n]];
        // A string touching the point on two sides is entered twice; the repeats are removed
        // before counting shared strings.
        here.push_back(strings.id[n]);
    }
    const int g = std::min({x, y, size - 1 - x, size - 1 - y});
    auto dist = [&](int m) {
        const auto [mx, my] = pos.vertex_to_xy(m);
        const int dx = std::abs(x - mx), dy = std::abs(y - my);
        // A diagonal step is 1 + 1 + 1 = 3 and a knight's move 1 + 2 + 2 = 5. Two different points
        // are at least 2 apart, which is where the distance bits begin.
        return dx + dy + std::max(dx, dy);
    };
    // Counts strings next to both v and the last move. The last move's own string counts only
    // through another of its stones beside it: in "two shared strings" e4 belongs to the black
    // string, which is found through d4.
    auto shared_with_last = [&] {
        const auto [lx, ly] = pos.vertex_to_xy(pos.last_move);
        const int mx[4] = {lx, lx + 1, lx, lx - 1};
        const int my[4] = {ly - 1, ly, ly + 1, ly};
        std::vector<int> there;
        for (int i = 0; i < 4; i++) {
            if (mx[i] < 0 || my[i] < 0 || mx[i] >= size || my[i] >= size) continue;
            const int n = pos.xy_to_vertex(mx[i], my[i]);
            if (pos.squares[n] <= WHITE) there.push_back(strings.id[n]);
        }
        int count = 0;
        std::sort(here.begin(), here.end());
        here.erase(std::unique(here.begin(), here.end()), here.end());
        std::sort(there.begin(), there.end());
        there.erase(std::unique(there.begin(), there.end()), there.end());
        // Adds 0 or 1 per string; both lists are free of repeats by now.
        for (int a : here) count += std::count(there.begin(), there.end(), a) > 0;
        return count;
    };
    // The liberty comparison needs a string of each colour, and it is dropped when both have more
    // than 6 liberties.
    const bool lh = l >= 0 && h >= 0 && !(l > 6 && h > 6);
    // Eleven bounds make ten bins. The outer ones lie just beyond 0 and 1 so that both extremes
    // fall inside a bin.
    const double own_bounds[11] = {-0.01, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.01};
    // Seven bounds make bits 11 to 16. A criticality of 0.51 or more, which arbitrary counts can
    // produce, sets none of them.
    const double crit_bounds[7] = {0.03, 0.07, 0.11, 0.15, 0.2, 0.25, 0.51};
    std::vector<bool> f(NUM_FEATURES, false);
    for (int i = 0; i < 10; i++) f[i] = bin(own, own_bounds[i], own_bounds[i + 1]);
    // Compared in double, so the single-precision 0.03 sets this bit and bit 11 together.
    f[10] = static_cast<double>(crit) < 0.03;
    for (int i = 0; i < 6; i++) f[11 + i] = bin(crit, crit_bounds[i], crit_bounds[i + 1]);
    f[17] = d == 1; f[18] = d == 2; f[19] = d == 3; f[20] = d > 3;
    for (int i = 0; i < 4; i++) f[21 + i] = d > 0 && e == i;
    // Both bounds belong to the outer classes: 6 of 10 sets bit 25 and 4 of 10 sets bit 27, while
    // bit 26 covers what lies strictly between.
    f[25] = d > 0 && own >= 0.6f; f[26] = d > 0 && own > 0.4f && own < 0.6f; f[27] = d > 0 && own <= 0.4f;
    // Liberties 2 to 6 take bits 28 to 32 and more than 6 takes bit 33; l = 5 gives bit 31. One
    // liberty, or no own string (-1), sets none.
    for (int i = 0; i < 5; i++) f[28 + i] = e == 2 && l == 2 + i;
    f[33] = e == 2 && l > 6;
    for (int i = 0; i < 5; i++) f[34 + i] = e == 3 && l == 2 + i;
    f[39] = e == 3 && l > 6;
    f[40] = own <= 0.4f && l >= 1 && l <= 6;
    f[41] = s == 1; f[42] = s == 2; f[43] = s == 3; f[44] = s > 3;
    f[45] = s > 0 && own >= 0.6f; f[46] = s > 0 && own > 0.4f && own < 0.6f; f[47] = s > 0 && own <= 0.4f;
    f[48] = pos.is_self_atari(c, v);
    // The ko test is for -1 alone, so a ko point of 0 counts as set.
    f[49] = h == 2 && pos.ko_point != -1; f[50] = h == 3 && pos.ko_point != -1;
    for (int i = 0; i < 5; i++) f[51 + i] = h == 2 + i;
    f[56] = h > 6;
    // Five exclusive outcomes of comparing l with h: l = 5 against h = 1 gives bit 61, and l = 1
    // against h = 5 gives bit 57.
    f[57] = lh && l + 1 < h; f[58] = lh && h == l + 1; f[59] = lh && h == l;
    f[60] = lh && l == h + 1; f[61] = lh && l > h + 1;
    f[62] = h >= 0 && own >= 0.6f; f[63] = h >= 0 && own > 0.4f && own < 0.6f; f[64] = h >= 0 && own <= 0.4f;
    // Bits 65 and 66 are left false, as they belong to the pass and this function describes board
    // points.
    for (int i = 0; i < 5; i++) f[67 + i] = g == i;
    f[72] = g > 4;
    f[73] = map21[v] != 0; f[74] = map10[v] != 0;
    // Distances 2 to 16 map to bits 75 to 89, with anything farther in bit 90.
    for (int bit = 75; bit <= 89; bit++) f[bit] = pos.last_move > 0 && dist(pos.last_move) == bit - 73;
    f[90] = pos.last_move > 0 && dist(pos.last_move) > 16;
    // Same scale, 16 bits higher. If the previous stone was just captured, v can be its very
    // point; the distance is then 0 and no bit is set.
    for (int bit = 91; bit <= 105; bit++) f[bit] = pos.previous_move > 0 && dist(pos.previous_move) == bit - 89;
    f[106] = pos.previous_move > 0 && dist(pos.previous_move) > 16;
    f[107] = d > 0 && e == 2 && pos.is_ladder_capture(c, v, 0);
    // The guard comes first because the lambda turns the last move into coordinates, which needs a
    // real board point.
    const int shared = pos.last_move > 0 ? shared_with_last() : 0;
    f[108] = shared == 1; f[109] = shared >= 2;
    std::vector<int> bits;
    for (int i = 0; i < NUM_FEATURES; i++) if (f[i]) bits.push_back(i);
    return bits;
}

}  // namespace reference

// Compares the complete bit list of each empty point, legal to play or not, with the reference.
// The sizes, ko points, ownership counts and maps vary so that rare combinations of bits come up
// as well.
TEST(MoveFeatures, MatchesPlainReferenceOnRandomPositions) {
#ifdef NORVU_SANITIZED
    const int rounds = 15;
#else
    const int rounds = 150;
#endif
    Rng rng(424242);
    OwnershipStats* stats = OwnershipStats::get();
    for (int round = 0; round < rounds; round++) {
        const int size = std::vector<int>{5, 7, 9, 13, 19}[round % 5];
        auto pos = random_position(rng, size, static_cast<int>(rng.randint(size * size * 3 / 4)));
        // Two rounds in four force the ko point to -1 or 0; the others keep what the random play
        // left.
        if (round % 4 == 1) pos.ko_point = -1;
        if (round % 4 == 2) pos.ko_point = 0;  // as in a set-up position: counts as a ko point
        // Ownership counts: none at all in some rounds, arbitrary ones in the others.
        stats->reset();
        // Every sixth round has no playouts, which exercises the NaN path; the others have 1 to
        // 300.
        const int playouts = round % 6 == 0 ? 0 : 1 + static_cast<int>(rng.randint(300));
        if (playouts > 0) {
            stats->playouts.store(playouts);
            // Drawn from 0 to playouts inclusive, so the ratios stay between 0 and 1. The counts
            // are drawn independently of each other, so the criticality can also come out
            // negative.
            stats->black_wins.store(static_cast<int>(rng.randint(playouts + 1)));
            for (int v = 0; v < pos.num_vertices; v++) {
                stats->black_owned[v].store(static_cast<int>(rng.randint(playouts + 1)));
                stats->owner_won[v].store(static_cast<int>(rng.randint(playouts + 1)));
            }
        }
        std::vector<int> map21(pos.num_vertices), map10(pos.num_vertices);
        for (int v = 0; v < pos.num_vertices; v++) {
            // Gives -1, 0 or 1, so both signs and zero are tried for bits 73 and 74.
            map21[v] = static_cast<int>(rng.randint(3)) - 1;
            map10[v] = static_cast<int>(rng.randint(3)) - 1;
        }
        // Computed once per position, since no stone is played while its empty points are
        // compared.
        const auto strings = reference::find_strings(pos);
        for (int i = 0; i < pos.empty_count; i++) {
            const int v = pos.empty_points[i];
            MoveFeatures features;
            compute_move_features(features, pos, map21, map10, v);
            ASSERT_EQ(set_bits(features), reference::features(pos, strings, map21, map10, v))
                << "vertex " << v << " to move " << pos.to_move << "\n"
                << fixture::board_to_text(pos);
        }
    }
    stats->reset();
}
