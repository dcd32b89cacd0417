#pragma once
// The playout move policy (Position::play_policy_move, defined in playout_policy.cpp with
// Board::pattern3x3_code and Position::is_playout_candidate).  Stage 1 answers the last move:
// captures, escapes from atari and the eight points around it, weighted by the 3x3 tables and
// liberty multipliers; without such a reply, stage 2 samples about one random empty point per
// 64 and weights them by the same tables.  The pick is a weighted draw over cumulative weights.
//
// The two stage-1 steps are exposed below so that tests can check the candidate list and its
// weights against a plain recomputation; playouts only call Position::play_policy_move, whose
// stage 1 gives the same pairs and the same draws with less work (it runs the self-atari test of
// a point around the last move only when the point's weight is kept or no other candidate exists).

#include <cstdint>

#include "rules/position.h"

// Multipliers by the least liberty count (0 to 8) among a candidate's neighbours of the mover
// (own) and of the other colour (opponent).
constexpr int OWN_LIBERTY_MULTIPLIER[9] = {1, 4, 1, 1, 1, 1, 1, 1, 1};
constexpr int OPPONENT_LIBERTY_MULTIPLIER[9] = {1, 14, 12, 1, 1, 1, 1, 1, 1};
// Extra factor for a stage-1 candidate that is not one of the eight points around the last move.
constexpr int DISTANT_CANDIDATE_MULTIPLIER = 20;

namespace playout_policy {

// Whether stage 1 runs: the last move is a stone of the other colour still on the board.
bool has_urgent_stage(const Position& position, int colour);

// Stage 1 candidates for colour (precondition: has_urgent_stage) into
// position.policy_candidates, in order: carried points that now capture, escapes and
// counter-captures for the mover's strings in atari next to the last move, then the empty
// points around it that are not self-ataris.  Clears position.policy_points and refills it with
// the liberties of strings that found no escape.  Returns the number of candidates; the list is
// never written past Position::POLICY_LIST_SIZE (further candidates are dropped, which no
// reachable position needs: see playout_policy.cpp).
int collect_urgent_candidates(Position& position, int colour);
// The last part of collect_urgent_candidates: appends the empty points around the last move that
// are not self-ataris to the first count candidates; returns the new count.
int collect_urgent_candidates_around(Position& position, int colour, int count);

// Weights the first count candidates for colour with the given 3x3 table into
// position.policy_weights as (vertex, cumulative weight) pairs, dropping the ko point and
// weights of 255 or less.  Returns the number of pairs, or -1 when every candidate is the ko
// point (stage 2 then runs without a draw).
int weigh_urgent_candidates(Position& position, int colour, int count, const std::uint16_t* table);

}  // namespace playout_policy
