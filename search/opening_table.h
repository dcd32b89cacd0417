// Three known openings answered without a search.
#pragma once

class Position;

// When pos's stone arrangement is the empty 9x9 board, the 9x9 board with only a black stone on
// e5, or the empty 19x19 board, stores a reply drawn with the process-wide generator in *move and
// returns true; otherwise returns false and draws nothing.  The side to move does not matter.
bool opening_table_move(const Position& pos, int* move);
