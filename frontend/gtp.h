#pragma once
// The GTP executor: one input line in, the command run on the game, one reply out.

#include <string>
#include <vector>

#include "rules/log.h"

class Game;

// The command names "known_command" and "list_commands" answer from, in list order, ending
// with an empty string.  "quit" is listed twice.  Built from the command table.
extern const std::vector<std::string> gtp_commands;

// Executes one line read from standard input on the game: normalises it, skips it when nothing
// is left, takes an optional command id, finds the command by its whole first word and writes
// its reply on standard output.  "quit" and "exit" end the process with status 0.
void gtp_execute(Game& game, const std::string& line);

// The line as the executor reads it: a "#" and everything after it removed, tabs turned into
// blanks, other control characters (NUL included) dropped, runs of white space collapsed to one character,
// white space at both ends removed.  The case is kept: the executor lower-cases the command word
// and the handlers the words they compare, never a file name.  An empty result is a line that
// gets no reply.
std::string gtp_normalise_line(const std::string& line);

// Success reply "= " (or "=<id> " when id is not -1), the formatted text, an empty line.
void gtp_printf(int id, const char* format, ...) NORVU_PRINTF_FORMAT(2, 3);
// Failure reply, the same with "? " or "?<id> ".
void gtp_fail_printf(int id, const char* format, ...) NORVU_PRINTF_FORMAT(2, 3);
// The empty success reply "= " (or "=<id> ") and the empty line.
void gtp_reply_empty(int id);
