#pragma once

#include <bitset>
#include <vector>

// The network's input: an ordered sequence of planes (INPUT_PLANE_COUNT once gathered), one bit per
// point of the 19x19 board, bit i for point index i = 19 * y + x.
//   0  empty                          1  mover's stone              2  opponent's stone
//   3..6   mover's stone, its string has 1, 2, 3, 4+ liberties
//   7..10  opponent's stone, its string has 1, 2, 3, 4+ liberties
//   11 the last move (and the move before it, when both are points)
//   12..15 empty, and the mover playing there would leave its string 1, 2, 3, 4+ liberties
//   16..19 the same for the opponent
//   20 empty, and a ladder capture for the mover
//   21 the ko point
constexpr int INPUT_PLANE_COUNT = 22;
constexpr int NETWORK_POINTS = 361;  // the network sees 19x19 boards only
constexpr int NETWORK_BOARD_SIZE = 19;

using InputPlane = std::bitset<NETWORK_POINTS>;
using InputPlanes = std::vector<InputPlane>;
