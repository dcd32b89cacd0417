#pragma once
// SGF text of a whole game, and the SGF point text of a vertex.

#include <string>

#include "rules/board.h"
#include "rules/game.h"

// The SGF point text of a vertex on board: two letters, column then row from the top ("aa" is
// the upper left corner); "tt" for PASS and RESIGN on boards up to 19x19 and "" on larger ones;
// "error" for a number that is not a vertex of the board's array.
std::string move_to_sgf(const Board& board, int vertex);

// The SGF text of the game: a header with board size, komi, player names and a result from
// the Monte-Carlo final score of the current position ("RE[0]" for a draw), the handicap (HA,
// when there is one), the stones of the start position (AB, AW) and its side to move (PL, where
// the first move does not give it), then a node per step of the history, ten to a line: a
// move in the colour that played it, or a setup node (AE, AB, AW, PL), each followed where
// needed by a node of the side to move, komi or handicap it left.  Read back, the text gives
// the same history, entry by entry, but for what SGF cannot hold: a resignation reads as a
// pass, and the start keeps no prisoners or earlier moves.  The game is not changed.
std::string sgf_from_game(const Game& game);
