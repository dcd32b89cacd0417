#pragma once
// The command handlers behind gtp_execute and the pieces they share: argument reading and the
// texts built from the board (colour words are read by the rules' colour_from_text).
//
// Every handler gets the game, the line's command id (-1 for none) and the command text: the
// normalised line without its id, whose first word is the command word itself.  It writes at
// most one reply through gtp_printf or gtp_fail_printf; when it writes none, the executor's
// command table decides: the empty success reply for most commands, nothing for the ones that
// answer nothing.  The table also says which commands reply before their handler runs and
// which ponder after a successful reply.

#include <functional>
#include <sstream>
#include <string>
#include <vector>

class Game;

using GtpHandler = void (*)(Game& game, int id, const std::string& text);

// A to Z as a to z; every other byte as it is.
inline char gtp_lower_case(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
inline std::string gtp_lower_case(std::string word) {
    for (char& c : word) {
        c = gtp_lower_case(c);
    }
    return word;
}

// The command text as a stream of white-space-separated items with the command word already
// read, so the next item is the first argument.  Words come lower-cased, so that colours,
// vertices and the other words commands compare count whatever their case; a file name is
// read with file_name, which keeps it as written.
class GtpArgs {
public:
    explicit GtpArgs(const std::string& text) : in_(text) {
        std::string command;
        in_ >> command;
    }
    template <class T>
    GtpArgs& operator>>(T& value) {
        in_ >> value;
        return *this;
    }
    GtpArgs& operator>>(std::string& word) {
        in_ >> word;
        word = gtp_lower_case(word);
        return *this;
    }
    GtpArgs& file_name(std::string& name) {
        in_ >> name;
        return *this;
    }
    // True while every read so far succeeded.
    bool ok() const { return !in_.fail(); }

private:
    std::istringstream in_;
};

// Seconds given to a time command as centiseconds, clamped to the range of an int.
int gtp_centiseconds(long long seconds);

// "W+%3.1f" for scores below -0.1, "B+%3.1f" above 0.1, else "0".
std::string gtp_score_text(float score);

// Every stone on the board as move text, columns left to right and rows bottom up within a
// column, separated by single blanks.
std::string gtp_stone_list(const Game& game);

// The failure of the commands that add moves to a game that has no room for them.
extern const char* const GTP_GAME_TOO_LONG;

// The failure of the handicap commands for a count the board does not take.
extern const char* const GTP_BAD_HANDICAP;
// Handicap stones start a game: on a board that holds any stone the handicap commands reply
// "board not empty", and for a count that was not read (read false) or is not 2 to one less
// than the board's points GTP_BAD_HANDICAP; true when refused, and then nothing changed.
bool gtp_refuse_handicap(const Game& game, int id, bool read, long long count);

// Searches one move for colour (Search::think with the flags) and plays it on the game; returns
// it.  `then`, when given, runs with the move once it is played and before the search tree is
// freed ("genmove" replies there, without waiting for a large tree to be freed).
int think_and_play(Game& game, int colour, int flags, const std::function<void(int move)>& then = nullptr);

// Thinks on the opponent's time until the next line is waiting, when pondering is allowed and
// the game has not just been resigned ("genmove" and "time_left" after their reply).
void gtp_ponder(Game& game);

// Game and play commands.
void gtp_boardsize(Game& game, int id, const std::string& text);
void gtp_clear_board(Game& game, int id, const std::string& text);
void gtp_komi(Game& game, int id, const std::string& text);
void gtp_play(Game& game, int id, const std::string& text);
void gtp_genmove(Game& game, int id, const std::string& text);
void gtp_genmove_cleanup(Game& game, int id, const std::string& text);
void gtp_undo(Game& game, int id, const std::string& text);
void gtp_showboard(Game& game, int id, const std::string& text);
void gtp_mc_score(Game& game, int id, const std::string& text);
void gtp_final_score(Game& game, int id, const std::string& text);
void gtp_final_status_list(Game& game, int id, const std::string& text);
void gtp_time_settings(Game& game, int id, const std::string& text);
void gtp_time_left(Game& game, int id, const std::string& text);
void gtp_kgs_time_settings(Game& game, int id, const std::string& text);
void gtp_fixed_handicap(Game& game, int id, const std::string& text);
void gtp_place_free_handicap(Game& game, int id, const std::string& text);
void gtp_set_free_handicap(Game& game, int id, const std::string& text);
void gtp_loadsgf(Game& game, int id, const std::string& text);
void gtp_kgs_chat(Game& game, int id, const std::string& text);

// Analysis commands.  "auto", "go" and "bench" answer nothing.  "influence" writes only the
// map: its reply comes first.
void gtp_influence(Game& game, int id, const std::string& text);
void gtp_auto(Game& game, int id, const std::string& text);
void gtp_go(Game& game, int id, const std::string& text);
void gtp_bench(Game& game, int id, const std::string& text);
void gtp_pn(Game& game, int id, const std::string& text);
void gtp_netbench(Game& game, int id, const std::string& text);
void gtp_predict(Game& game, int id, const std::string& text);

// Offline learning commands.  "tune" answers only when its collection cannot be opened.
void gtp_tune(Game& game, int id, const std::string& text);
void gtp_genetune(Game& game, int id, const std::string& text);
void gtp_genesplit(Game& game, int id, const std::string& text);
void gtp_nettune(Game& game, int id, const std::string& text);

// The influence map on the log stream, one line per row from the top: "X "/"w "/"x " where
// the value is positive (black stone, white stone, empty), "b "/"O "/"o " where it is
// negative, ". " where it is 0.
void print_influence_map(const Game& game, const std::vector<int>& map);
