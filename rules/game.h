#pragma once
// The one game the program plays: the current position, the earlier positions for undo and
// redo, and the game clock.

#include <cstdint>
#include <string>
#include <vector>

#include "rules/clock.h"
#include "rules/position.h"

// The colour a word names: BLACK for "b" and "black", WHITE for "w" and "white" (compared
// exactly, so in lower case), -1 for any other word.  Moves given as text and the GTP commands
// read colours through it.
int colour_from_text(const std::string& word);

class Game : public SuperkoPosition {
public:
    // Entry k is the position after k moves since the history was last restarted; entry 0 is
    // the start position.  Entries beyond move_number are the positions redo can restore.
    // The entries carry no hash histories of their own (those would make the history grow
    // with the square of the game's length): the game's histories hold one entry per move
    // along the current line, and undo and redo take one off or add one.
    std::vector<SuperkoPosition> history;
    GameClock clock;

    // The board is undefined until init.
    Game() = default;
    Game(const Game&) = default;
    Game(Game&&) = default;
    Game& operator=(const Game&) = default;
    Game& operator=(Game&&) = default;
    ~Game() = default;

    // A new game of the size with the komi (7.5 for a new program).  Refuses (false, nothing
    // changed) a size outside MIN_BOARD_SIZE to MAX_BOARD_SIZE.
    static constexpr float DEFAULT_KOMI = 7.5f;
    bool init(int size, float komi = DEFAULT_KOMI);
    // Clears the board for the current size; komi is kept.
    void reset_game();
    // The komi of the whole game: the current position and every history entry, so that undo
    // and redo keep it.
    void set_komi(float new_komi);
    // Plays a move and records it in the history: vertex is an EMPTY on-board point, PASS or
    // RESIGN (nothing is checked, the move limit included; a resignation is played as a pass
    // by the side to move, whatever the colour, and recorded as RESIGN).
    void play_move(int colour, int vertex);
    // A pass by colour, as a controller's "play" gives it: colour becomes the side to move
    // (set_to_move), passes, and its opponent is to move afterwards, as after a stone.
    void play_pass_of(int colour);
    // The longest game kept: ten moves per board point since the history was last restarted,
    // far beyond any real game.  The commands that add moves refuse to go past it, so that a
    // game's memory stays bounded whatever a controller sends.
    static constexpr int MOVES_PER_POINT = 10;
    std::uint64_t move_limit() const {
        return std::uint64_t(MOVES_PER_POINT) * std::uint64_t(board_size) * std::uint64_t(board_size);
    }
    // Whether the game has room for that many more moves.
    bool has_room_for(std::uint64_t moves) const { return move_number + moves <= move_limit(); }
    // Step back and forward through the history; false when there is nothing to step to.  A
    // history entry is the position as the move that reached it left it, so undo comes back to
    // the position before the command that played the next move, even when that command made
    // its colour the side to move or cleared the passes first (set_to_move, clear_passes).
    bool undo_move();
    bool forward_move();
    // A setup step (SuperkoPosition::add_setup_step) with its history entry: undo steps back
    // over the whole setup at once.
    void add_setup_step();
    // Makes the history entry of the current move the current position again, after a change
    // made to the position in place (SGF setup, komi).
    void refresh_history_entry();
    // Makes the current position the only history entry, at move number 0.
    void restart_history();
    // The black stones on the board are a handicap of `stones` and the start of the game: White
    // to move, the current position the only history entry.
    void start_after_handicap(int stones);
    // Places 2 to 9 black handicap stones on the standard points; refuses (false, nothing
    // changed) a count that does not fit the board or an occupied pattern point.
    bool set_fixed_handicap(int stones);
    // Plays a move given as text: colour "b", "black", "w" or "white", a point such as
    // "q16".  Refuses (false, nothing changed) bad text, points off the board and occupied
    // points.
    bool play_text_move(const std::string& colour, const std::string& vertex);
    // Prisoners, side to move, board, hashes and clocks on the log stream.
    void display_state() const;
    // Sets a time control (main and byo-yomi time in centiseconds, stones and periods as
    // counts) and resets both players' clocks.
    void set_time_control(int main_time, int byo_time, int byo_stones, int byo_periods);
};
