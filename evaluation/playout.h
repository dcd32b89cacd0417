#pragma once
// Whole playouts: a position played to its end by the playout policy, scored by stones plus
// single-point eyes, its ownership added to OwnershipStats, and the points each colour played
// first early on recorded for the search's all-moves-as-first statistics.

#include <bitset>

#include "rules/position.h"
#include "rules/types.h"

// Turns of a playout whose moves enter PlayoutResult::played.
constexpr int PLAYOUT_AMAF_TURNS = 30;

struct PlayoutResult {
    // True once a playout (or another scorer) has filled the result.
    bool done = false;
    // score / (size x size).
    float normalized_score = 0.0f;
    // Black's count minus White's count minus (komi + handicap).
    float score = 0.0f;
    // played[c] bit v: colour c played at v within the first PLAYOUT_AMAF_TURNS turns, before
    // the other colour played there in that window.
    std::bitset<NUM_VERTICES> played[2];

    // A new result: not done, both played sets empty; the scores are left as they are.
    void clear() {
        done = false;
        played[0].reset();
        played[1].reset();
    }
};

// Plays position (the caller's private copy, changed in place) to its end with the playout
// policy, fills result (which must be new: played bits are only ever set) and adds the outcome
// to OwnershipStats.  early_stop (the search's leaf playouts only) also ends the playout once
// the stone difference settles the game.  Safe on many threads at once, each with its own
// position and result.
void run_playout(PlayoutResult& result, Position& position, bool early_stop);

// Runs count (>= 1) playouts without the early stop, each on a fresh copy of position, and
// returns the win rate for the side to move of position (a tie counts half); the mean score
// (Black's view) is stored through mean_score when it is not null.
float playout_estimate(const Position& position, int count, float* mean_score);
