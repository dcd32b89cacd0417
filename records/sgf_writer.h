#pragma once
// SGF text of a whole game.

#include <string>

#include "rules/game.h"

// The SGF text of the game: a header with board size, komi, player names and a result from
// the Monte-Carlo final score of the current position, the handicap (HA, when there is one)
// and the stones of the start position (AB, AW), then every move of the history, ten to a
// line.  The game is not changed.
std::string sgf_from_game(const Game& game);
