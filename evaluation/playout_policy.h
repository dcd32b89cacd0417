#pragma once
// The playout move policy (play_policy_move), with the 3x3 pattern code and the random-move
// filter it is built on.  Stage 1 answers the last move: captures, escapes from atari and the
// eight points around it, weighted by the 3x3 tables and liberty multipliers; without such a
// reply, stage 2 samples about one random empty point per 64 and weights them by the same
// tables.  The pick is a weighted draw over cumulative weights.
//
// The two stage-1 steps are exposed below so that tests can check the candidate list and its
// weights against a plain recomputation; playouts only call play_policy_move, whose stage 1
// gives the same pairs and the same draws with less work (it runs the self-atari test of a
// point around the last move only when the point's weight is kept or no other candidate exists).

#include <cstdint>
#include <utility>
#include <vector>

#include "rules/position.h"

// Multipliers by the least liberty count (0 to 8) among a candidate's neighbours of the mover
// (own) and of the other colour (opponent).
constexpr int OWN_LIBERTY_MULTIPLIER[9] = {1, 4, 1, 1, 1, 1, 1, 1, 1};
constexpr int OPPONENT_LIBERTY_MULTIPLIER[9] = {1, 14, 12, 1, 1, 1, 1, 1, 1};
// Extra factor for a stage-1 candidate that is not one of the eight points around the last move.
constexpr int DISTANT_CANDIDATE_MULTIPLIER = 20;

// The policy's working lists, kept by whoever plays policy moves in a row (a playout owns one)
// rather than by the position, so that copying a position copies only the position.  The
// carried points pass from one policy move to the next; the other lists are rewritten by every
// move.  Each simulating thread uses its own.
struct PolicyScratch {
    static constexpr int LIST_SIZE = 24;
    // Liberties of the mover's strings in atari that found no escape (stage 1); the next policy
    // move, by the other colour, considers capturing there.  Keeps its storage when cleared.
    std::vector<int> carried;
    // Stage-1 candidates.
    int candidates[LIST_SIZE] = {};
    // (vertex, cumulative weight) pairs of the weighted pick of either stage.
    std::pair<int, int> weights[LIST_SIZE] = {};
};

// Makes colour the side to move of position, chooses a playout move, plays it with
// Position::play_move_fast (no hashes, no history) and returns it (a vertex or PASS).
int play_policy_move(Position& position, PolicyScratch& scratch, int colour);

// The 20-bit 3x3 pattern code of a vertex (layout in matcher.h).
int pattern3x3_code(const Board& board, int vertex);

// The random-move filter: false for the ko point, a true eye of colour, and a point whose four
// neighbours are all the other colour's stones or the edge with none of those strings in atari
// (a suicide that captures nothing).  A point that fills the last liberty of colour's own string
// passes, suicide though it is: stage 2 only divides its weight by 64, as for any self-atari.
bool is_playout_candidate(const Position& position, int colour, int vertex);

namespace playout_policy {

// Whether stage 1 runs: the last move is a stone of the other colour still on the board.
bool has_urgent_stage(const Position& position, int colour);

// Stage 1 candidates for colour (precondition: has_urgent_stage) into scratch.candidates, in
// order: carried points that now capture, escapes and counter-captures for the mover's strings
// in atari next to the last move, then the empty points around it that are not self-ataris.
// Clears scratch.carried and refills it with the liberties of strings that found no escape.
// Returns the number of candidates; the list is never written past PolicyScratch::LIST_SIZE
// (further candidates are dropped, which no reachable position needs: see playout_policy.cpp).
int collect_urgent_candidates(const Position& position, PolicyScratch& scratch, int colour);
// The last part of collect_urgent_candidates: appends the empty points around the last move that
// are not self-ataris to the first count candidates; returns the new count.
int collect_urgent_candidates_around(const Position& position, PolicyScratch& scratch, int colour, int count);

// Weights the first count candidates for colour with the given 3x3 table into scratch.weights
// as (vertex, cumulative weight) pairs, dropping the ko point and weights of 255 or less.
// Returns the number of pairs, or -1 when every candidate is the ko point (stage 2 then runs
// without a draw).
int weigh_urgent_candidates(const Position& position, PolicyScratch& scratch, int colour, int count,
                            const std::uint16_t* table);

}  // namespace playout_policy
