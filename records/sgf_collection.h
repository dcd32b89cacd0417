#pragma once
// The scanner that finds the games of an SGF collection file before anything is parsed.
// Counting, reading one game and splitting all games go through the same scan, so every
// user of a collection sees the same games.
//
// Outside a game only "(" followed by ";" (blanks allowed between them) opens one; any other
// byte there, a ")" included, is text around the games and is passed over.  Inside a game,
// "(" and ")" nest, and property values ("[...]", a backslash making the next byte ordinary)
// are text: a ")" in a comment does not end the game.  A "]" outside a value logs
// "Tag error on line %d" (lines counted from 1) and is otherwise ordinary; after the first
// few of one scan, the others are counted in one line at its end.  A game that the end of
// the file cuts off is not a game.
//
// A game text is what follows the ";" of the game's root node up to its closing ")", so the
// root's properties stand first.

#include <string>
#include <vector>

// The number of games in the file.  Throws SgfError "Error opening file".
int count_sgf_games(const std::string& path);

// The text of game number index (from 0), without its closing ")"; empty when the file has no
// such game.  Throws SgfError "Error opening file".
std::string read_sgf_game_text(const std::string& path, int index);

// The text of game number index as read_sgf_game_text gives it; false when the file has no
// such game.  Throws SgfError "Error opening file".
bool find_sgf_game_text(const std::string& path, int index, std::string& text);

// The texts of all games in file order, each ending with its closing ")".  Throws SgfError
// "Error opening file".
std::vector<std::string> split_sgf_games(const std::string& path);
