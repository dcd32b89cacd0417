// run_playout and playout_estimate.

#include "evaluation/playout.h"

#include <cstdlib>

#include "evaluation/ownership.h"
#include "evaluation/playout_policy.h"
#include "rules/random.h"

namespace {

// Whether the point ended as Black's: a black stone, or an empty point that is a true eye of
// Black.
inline bool ended_black(const Position& pos, int v) {
    const int s = pos.squares[v];
    // Empty points that are not Black's true eyes, White's eyes among them, count as not Black's.
    return s == BLACK || (s == EMPTY && pos.is_true_eye(BLACK, v));
}

}  // namespace

void run_playout(PlayoutResult& result, Position& pos, bool early_stop) {
    const int size = pos.board_size;
    const int points = size * size;
    const std::uint64_t move_limit = 2 * static_cast<std::uint64_t>(points);
    const int settle = points / 3;
    // The cast drops a fraction, 7.5 becoming 7. Only the early stop uses this value; the final
    // score takes the offset unrounded.
    const int target = static_cast<int>(pos.score_offset());

    // Kept across turns, because points carried over by one move are candidates for the next.
    PolicyScratch scratch;
    for (int turn = 0;; turn++) {
        const int colour = pos.to_move;
        const int v = play_policy_move(pos, scratch, colour);
        if (v > 0 && turn < PLAYOUT_AMAF_TURNS && !result.played[!colour].test(v)) {
            result.played[colour].set(v);
        }
        if (pos.passes > 1 || pos.move_number >= move_limit) break;
        // On 19x19 settle is 120. With a target of 7 the playout stops once Black leads by 126
        // stones or trails by 114.
        if (early_stop &&
            std::abs(pos.stones_on_board[BLACK] - pos.stones_on_board[WHITE] - target + 1) >= settle) {
            break;
        }
    }

    const float score = pos.quick_score(pos.score_offset());
    bool black_won = score > 0;
    // A random bit picks the winner of a tie for the ownership counters only; the stored score
    // stays 0, which lets playout_estimate count it as half a win.
    if (score == 0) black_won = (Rng::get_global().random() >> 31) == 0;

    bool black_points[NUM_VERTICES];
    // Entries from num_vertices on stay unset, and add_playout does not read them.
    for (int v = 0; v < pos.num_vertices; v++) black_points[v] = ended_black(pos, v);
    OwnershipStats::get()->add_playout(black_points, pos.num_vertices, black_won);

    result.done = true;
    result.score = score;
    result.normalized_score = score / static_cast<float>(points);
}

float playout_estimate(const Position& position, int count, float* mean_score) {
    float wins = 0.0f;
    float total = 0.0f;
    for (int k = 0; k < count; k++) {
        Position copy(position);
        PlayoutResult result;
        run_playout(result, copy, false);
        if (result.normalized_score == 0.0f) {
            wins += 0.5f;
        } else if (result.normalized_score > 0.0f) {
            wins += 1.0f;
        }
        total += result.score;
    }
    const float mean = total / static_cast<float>(count);
    float rate = wins / static_cast<float>(count);
    // Wins were counted for Black, so 0.7 becomes 0.3 when White is to move. The mean score is not
    // turned round.
    if (position.to_move == WHITE) rate = 1.0f - rate;
    if (mean_score) *mean_score = mean;
    return rate;
}
