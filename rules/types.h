#pragma once
// Shared encodings of the board and game rules: colours, vertices, move values.

#include <cstdint>

// Point contents and players in one small integer; the opponent of player c is !c.
enum Color : int { BLACK = 0, WHITE = 1, EMPTY = 2, OFF_BOARD = 3 };

// Largest and smallest supported board sizes.
constexpr int MIN_BOARD_SIZE = 2;
constexpr int MAX_BOARD_SIZE = 25;

// Vertices of the largest board with its one-point border: 27 x 27.  A vertex is
// (y + 1) * W + x + 1 with W = size + 2, x from the left and y from the bottom.
constexpr int NUM_VERTICES = (MAX_BOARD_SIZE + 2) * (MAX_BOARD_SIZE + 2);
static_assert(NUM_VERTICES == 729, "vertex arrays hold 27 x 27 entries");

// The string arrays have one entry more: id NO_STRING is carried by every empty and border point.
constexpr int NUM_STRING_SLOTS = NUM_VERTICES + 1;
constexpr int NO_STRING = NUM_VERTICES;

// Starting value of liberties[NO_STRING] after a reset.  It must never read 0 or 1, since
// code that reads the liberties of a neighbour's string without first checking for a stone
// relies on it.
constexpr int NO_STRING_LIBERTIES = 16384;

// Move values besides vertices.
constexpr int PASS = -1;
constexpr int RESIGN = -2;

