#pragma once
// Monte-Carlo judgement of dead stones and the final score that follows from it (GTP
// "final_score" and "final_status_list", the pass decision of the search, the SGF result).
// Both run 256 playouts from the position, which also add to OwnershipStats.

#include <vector>

#include "rules/position.h"

// Playouts of the dead-stone estimate, and how many of them a point's content must survive
// to count as alive.
constexpr int DEAD_STONE_PLAYOUTS = 256;
constexpr int ALIVE_SURVIVALS = 128;

// One entry per vertex (NUM_VERTICES); true for a board point whose content survives to the
// end of fewer than 128 of 256 playouts.  Empty points can be marked too; callers look only at
// stones.
std::vector<bool> find_dead_stones(const Position& position);

// Black's area minus White's area minus (komi + handicap) once the marked points are emptied.
float final_area_score(const Position& position);
