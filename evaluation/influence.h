#pragma once
// Dilation-erosion influence maps of a board whose dead stones the playout ownership
// statistics have removed.  With 21 erosions (territory) and 10 (moyo) they feed two move
// features; GTP "influence" prints the 21-erosion map.

#include <vector>

#include "rules/board.h"
#include "rules/position.h"

// A black stone starts at +INFLUENCE_STONE_VALUE and a white stone at minus that before the
// dilations.
constexpr int INFLUENCE_STONE_VALUE = 128;
constexpr int INFLUENCE_DILATIONS = 5;

// out = the position's board with the stones that OwnershipStats gives to the other colour
// removed (squares only): black stones whose black-ownership ratio is below 0.2, white stones
// whose ratio is above 0.8.  With no playout counted nothing is removed.  Reads the statistics
// without a lock while playouts may be adding to them.
void clean_dead_stones(Board& out, const Position& position);

// out (num_vertices entries, by vertex; border vertices 0) = the influence map of board: 5
// dilations, then the given number of erosions, every pass reading the previous pass's map.
// Positive values are Black's influence, negative White's.
void dilation_erosion_map(std::vector<int>& out, const Board& board, int erosions);

// clean_dead_stones, then dilation_erosion_map with 10 or 21 erosions.
void dilation_erosion_map_10(std::vector<int>& out, const Position& position);
void dilation_erosion_map_21(std::vector<int>& out, const Position& position);
