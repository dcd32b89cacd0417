// The playout move policy: Position::play_policy_move with its two stages,
// Position::is_playout_candidate and Board::pattern3x3_code.  This is the innermost routine of
// the program (one call per playout move): it allocates nothing, settles most tests from the
// packed neighbour counts, and reads a pattern weight with one table load.

#include "evaluation/playout_policy.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "evaluation/matcher.h"
#include "rules/random.h"

namespace {

// Stage 1 holds at most 23 candidates in any position that play can reach: the last move's
// stone keeps a liberty, so at most three of its neighbours are the mover's stones (one escape
// and four counter-captures each), at most five of the eight surrounding points are empty, and
// the carried list holds one point per such neighbour.  The lists still stop at their size for
// any other input.  Every weight is at most 65535 x 4 x 14 x 20, so a full list of cumulative
// weights fits an int.
static_assert(static_cast<long long>(Position::POLICY_LIST_SIZE) * 65535 * 4 * 14 *
                      DISTANT_CANDIDATE_MULTIPLIER <= INT_MAX,
              "cumulative policy weights must fit an int");
// Stage 2 takes one sample per 64 empty points.
static_assert(MAX_BOARD_SIZE * MAX_BOARD_SIZE / 64 <= Position::POLICY_LIST_SIZE,
              "every random sample needs a slot");

inline int colour_field(std::uint16_t counts, int colour) { return (counts >> (4 * colour)) & 0xf; }

// The pair whose cumulative weight first exceeds r = (sum x d) >> 32; r < sum, so one does.
inline int pick(const std::pair<int, int>* pairs, int count, std::uint32_t sum, std::uint32_t d) {
    const std::uint32_t r = static_cast<std::uint32_t>((static_cast<std::uint64_t>(sum) * d) >> 32);
    for (int i = 0; i < count - 1; i++) {
        if (static_cast<std::uint32_t>(pairs[i].second) > r) return pairs[i].first;
    }
    return pairs[count - 1].first;
}

// The 3x3 code of v; also leaves the contents and liberty counts of the four orthogonal
// neighbours (in dirs order: -W, +1, +W, -1) for callers that weigh the point.  Empty and border
// neighbours carry the NO_STRING id, whose liberty count is large, so they never set a flag.
inline int pattern_code(const Board& b, int v, int square[4], int libs[4]) {
    const int w = b.board_size + 2;
    const int n[4] = {v - w, v + 1, v + w, v - 1};
    for (int k = 0; k < 4; k++) {
        square[k] = b.squares[n[k]];
        libs[k] = b.liberties[b.string_id[n[k]]];
    }
    return (b.squares[v - w - 1] << 14) | (square[0] << 12) | (b.squares[v - w + 1] << 10) |
           (square[3] << 8) | (square[1] << 6) | (b.squares[v + w - 1] << 4) | (square[2] << 2) |
           b.squares[v + w + 1] | ((libs[0] == 1) << 19) | ((libs[3] == 1) << 18) |
           ((libs[1] == 1) << 17) | ((libs[2] == 1) << 16);
}

// Board::is_self_atari with its first test (two or more empty neighbours: no) done inline, since
// it settles most points.
inline bool self_atari(const Board& b, int colour, int v) {
    return b.empty_neighbour_count(v) < 2 && b.is_self_atari(colour, v);
}

}  // namespace

int Board::pattern3x3_code(int v) const {
    int square[4], libs[4];
    return pattern_code(*this, v, square, libs);
}

bool Position::is_playout_candidate(int colour, int v) const {
    if (v == ko_point) return false;
    const int other = !colour;
    const std::uint16_t counts = neighbour_counts[v];
    if (colour_field(counts, colour) == 4) {
        // All four neighbours are own stones or border: an eye unless the diagonals break it.
        int enemy = 0, border = 0;
        for (int k : {0, 2, 5, 7}) {
            const int s = squares[v + all_dirs[k]];
            enemy += s == other;
            border += s == OFF_BOARD;
        }
        if (border == 0 ? enemy <= 1 : enemy == 0) return false;
    }
    if (colour_field(counts, other) == 4) {
        // Surrounded by enemy stones and border: suicide unless an enemy string is in atari.
        const int w = board_size + 2;
        for (int n : {v - 1, v + 1, v + w, v - w}) {
            if (squares[n] == other && liberties[string_id[n]] < 2) return true;
        }
        return false;
    }
    return true;
}

namespace playout_policy {

bool has_urgent_stage(const Position& position, int colour) {
    const int last = position.last_move;
    return last > 0 && last < position.num_vertices && position.squares[last] == !colour;
}

int collect_urgent_candidates(Position& pos, int colour) {
    const int other = !colour;
    const int last = pos.last_move;
    int count = 0;
    auto add = [&](int p) {
        if (count < Position::POLICY_LIST_SIZE) pos.policy_candidates[count++] = p;
    };

    // Carried points: liberties of the other colour's strings that found no escape last time.
    for (int p : pos.policy_points) {
        // The list survives a board reset; a point of an earlier, larger board is skipped.
        if (p >= pos.num_vertices || pos.squares[p] != EMPTY) continue;
        for (int d : pos.dirs) {
            const int n = p + d;
            if (pos.squares[n] == other && pos.liberties[pos.string_id[n]] <= 1) {
                add(p);
                break;
            }
        }
    }
    pos.policy_points.clear();

    // Escapes and counter-captures for the mover's strings in atari next to the last move.
    if (colour_field(pos.neighbour_counts[last], colour) != 0) {
        for (int d : pos.dirs) {
            const int n = last + d;
            if (pos.squares[n] != colour || pos.liberties[pos.string_id[n]] > 1) continue;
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
            if (!appended && lib != 0) pos.policy_points.push_back(lib);
        }
    }

    // The eight points around the last move.
    for (int d : pos.all_dirs) {
        const int p = last + d;
        if (pos.squares[p] == EMPTY && !self_atari(pos, colour, p)) add(p);
    }
    return count;
}

int weigh_urgent_candidates(Position& pos, int colour, int count, const std::uint16_t* table) {
    const int other = !colour;
    const int last = pos.last_move;
    const int ko = pos.ko_point;
    const int w = pos.board_size + 2;
    // Two passes: codes and multipliers first, then the table reads, so that the reads (the
    // tables are far larger than the core's cache) are all in flight together.
    int vertex[Position::POLICY_LIST_SIZE];
    int code[Position::POLICY_LIST_SIZE];
    std::uint32_t factor[Position::POLICY_LIST_SIZE];
    int weighed = 0;
    for (int i = 0; i < count; i++) {
        const int p = pos.policy_candidates[i];
        if (p == ko) continue;
        int square[4], libs[4];
        code[weighed] = pattern_code(pos, p, square, libs);
        int least_own = 8, least_other = 8;
        for (int k = 0; k < 4; k++) {
            least_own = std::min(least_own, square[k] == colour ? libs[k] : 8);
            least_other = std::min(least_other, square[k] == other ? libs[k] : 8);
        }
        // One of the eight points around the last move: an offset of 1, W - 1, W or W + 1.
        const int offset = std::abs(p - last);
        const bool near = offset == 1 || static_cast<unsigned>(offset - (w - 1)) <= 2u;
        factor[weighed] = OWN_LIBERTY_MULTIPLIER[least_own] * OPPONENT_LIBERTY_MULTIPLIER[least_other] *
                          (near ? 1 : DISTANT_CANDIDATE_MULTIPLIER);
        vertex[weighed++] = p;
    }
    if (weighed == 0) return -1;
    int pairs = 0;
    std::uint32_t sum = 0;
    for (int i = 0; i < weighed; i++) {
        const std::uint32_t w = table[code[i]] * factor[i];
        if (w > 255) {
            sum += w;
            pos.policy_weights[pairs++] = {vertex[i], static_cast<int>(sum)};
        }
    }
    return pairs;
}

}  // namespace playout_policy

int Position::play_policy_move(int colour) {
    to_move = colour;
    const std::uint16_t* table = Matcher::get()->weights[colour].get();
    Rng& rng = Rng::get_global();

    if (playout_policy::has_urgent_stage(*this, colour)) {
        const int count = playout_policy::collect_urgent_candidates(*this, colour);
        const int pairs = playout_policy::weigh_urgent_candidates(*this, colour, count, table);
        if (pairs >= 0) {
            const std::uint32_t d = rng.random();  // drawn even when every weight was dropped
            if (pairs > 0) {
                const auto sum = static_cast<std::uint32_t>(policy_weights[pairs - 1].second);
                return play_move_fast(pick(policy_weights, pairs, sum, d));
            }
        }
    }

    // Stage 2: random empty points, scanned from a random start for the first candidate.
    const int empties = empty_count;
    if (empties == 0) return play_move_fast(PASS);
    const int samples = empties / 64 > 0 ? empties / 64 : 1;
    std::uint32_t sum = 0;
    for (int k = 0; k < samples; k++) {
        const std::uint32_t d1 = rng.random();
        const std::uint32_t d2 = rng.random();
        const int start = static_cast<int>(((static_cast<std::uint32_t>(empties) & 0xffff) * (d1 >> 16)) >> 16);
        int v = 0;
        if ((d2 >> 31) == 0) {
            for (int i = start; i < empties && v == 0; i++) {
                if (is_playout_candidate(colour, empty_points[i])) v = empty_points[i];
            }
            for (int i = 0; i < start && v == 0; i++) {
                if (is_playout_candidate(colour, empty_points[i])) v = empty_points[i];
            }
        } else {
            for (int i = start; i >= 0 && v == 0; i--) {
                if (is_playout_candidate(colour, empty_points[i])) v = empty_points[i];
            }
            for (int i = empties - 1; i > start && v == 0; i--) {
                if (is_playout_candidate(colour, empty_points[i])) v = empty_points[i];
            }
        }
        // The board does not change between samples, so only the first can find nothing.
        if (v == 0) return play_move_fast(PASS);
        std::uint32_t w = table[pattern3x3_code(v)];
        if (self_atari(*this, colour, v)) w >>= 6;
        if (w == 0) w = 1;
        sum += w;
        policy_weights[k] = {v, static_cast<int>(sum)};
    }
    return play_move_fast(pick(policy_weights, samples, sum, rng.random()));
}
