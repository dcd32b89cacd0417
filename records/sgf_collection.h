#pragma once
// Scanners that find the games of an SGF collection file by their parentheses alone, before
// anything is parsed.  They differ on purpose: see each function.
//
// A game text is what follows a game's opening "(" and the one byte after it (normally the
// ";" of the root node) up to its closing ")", so the root's properties stand first.

#include <string>
#include <vector>

// The number of games in the file: blanks are passed over, a byte of 0x80 or above starts a
// run of such bytes that is skipped together with the first byte below 0x80 after it, and a
// ")" that brings the parenthesis depth back to exactly 0 ends a game.  Brackets are ignored,
// so a ")" inside a comment counts.  Throws SgfError "Error opening file".
int count_sgf_games(const std::string& path);

// The text of game number index (from 0), without its closing ")"; empty when the file has no
// such complete game.  Reads the file from the start on every call.  Parentheses count
// everywhere, inside property values too.  Throws SgfError "Error opening file".
std::string read_sgf_game_text(const std::string& path, int index);

// The texts of all games in file order, each ending with its closing ")".  Parentheses inside
// property values ("[...]", with backslash escapes) do not count; a "]" without its "[" logs
// "Tag error on line %d".  Throws SgfError "Error opening file".
std::vector<std::string> split_sgf_games(const std::string& path);
