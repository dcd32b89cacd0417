#include "evaluation/move_features.h"

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstdlib>

#include "evaluation/ownership.h"
#include "evaluation/symmetry.h"

namespace {

// The twelve pattern points as (dx, dy) offsets from the candidate, dy = -1 for the row v - W,
// in key order: point k fills bits 23 - 2k and 22 - 2k.
constexpr int PATTERN_POINTS = 12;
constexpr int POINT_DX[PATTERN_POINTS] = {0, -1, 0, 1, -2, -1, 1, 2, -1, 0, 1, 0};
constexpr int POINT_DY[PATTERN_POINTS] = {-2, -1, -1, -1, 0, 0, 0, 0, 1, 1, 1, 2};

// For each of the eight symmetries of the square and each pattern point, the shift that puts the
// point's 2-bit value into the slot of its image.
struct SymmetryShifts {
    int shift[8][PATTERN_POINTS];
};

constexpr SymmetryShifts make_symmetry_shifts() {
    SymmetryShifts table{};
    for (int s = 0; s < 8; s++) {
        for (int p = 0; p < PATTERN_POINTS; p++) {
            const int x = POINT_DX[p];
            const int y = POINT_DY[p];
            const Offset image = symmetry_offset(s, x, y);
            int slot = 0;
            for (int q = 0; q < PATTERN_POINTS; q++) {
                if (POINT_DX[q] == image.x && POINT_DY[q] == image.y) slot = q;
            }
            table.shift[s][p] = 22 - 2 * slot;
        }
    }
    return table;
}

constexpr SymmetryShifts SYMMETRY = make_symmetry_shifts();

// Feature bits by family.
constexpr int BIT_OWN = 0;              // 0-9: ownership bins
constexpr int BIT_CRIT_LOW = 10;        // criticality below 0.03 (always for a pass)
constexpr int BIT_CRIT = 11;            // 11-16: criticality bins
constexpr int BIT_ESCAPE_SIZE = 17;     // 17-20: d = 1, 2, 3, > 3
constexpr int BIT_ESCAPE_EMPTY = 21;    // 21-24: d > 0 and e = 0..3
constexpr int BIT_ESCAPE_OWN = 25;      // 25-27: d > 0 by own
constexpr int BIT_LIBS_E2 = 28;         // 28-33: e = 2 and l = 2..6, > 6
constexpr int BIT_LIBS_E3 = 34;         // 34-39: e = 3 and l = 2..6, > 6
constexpr int BIT_WEAK_OWN = 40;        // own <= 0.4 and 1 <= l <= 6
constexpr int BIT_CAPTURE_SIZE = 41;    // 41-44: s = 1, 2, 3, > 3
constexpr int BIT_CAPTURE_OWN = 45;     // 45-47: s > 0 by own
constexpr int BIT_SELF_ATARI = 48;
constexpr int BIT_KO_H2 = 49;
constexpr int BIT_KO_H3 = 50;
constexpr int BIT_ENEMY_LIBS = 51;      // 51-56: h = 2..6, > 6
constexpr int BIT_LIB_RACE = 57;        // 57-61: l against h
constexpr int BIT_ENEMY_OWN = 62;       // 62-64: h exists, by own
constexpr int BIT_PASS_FIRST = 65;
constexpr int BIT_PASS_SECOND = 66;
constexpr int BIT_EDGE = 67;            // 67-72: edge distance 0..4, > 4
constexpr int BIT_MAP21 = 73;
constexpr int BIT_MAP10 = 74;
constexpr int BIT_LAST_DIST = 75;       // 75-90: distance to the last move 2..16, > 16
constexpr int BIT_PREVIOUS_DIST = 91;   // 91-106: distance to the move before, 2..16, > 16
constexpr int BIT_LADDER = 107;
constexpr int BIT_SHARED_ONE = 108;
constexpr int BIT_SHARED_MANY = 109;

// Bins [lower, upper): the value is compared with the lower bound as a single-precision
// constant and, widened to double, with the upper bound as a double-precision constant.
bool in_bin(float value, double lower, double upper) {
    return value >= static_cast<float>(lower) && static_cast<double>(value) < upper;
}

constexpr double OWN_BOUNDS[11] = {-0.01, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.01};
constexpr double CRIT_LOW_BOUND = 0.03;
constexpr double CRIT_BOUNDS[7] = {0.03, 0.07, 0.11, 0.15, 0.2, 0.25, 0.51};

int load_count(const std::atomic<int>& counter) {
    return counter.load(std::memory_order_relaxed);
}

// dx + dy + max(dx, dy): 2 for orthogonal neighbours, 3 for diagonal ones.
int move_distance(const Board& board, int a, int b) {
    const auto pa = board.vertex_to_xy(a);
    const auto pb = board.vertex_to_xy(b);
    const int dx = std::abs(pa.first - pb.first);
    const int dy = std::abs(pa.second - pb.second);
    return dx + dy + std::max(dx, dy);
}

void set_distance_bits(MoveFeatures& out, int first_bit, int distance) {
    if (distance > 16) {
        out.bits.set(first_bit + 15);
    } else if (distance >= 2) {
        out.bits.set(first_bit + distance - 2);
    }
}

// The distinct string ids of the stones next to vertex, in dirs order; returns their number.
int neighbour_string_ids(const Board& board, int vertex, int ids[4]) {
    int count = 0;
    for (int i = 0; i < 4; i++) {
        const int n = vertex + board.dirs[i];
        if (board.squares[n] > WHITE) continue;
        const int id = board.string_id[n];
        bool seen = false;
        for (int j = 0; j < count; j++) seen |= ids[j] == id;
        if (!seen) ids[count++] = id;
    }
    return count;
}

// The own-ratio tests shared by several families (single-precision constants 0.6 and 0.4); a
// ratio that is not a number passes none of them.
void set_own_split(MoveFeatures& out, int first_bit, float own) {
    if (own >= 0.6f) out.bits.set(first_bit);
    if (own > 0.4f && own < 0.6f) out.bits.set(first_bit + 1);
    if (own <= 0.4f) out.bits.set(first_bit + 2);
}

}  // namespace

int canonical_pattern_key(const Board& board, int vertex) {
    const int w = board.board_size + 2;
    const std::uint8_t* sq = board.squares;
    unsigned value[PATTERN_POINTS];
    value[1] = sq[vertex - w - 1];
    value[2] = sq[vertex - w];
    value[3] = sq[vertex - w + 1];
    value[5] = sq[vertex - 1];
    value[6] = sq[vertex + 1];
    value[8] = sq[vertex + w - 1];
    value[9] = sq[vertex + w];
    value[10] = sq[vertex + w + 1];
    // A two-away point beyond an off-board middle point is off the board too (and may lie
    // outside the vertex grid), so it is not read.
    value[0] = value[2] == OFF_BOARD ? unsigned{OFF_BOARD} : sq[vertex - 2 * w];
    value[4] = value[5] == OFF_BOARD ? unsigned{OFF_BOARD} : sq[vertex - 2];
    value[7] = value[6] == OFF_BOARD ? unsigned{OFF_BOARD} : sq[vertex + 2];
    value[11] = value[9] == OFF_BOARD ? unsigned{OFF_BOARD} : sq[vertex + 2 * w];
    if (board.to_move == WHITE) {
        for (unsigned& v : value) v ^= v < 2 ? 1u : 0u;
    }
    unsigned best = 0xffffffffu;
    for (int s = 0; s < 8; s++) {
        unsigned code = 0;
        for (int p = 0; p < PATTERN_POINTS; p++) code |= value[p] << SYMMETRY.shift[s][p];
        best = std::min(best, code);
    }
    return static_cast<int>(best);
}

std::vector<int> adjacent_string_ids(const Board& board, int vertex) {
    int ids[4];
    const int count = neighbour_string_ids(board, vertex, ids);
    return std::vector<int>(ids, ids + count);
}

void compute_move_features(MoveFeatures& out, const Position& position,
                           const std::vector<int>& map21, const std::vector<int>& map10,
                           int vertex) {
    out.bits.reset();
    if (vertex == PASS) {
        // own = -1 and crit = 0: only the low-criticality bit and the pass count remain.
        out.bits.set(BIT_CRIT_LOW);
        if (position.passes == 0) out.bits.set(BIT_PASS_FIRST);
        if (position.passes == 1) out.bits.set(BIT_PASS_SECOND);
        out.pattern_key = PASS_PATTERN_KEY;
        return;
    }
    assert(position.is_on_board(vertex) && position.squares[vertex] == EMPTY);
    assert(static_cast<int>(map21.size()) > vertex && static_cast<int>(map10.size()) > vertex);

    const Board& board = position;
    const int c = board.to_move;

    // Ownership ratio and criticality from the playout statistics (read without the lock; the
    // counters may move between the loads).
    const OwnershipStats* stats = OwnershipStats::get();
    const int n_count = load_count(stats->playouts);
    const int b_count = load_count(stats->black_owned[vertex]);
    const int o_count = load_count(stats->owner_won[vertex]);
    const int k_count = load_count(stats->black_wins);
    const float ratio = static_cast<float>(b_count) / static_cast<float>(n_count);
    const float own = c == BLACK ? ratio : 1.0f - ratio;
    float crit = 0.0f;
    {
        const double n = n_count, b = b_count, won = o_count, k = k_count;
        const double value = won / n - ((b / n) * (k / n) + ((n - k) / n) * ((n - b) / n));
        crit = static_cast<float>(value);
        if (!(crit > 0.0f)) crit = 0.0f;
    }

    // Local tactics.
    const int d = board.atari_escape_size(c, vertex);
    const int e = board.empty_neighbour_count(vertex);
    // l and h are 0 when no neighbour is a stone of that side (a neighbouring string always
    // has the liberty at vertex, so a real count is at least 1).
    int l = 0;
    int h = 0;
    int s = 0;
    for (int i = 0; i < 4; i++) {
        const int n = vertex + board.dirs[i];
        const int colour = board.squares[n];
        if (colour > WHITE) continue;
        const int id = board.string_id[n];
        const int libs = board.liberties[id];
        if (colour == c) {
            if (l == 0 || libs < l) l = libs;
        } else {
            if (h == 0 || libs < h) h = libs;
            if (s == 0 && libs <= 1) s = board.string_stones[id];
        }
    }
    const bool l_exists = l > 0;
    const bool h_exists = h > 0;
    const auto xy = board.vertex_to_xy(vertex);
    const int size = board.board_size;
    const int g = std::min(std::min(xy.first, xy.second),
                           std::min(size - 1 - xy.first, size - 1 - xy.second));

    for (int i = 0; i < 10; i++) {
        if (in_bin(own, OWN_BOUNDS[i], OWN_BOUNDS[i + 1])) out.bits.set(BIT_OWN + i);
    }
    if (static_cast<double>(crit) < CRIT_LOW_BOUND) out.bits.set(BIT_CRIT_LOW);
    for (int i = 0; i < 6; i++) {
        if (in_bin(crit, CRIT_BOUNDS[i], CRIT_BOUNDS[i + 1])) out.bits.set(BIT_CRIT + i);
    }
    if (d > 0) {
        out.bits.set(BIT_ESCAPE_SIZE + std::min(d, 4) - 1);
        if (e <= 3) out.bits.set(BIT_ESCAPE_EMPTY + e);
        set_own_split(out, BIT_ESCAPE_OWN, own);
    }
    if (l >= 2 && (e == 2 || e == 3)) {
        out.bits.set((e == 2 ? BIT_LIBS_E2 : BIT_LIBS_E3) + std::min(l, 7) - 2);
    }
    if (own <= 0.4f && l >= 1 && l <= 6) out.bits.set(BIT_WEAK_OWN);
    if (s > 0) {
        out.bits.set(BIT_CAPTURE_SIZE + std::min(s, 4) - 1);
        set_own_split(out, BIT_CAPTURE_OWN, own);
    }
    if (board.is_self_atari(c, vertex)) out.bits.set(BIT_SELF_ATARI);
    // A position where no stone has been played keeps ko point 0, which counts as set.
    if (position.ko_point != -1) {
        if (h == 2) out.bits.set(BIT_KO_H2);
        if (h == 3) out.bits.set(BIT_KO_H3);
    }
    if (h >= 2) out.bits.set(BIT_ENEMY_LIBS + std::min(h, 7) - 2);
    if (l_exists && h_exists && !(l > 6 && h > 6)) {
        if (l + 1 < h) out.bits.set(BIT_LIB_RACE);
        else if (h == l + 1) out.bits.set(BIT_LIB_RACE + 1);
        else if (h == l) out.bits.set(BIT_LIB_RACE + 2);
        else if (l == h + 1) out.bits.set(BIT_LIB_RACE + 3);
        else out.bits.set(BIT_LIB_RACE + 4);
    }
    if (h_exists) set_own_split(out, BIT_ENEMY_OWN, own);
    out.bits.set(BIT_EDGE + std::min(g, 5));
    if (map21[vertex] != 0) out.bits.set(BIT_MAP21);
    if (map10[vertex] != 0) out.bits.set(BIT_MAP10);
    const int last = position.last_move;
    const int previous = position.previous_move;
    if (last > 0) set_distance_bits(out, BIT_LAST_DIST, move_distance(board, vertex, last));
    if (previous > 0) {
        set_distance_bits(out, BIT_PREVIOUS_DIST, move_distance(board, vertex, previous));
    }
    if (d > 0 && e == 2 && board.is_ladder_capture(c, vertex, 0)) out.bits.set(BIT_LADDER);
    if (last > 0) {
        int last_ids[4];
        int here_ids[4];
        const int last_count = neighbour_string_ids(board, last, last_ids);
        const int here_count = neighbour_string_ids(board, vertex, here_ids);
        int shared = 0;
        for (int i = 0; i < here_count; i++) {
            for (int j = 0; j < last_count; j++) shared += here_ids[i] == last_ids[j];
        }
        if (shared == 1) out.bits.set(BIT_SHARED_ONE);
        if (shared >= 2) out.bits.set(BIT_SHARED_MANY);
    }

    out.pattern_key = canonical_pattern_key(board, vertex);
}
