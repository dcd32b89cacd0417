// The playout move policy: play_policy_move with its two stages, is_playout_candidate and
// pattern3x3_code.  This is the innermost routine of the program (one call per playout move):
// it settles most tests from the packed neighbour counts, reads a pattern weight with one
// table load, and allocates only when the carried list first outgrows its storage.

#include "evaluation/playout_policy.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "evaluation/matcher.h"
#include "rules/random.h"

namespace {

// Stage 1 holds at most 23 candidates in any position that play can reach: the last move's
// stone keeps a liberty, so at most three of its neighbours are the mover's stones (one escape
// and four counter-captures each), at most five of the eight surrounding points are empty, and
// the carried list holds one point per such neighbour.  The lists still stop at their size for
// any other input.  Every weight is at most 65535 x 4 x 14 x 20, so a full list of cumulative
// weights fits an int.
static_assert(static_cast<long long>(PolicyScratch::LIST_SIZE) * 65535 * 4 * 14 *
                      DISTANT_CANDIDATE_MULTIPLIER <= INT_MAX,
              "cumulative policy weights must fit an int");
// Stage 2 takes one sample per 64 empty points.
static_assert(MAX_BOARD_SIZE * MAX_BOARD_SIZE / 64 <= PolicyScratch::LIST_SIZE,
              "every random sample needs a slot");

// The pair whose cumulative weight first exceeds r = (sum x d) >> 32; r < sum, so one does.
inline int pick(const std::pair<int, int>* pairs, int count, std::uint32_t sum, std::uint32_t d) {
    const std::uint32_t r = static_cast<std::uint32_t>((static_cast<std::uint64_t>(sum) * d) >> 32);
    for (int i = 0; i < count - 1; i++) {
        if (static_cast<std::uint32_t>(pairs[i].second) > r) return pairs[i].first;
    }
    return pairs[count - 1].first;
}

// The multipliers of a stage-1 candidate depend on the least liberty count among its own and
// among its opponent neighbours.  Each neighbour gives a class bit from its colour seen by the
// mover (0 own, 1 opponent, 2 and 3 empty or border) and its liberties capped at 3: bit 0 or 1
// for an own string with 0 or 1 liberty, bit 2, 3 or 4 for an opponent string with 0, 1 or 2.
// The OR of the four neighbours' bits gives both least counts as far as the multipliers tell
// them apart.  Bits 5 and 6 mark own strings with 2 and with 3 or more liberties, for the
// self-atari test (see self_atari_by_classes).
constexpr std::uint8_t NEIGHBOUR_CLASS[16] = {1, 2, 32, 64, 4, 8, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr unsigned MULTIPLIER_CLASSES = 31;
constexpr unsigned OWN_TWO_LIBERTIES = 32;
// An opponent string in atari (captured by the move) or an own string with three or more
// liberties: the move is no self-atari.
constexpr unsigned NO_SELF_ATARI = 4 | 8 | 64;
static_assert(OWN_LIBERTY_MULTIPLIER[2] == OWN_LIBERTY_MULTIPLIER[3] &&
                  OWN_LIBERTY_MULTIPLIER[3] == OWN_LIBERTY_MULTIPLIER[4] &&
                  OWN_LIBERTY_MULTIPLIER[4] == OWN_LIBERTY_MULTIPLIER[5] &&
                  OWN_LIBERTY_MULTIPLIER[5] == OWN_LIBERTY_MULTIPLIER[6] &&
                  OWN_LIBERTY_MULTIPLIER[6] == OWN_LIBERTY_MULTIPLIER[7] &&
                  OWN_LIBERTY_MULTIPLIER[7] == OWN_LIBERTY_MULTIPLIER[8],
              "own strings with two or more liberties must weigh alike");
static_assert(OPPONENT_LIBERTY_MULTIPLIER[3] == OPPONENT_LIBERTY_MULTIPLIER[4] &&
                  OPPONENT_LIBERTY_MULTIPLIER[4] == OPPONENT_LIBERTY_MULTIPLIER[5] &&
                  OPPONENT_LIBERTY_MULTIPLIER[5] == OPPONENT_LIBERTY_MULTIPLIER[6] &&
                  OPPONENT_LIBERTY_MULTIPLIER[6] == OPPONENT_LIBERTY_MULTIPLIER[7] &&
                  OPPONENT_LIBERTY_MULTIPLIER[7] == OPPONENT_LIBERTY_MULTIPLIER[8],
              "opponent strings with three or more liberties must weigh alike");

// Both multipliers by the OR of the class bits.
struct LibertyFactors {
    std::uint32_t of[32];
};
constexpr LibertyFactors make_liberty_factors() {
    LibertyFactors f{};
    for (int bits = 0; bits < 32; bits++) {
        const int own = bits & 1 ? 0 : bits & 2 ? 1 : 8;
        const int opponent = bits & 4 ? 0 : bits & 8 ? 1 : bits & 16 ? 2 : 8;
        f.of[bits] = static_cast<std::uint32_t>(OWN_LIBERTY_MULTIPLIER[own] * OPPONENT_LIBERTY_MULTIPLIER[opponent]);
    }
    return f;
}
constexpr LibertyFactors LIBERTY_FACTORS = make_liberty_factors();

// What an orthogonal neighbour adds to a point's 3x3 code and classes, by its direction k (dirs
// order: -W, +1, +W, -1) and by its colour s and its string's liberties capped at 3 (index
// 4s + l): its colour and atari flag in bits 0-19, its class bits for Black to move in bits
// 32-38 and for White to move in bits 40-46.  Empty and border neighbours carry the NO_STRING
// id, whose liberty count is large, so they never set a flag.
struct NeighbourTerms {
    std::uint64_t of[4][16];
};
constexpr NeighbourTerms make_neighbour_terms() {
    constexpr int COLOUR_SHIFT[4] = {12, 6, 2, 8};
    constexpr int FLAG_SHIFT[4] = {19, 17, 16, 18};
    NeighbourTerms t{};
    for (int k = 0; k < 4; k++) {
        for (int s = 0; s < 4; s++) {
            for (int l = 0; l < 4; l++) {
                t.of[k][4 * s + l] = static_cast<std::uint64_t>((s << COLOUR_SHIFT[k]) | ((l == 1) << FLAG_SHIFT[k])) |
                                     static_cast<std::uint64_t>(NEIGHBOUR_CLASS[((s ^ BLACK) << 2) | l]) << 32 |
                                     static_cast<std::uint64_t>(NEIGHBOUR_CLASS[((s ^ WHITE) << 2) | l]) << 40;
            }
        }
    }
    return t;
}
constexpr NeighbourTerms NEIGHBOUR_TERMS = make_neighbour_terms();

// The 3x3 code of v, and in classes the OR of its four neighbours' class bits for colour.
inline int pattern_code_and_classes(const Board& b, int v, int colour, unsigned& classes) {
    const int w = b.board_size + 2;
    const std::uint8_t* sq = b.squares;
    std::uint64_t terms = static_cast<std::uint64_t>((sq[v - w - 1] << 14) | (sq[v - w + 1] << 10) |
                                                     (sq[v + w - 1] << 4) | sq[v + w + 1]);
    const int n[4] = {v - w, v + 1, v + w, v - 1};
    for (int k = 0; k < 4; k++) {
        const int libs = b.liberties[b.string_id[n[k]]];
        terms |= NEIGHBOUR_TERMS.of[k][(sq[n[k]] << 2) | (libs < 3 ? libs : 3)];
    }
    classes = static_cast<unsigned>(terms >> (32 + 8 * colour)) & 0x7f;
    return static_cast<int>(terms & 0xfffff);
}

// Board::is_self_atari with its first test (two or more empty neighbours: no) done inline, since
// it settles most points.
inline bool self_atari(const Board& b, int colour, int v) {
    return b.empty_neighbour_count(v) < 2 && b.is_self_atari(colour, v);
}

}  // namespace

int pattern3x3_code(const Board& board, int v) {
    unsigned classes;
    return pattern_code_and_classes(board, v, BLACK, classes);
}

bool is_playout_candidate(const Position& pos, int colour, int v) {
    if (v == pos.ko_point) return false;
    if (pos.is_true_eye(colour, v)) return false;
    const int other = !colour;
    if (surrounded_by(pos.neighbour_counts[v], other)) {
        // Surrounded by enemy stones and border: suicide unless an enemy string is in atari.
        const int w = pos.board_size + 2;
        for (int n : {v - 1, v + 1, v + w, v - w}) {
            if (pos.squares[n] == other && pos.liberties[pos.string_id[n]] < 2) return true;
        }
        return false;
    }
    return true;
}

namespace {

// Stage 1, first part: carried points that now capture, then escapes and counter-captures for
// the mover's strings in atari next to the last move, into scratch.candidates.  Clears
// scratch.carried and refills it with the liberties of strings that found no escape.
int collect_replies(const Position& pos, PolicyScratch& scratch, int colour) {
    const int other = !colour;
    const int last = pos.last_move;
    int count = 0;
    auto add = [&](int p) {
        if (count < PolicyScratch::LIST_SIZE) scratch.candidates[count++] = p;
    };

    // Carried points: liberties of the other colour's strings that found no escape last time.
    for (int p : scratch.carried) {
        // The list may outlive a game (a caller plays several with one scratch); a point of an
        // earlier, larger board is skipped.
        if (p >= pos.num_vertices || pos.squares[p] != EMPTY) continue;
        for (int d : pos.dirs) {
            const int n = p + d;
            if (pos.squares[n] == other && pos.liberties[pos.string_id[n]] <= 1) {
                add(p);
                break;
            }
        }
    }
    scratch.carried.clear();

    // The neighbours of the last move that are the mover's stones in atari, bit k for direction
    // k, found without a branch per neighbour.
    unsigned in_atari = 0;
    for (int k = 0; k < 4; k++) {
        const int n = last + pos.dirs[k];
        in_atari |= static_cast<unsigned>((pos.squares[n] == colour) & (pos.liberties[pos.string_id[n]] <= 1)) << k;
    }
    for (; in_atari != 0; in_atari &= in_atari - 1) {
        const int n = last + pos.dirs[__builtin_ctz(in_atari)];
        bool appended = false;
        const int lib = pos.find_liberty(n);
        if (lib != 0 && !self_atari(pos, colour, lib)) {
            add(lib);
            appended = true;
        }
        int taken[4];
        int taken_count = 0;
        int s = n;
        do {
            for (int d2 : pos.dirs) {
                const int t = s + d2;
                if (pos.squares[t] != other) continue;
                const int id = pos.string_id[t];
                if (pos.liberties[id] > 1 || taken_count >= 4) continue;
                bool seen = false;
                for (int k = 0; k < taken_count; k++) seen |= taken[k] == id;
                if (seen) continue;
                taken[taken_count++] = id;
                const int capture = pos.find_liberty(t);
                if (capture != 0) {
                    add(capture);
                    appended = true;
                }
            }
            s = pos.next_stone[s];
        } while (s != n);
        // Nothing to do for this string now: the other colour may capture it next move.
        if (!appended && lib != 0) scratch.carried.push_back(lib);
    }
    return count;
}

// Bit k set for the empty points among the eight around v (Board::all_dirs order).
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// Four consecutive squares from `first` in one load, the first in the low byte.
inline std::uint32_t four_squares(const Position& pos, int first) {
    std::uint32_t x;
    std::memcpy(&x, pos.squares + first, sizeof x);
    return x;
}

// Bit 0 of each byte set where the square is EMPTY (2: bit 1 set, bit 0 clear).
inline std::uint32_t empty_bytes(std::uint32_t x) { return (x >> 1) & ~x & 0x01010101u; }

inline unsigned empty_around(const Position& pos, int v) {
    static_assert(EMPTY == 2 && BLACK == 0 && WHITE == 1 && OFF_BOARD == 3, "EMPTY alone has bit 1 set and bit 0 clear");
    const int w = pos.board_size + 2;
    // Each load stays inside the squares: v - W + 2 and v + 2 are at most v + W + 1.
    const std::uint32_t top = empty_bytes(four_squares(pos, v - w - 1));         // v-W-1, v-W, v-W+1
    const std::uint32_t middle = empty_bytes(four_squares(pos, v - 1)) & 0x10001u;  // v-1, v+1
    const std::uint32_t bottom = empty_bytes(four_squares(pos, v + w - 2)) >> 8;  // v+W-1, v+W, v+W+1
    return ((top | top >> 7 | top >> 14) & 7) | ((middle | middle >> 15) & 3) << 3 |
           ((bottom | bottom >> 7 | bottom >> 14) & 7) << 5;
}
#else
inline unsigned empty_around(const Position& pos, int v) {
    unsigned empty = 0;
    for (int k = 0; k < 8; k++) empty |= static_cast<unsigned>(pos.squares[v + pos.all_dirs[k]] == EMPTY) << k;
    return empty;
}
#endif

// A stage-1 candidate's 3x3 code and its multipliers: liberties, and the factor for a point that
// is not one of the eight around the last move.
struct Weighing {
    int code;
    unsigned classes;
    std::uint32_t factor;
};

// Board::is_self_atari for a point with fewer than two empty neighbours, from its neighbours'
// classes: 0 no, 1 yes, -1 not settled (an own string with two liberties joins, whose other
// liberty decides).
inline int self_atari_by_classes(unsigned classes) {
    if (classes & NO_SELF_ATARI) return 0;
    return classes & OWN_TWO_LIBERTIES ? -1 : 1;
}

// For one of the eight points around the last move.
inline Weighing weigh_near_candidate(const Position& pos, int colour, int p) {
    unsigned classes = 0;
    const int code = pattern_code_and_classes(pos, p, colour, classes);
    return {code, classes, LIBERTY_FACTORS.of[classes & MULTIPLIER_CLASSES]};
}

// For any candidate.
inline Weighing weigh_candidate(const Position& pos, int colour, int p, int last, int w) {
    Weighing m = weigh_near_candidate(pos, colour, p);
    // One of the eight points around the last move: an offset of 1, W - 1, W or W + 1.
    const int offset = std::abs(p - last);
    const unsigned near = (offset == 1) | (static_cast<unsigned>(offset - (w - 1)) <= 2u);
    m.factor *= DISTANT_CANDIDATE_MULTIPLIER - near * (DISTANT_CANDIDATE_MULTIPLIER - 1);
    return m;
}

// Appends (vertex, cumulative weight) pairs for the weights above 255, in order, without a
// branch per weight.  Returns the new number of pairs.
inline int append_pairs(PolicyScratch& scratch, int pairs, std::uint32_t& sum, const int* vertex,
                        const std::uint32_t* weight, int count) {
    for (int i = 0; i < count; i++) {
        const std::uint32_t kept = 0u - static_cast<std::uint32_t>(weight[i] > 255);  // all ones or 0
        sum += weight[i] & kept;
        scratch.weights[pairs] = {vertex[i], static_cast<int>(sum)};
        pairs += static_cast<int>(kept & 1);
    }
    return pairs;
}

// Stage 1 as play_policy_move runs it: the pairs of weigh_urgent_candidates on the list of
// collect_urgent_candidates, and the same -1, with less work on the eight points around the
// last move.  Their self-atari test only decides whether a point is a candidate, which matters
// when its weight is kept, or, when no pair at all is kept, for whether any candidate besides
// the ko point exists (the pick's draw is taken then).  So the test runs first for the points
// whose weight is kept, and for the others only when that question is still open at the end.
int urgent_pairs(const Position& pos, PolicyScratch& scratch, int colour, const std::uint16_t* table) {
    int count = collect_replies(pos, scratch, colour);
    const int last = pos.last_move;
    const int ko = pos.ko_point;
    const int w = pos.board_size + 2;
    if (count + 8 > PolicyScratch::LIST_SIZE) {
        // The list may fill up, and which points still fit depends on every test.
        count = playout_policy::collect_urgent_candidates_around(pos, scratch, colour, count);
        return playout_policy::weigh_urgent_candidates(pos, scratch, colour, count, table);
    }
    int vertex[PolicyScratch::LIST_SIZE];
    std::uint32_t weight[PolicyScratch::LIST_SIZE];
    int weighed = 0;
    for (int i = 0; i < count; i++) {
        const int p = scratch.candidates[i];
        const Weighing m = weigh_candidate(pos, colour, p, last, w);
        vertex[weighed] = p;
        weight[weighed] = table[m.code] * m.factor;
        weighed += p != ko;
    }
    std::uint32_t sum = 0;
    int pairs = append_pairs(scratch, 0, sum, vertex, weight, weighed);
    bool candidate = weighed > 0;

    // The eight points around the last move (the ko point is never weighed).
    unsigned around = empty_around(pos, last);
    unsigned open = 0;  // bit i: point i below has an open self-atari test and a dropped weight
    int n = 0;
    for (; around != 0; around &= around - 1) {
        const int p = last + pos.all_dirs[__builtin_ctz(around)];
        if (p == ko) continue;
        const Weighing m = weigh_near_candidate(pos, colour, p);
        const std::uint32_t wt = table[m.code] * m.factor;
        if (!two_or_more_empty_neighbours(pos.neighbour_counts[p])) {
            const int verdict = self_atari_by_classes(m.classes);
            if (verdict == 1) continue;
            if (verdict == 0) {
                candidate = true;
            } else if (wt > 255) {
                if (pos.is_self_atari(colour, p)) continue;
                candidate = true;
            } else {
                open |= 1u << n;
            }
        } else {
            candidate = true;
        }
        vertex[n] = p;
        weight[n++] = wt;
    }
    pairs = append_pairs(scratch, pairs, sum, vertex, weight, n);
    if (pairs == 0 && !candidate) {
        for (; open != 0; open &= open - 1) {
            if (!pos.is_self_atari(colour, vertex[__builtin_ctz(open)])) {
                candidate = true;
                break;
            }
        }
    }
    return candidate ? pairs : -1;
}

}  // namespace

namespace playout_policy {

bool has_urgent_stage(const Position& position, int colour) {
    const int last = position.last_move;
    return last > 0 && last < position.num_vertices && position.squares[last] == !colour;
}

int collect_urgent_candidates_around(const Position& pos, PolicyScratch& scratch, int colour, int count) {
    const int last = pos.last_move;
    if (count + 8 <= PolicyScratch::LIST_SIZE) {
        // Room for all eight: bit k of `empty` for the empty ones, of `doubtful` for those among
        // them with fewer than two empty neighbours, the only ones that need the full self-atari
        // test; then each point is written and kept by its bit.
        unsigned empty = empty_around(pos, last);
        unsigned doubtful = 0;
        for (int k = 0; k < 8; k++) {
            const std::uint16_t counts = pos.neighbour_counts[last + pos.all_dirs[k]];
            doubtful |= static_cast<unsigned>(!two_or_more_empty_neighbours(counts)) << k;
        }
        for (doubtful &= empty; doubtful != 0; doubtful &= doubtful - 1) {
            const int k = __builtin_ctz(doubtful);
            if (pos.is_self_atari(colour, last + pos.all_dirs[k])) empty &= ~(1u << k);
        }
        for (int k = 0; k < 8; k++) {
            scratch.candidates[count] = last + pos.all_dirs[k];
            count += (empty >> k) & 1;
        }
        return count;
    }
    for (int d : pos.all_dirs) {
        const int p = last + d;
        if (pos.squares[p] == EMPTY && !self_atari(pos, colour, p) && count < PolicyScratch::LIST_SIZE) {
            scratch.candidates[count++] = p;
        }
    }
    return count;
}

int collect_urgent_candidates(const Position& pos, PolicyScratch& scratch, int colour) {
    return collect_urgent_candidates_around(pos, scratch, colour, collect_replies(pos, scratch, colour));
}

int weigh_urgent_candidates(const Position& pos, PolicyScratch& scratch, int colour, int count,
                            const std::uint16_t* table) {
    const int last = pos.last_move;
    const int ko = pos.ko_point;
    const int w = pos.board_size + 2;
    // Two passes: codes and multipliers first, then the table reads, so that the reads (the
    // tables are far larger than the core's cache) are all in flight together.
    int vertex[PolicyScratch::LIST_SIZE];
    int code[PolicyScratch::LIST_SIZE];
    std::uint32_t factor[PolicyScratch::LIST_SIZE];
    int weighed = 0;
    for (int i = 0; i < count; i++) {
        const int p = scratch.candidates[i];
        const Weighing m = weigh_candidate(pos, colour, p, last, w);
        code[weighed] = m.code;
        factor[weighed] = m.factor;
        vertex[weighed] = p;
        weighed += p != ko;
    }
    if (weighed == 0) return -1;
    std::uint32_t weight[PolicyScratch::LIST_SIZE];
    for (int i = 0; i < weighed; i++) weight[i] = table[code[i]] * factor[i];
    std::uint32_t sum = 0;
    return append_pairs(scratch, 0, sum, vertex, weight, weighed);
}

}  // namespace playout_policy

int play_policy_move(Position& pos, PolicyScratch& scratch, int colour) {
    pos.to_move = colour;
    const std::uint16_t* table = Matcher::get()->weights[colour].get();
    Rng& rng = Rng::get_global();

    if (playout_policy::has_urgent_stage(pos, colour)) {
        const int pairs = urgent_pairs(pos, scratch, colour, table);
        if (pairs >= 0) {
            const std::uint32_t d = rng.random();  // drawn even when every weight was dropped
            if (pairs > 0) {
                const auto sum = static_cast<std::uint32_t>(scratch.weights[pairs - 1].second);
                return pos.play_move_fast(pick(scratch.weights, pairs, sum, d));
            }
        }
    }

    // Stage 2: random empty points, scanned from a random start for the first candidate.
    const int empties = pos.empty_count;
    if (empties == 0) return pos.play_move_fast(PASS);
    const int samples = empties / 64 > 0 ? empties / 64 : 1;
    std::uint32_t sum = 0;
    for (int k = 0; k < samples; k++) {
        const std::uint32_t d1 = rng.random();
        const std::uint32_t d2 = rng.random();
        const int start = static_cast<int>(((static_cast<std::uint32_t>(empties) & 0xffff) * (d1 >> 16)) >> 16);
        int v = 0;
        if ((d2 >> 31) == 0) {
            for (int i = start; i < empties && v == 0; i++) {
                if (is_playout_candidate(pos, colour, pos.empty_points[i])) v = pos.empty_points[i];
            }
            for (int i = 0; i < start && v == 0; i++) {
                if (is_playout_candidate(pos, colour, pos.empty_points[i])) v = pos.empty_points[i];
            }
        } else {
            for (int i = start; i >= 0 && v == 0; i--) {
                if (is_playout_candidate(pos, colour, pos.empty_points[i])) v = pos.empty_points[i];
            }
            for (int i = empties - 1; i > start && v == 0; i--) {
                if (is_playout_candidate(pos, colour, pos.empty_points[i])) v = pos.empty_points[i];
            }
        }
        // The board does not change between samples, so only the first can find nothing.
        if (v == 0) return pos.play_move_fast(PASS);
        unsigned classes;
        std::uint32_t w = table[pattern_code_and_classes(pos, v, colour, classes)];
        if (!two_or_more_empty_neighbours(pos.neighbour_counts[v])) {
            const int verdict = self_atari_by_classes(classes);
            if (verdict == 1 || (verdict < 0 && pos.is_self_atari(colour, v))) w >>= 6;
        }
        if (w == 0) w = 1;
        sum += w;
        scratch.weights[k] = {v, static_cast<int>(sum)};
    }
    return pos.play_move_fast(pick(scratch.weights, samples, sum, rng.random()));
}
