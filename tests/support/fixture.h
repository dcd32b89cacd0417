#pragma once
// Board fixtures for tests: positions built from ASCII diagrams and printed back as text.
//
// A diagram holds one line per row, top row first as the board diagram prints it; on each
// line 'X' is a black stone, 'O' a white stone, '.' or '+' an empty point, and blanks are
// ignored.  Blank lines are skipped; the number of rows gives the size and every row must have
// that many points.  For example
//
//     position_from_text(R"(
//         . . .
//         . X O
//         . . .
//     )", WHITE);

#include <initializer_list>
#include <string>

#include "rules/board.h"
#include "rules/position.h"

namespace fixture {

// The position of the diagram with the side to move and komi; move number 0, no prisoners,
// both hashes exact and one entry in each history.  The stones are placed without captures,
// so every string of the diagram must have a liberty.  A malformed diagram fails the running
// test and gives an empty 2x2 position.
SuperkoPosition position_from_text(const std::string& diagram, int to_move = BLACK, float komi = 7.5f);

// A position of the size with black and white stones at the given move texts (such as
// "k10"), the side to move and komi; otherwise as position_from_text.
SuperkoPosition position_with_stones(int size, std::initializer_list<const char*> black,
                                     std::initializer_list<const char*> white, int to_move = BLACK,
                                     float komi = 7.5f);

// The diagram of a board: one line per row, top row first, "X", "O" and "." without blanks.
std::string board_to_text(const Board& board);

// The vertex of a move text such as "q16" on the board ("pass" gives PASS); a bad text fails
// the running test and gives 0.
int vertex_at(const Board& board, const std::string& text);

// The points of one colour's stones as move texts in byte order, separated by blanks.
std::string stones_of(const Board& board, int colour);

// What a command line of the system's shell prints on its standard output (empty when it
// cannot be started).
std::string run_command(const std::string& command);

}  // namespace fixture
