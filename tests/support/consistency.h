#pragma once
// From-scratch recomputation of everything a board and a position keep incrementally, for
// tests: strings, rings, liberties, stone counts, neighbour counts, the empty list and both
// hashes are rebuilt from the point contents alone and compared with the stored values.

#include <gtest/gtest.h>

#include <cstdint>

#include "rules/board.h"
#include "rules/position.h"

namespace fixture {

// Strings (ids, rings, stone and liberty counts), neighbour counts of the board points, the
// empty list with its index, stones on the board and the border.  Also that no string on the
// board is without a liberty, unless strings_may_lack_liberties (a position set up from SGF).
::testing::AssertionResult board_is_consistent(const Board& board,
                                               bool strings_may_lack_liberties = false);

// The stone-arrangement hash and the position hash (stones, prisoners, side to move, pass
// term) recomputed from their definitions.
std::uint64_t reference_ko_hash(const Position& pos);
std::uint64_t reference_hash(const Position& pos);

// board_is_consistent, and both hashes equal to their definitions.
::testing::AssertionResult position_is_consistent(const Position& pos);

}  // namespace fixture
