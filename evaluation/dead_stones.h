#pragma once
// Monte-Carlo judgement of dead stones and the final score that follows from it (GTP
// "final_score" and "final_status_list", the pass decision of the search, the SGF result).
// Both run DEAD_STONE_PLAYOUTS playouts from the position, which also add to OwnershipStats.
// The playouts draw from a generator seeded from the position, so that a server and its
// players see one result: the same position gets the same estimate every time, in every run.

#include <cstdint>
#include <vector>

#include "rules/position.h"

// Playouts of the dead-stone estimate, and how many of them a point's content must survive
// to count as alive (half of them).
constexpr int DEAD_STONE_PLAYOUTS = 1024;
constexpr int ALIVE_SURVIVALS = DEAD_STONE_PLAYOUTS / 2;

// The seed of the estimate of a position, from its hash (the stones, the side to move, the
// prisoners and the passes).
std::uint32_t dead_stone_seed(const Position& position);

// One entry per vertex (NUM_VERTICES); true for a board point whose content survives to the
// end of fewer than ALIVE_SURVIVALS of the playouts, drawn from a generator seeded with
// dead_stone_seed.  Empty points can be marked too; callers look only at stones.
std::vector<bool> find_dead_stones(const Position& position);
// The same with the playouts drawn from a generator seeded with seed.
std::vector<bool> find_dead_stones(const Position& position, std::uint32_t seed);

// Black's area minus White's area minus (komi + handicap) once the marked points are emptied.
float final_area_score(const Position& position);
