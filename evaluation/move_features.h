#pragma once
// Move features: one candidate move (a point or PASS) for the side to move, described for the
// move prior by a canonical 12-point pattern key and NUM_FEATURES yes/no features from the local
// tactics, the playout ownership statistics, the two dilation-erosion maps, the distance to the
// edge and the distances to the last two moves.

#include <bitset>
#include <vector>

#include "rules/board.h"
#include "rules/position.h"

constexpr int NUM_FEATURES = 110;

// The pattern key of a pass: all twelve points off the board, which no point of a board has.
constexpr int PASS_PATTERN_KEY = 0xffffff;

struct MoveFeatures {
    // Canonical 12-point pattern key, or PASS_PATTERN_KEY for a pass.
    int pattern_key = 0;
    // Bit i set means feature i holds.
    std::bitset<NUM_FEATURES> bits;
};

// Fills out for the side to move of position.  vertex is an empty on-board point or PASS;
// map21 and map10 are the dilation-erosion maps of the same position with 21 and 10 erosions,
// indexed by vertex.  Reads the playout ownership statistics without their lock.
void compute_move_features(MoveFeatures& out, const Position& position,
                           const std::vector<int>& map21, const std::vector<int>& map10,
                           int vertex);

// The distinct string ids of the stones (either colour) on the four neighbours of vertex, in
// dirs order of first appearance.
std::vector<int> adjacent_string_ids(const Board& board, int vertex);

// The canonical 12-point pattern key of an on-board vertex for the side to move: the twelve
// points v-2W; v-W-1, v-W, v-W+1; v-2, v-1, v+1, v+2; v+W-1, v+W, v+W+1; v+2W, point k in
// bits 23-2k and 22-2k, each as its colour (0 and 1 exchanged when White moves, so 0 is always
// a stone of the mover; 3 off the board, also for a two-away point whose middle point is off
// the board), reduced to the smallest of its eight images under the symmetries of the square.
int canonical_pattern_key(const Board& board, int vertex);
