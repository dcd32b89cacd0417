#pragma once
// The one game the program plays: the current position, the earlier positions for undo and
// redo, and the game clock.

#include <string>
#include <vector>

#include "rules/clock.h"
#include "rules/position.h"

class Game : public SuperkoPosition {
public:
    // Entry k is the position after k moves since the history was last restarted; entry 0 is
    // the start position.  Entries beyond move_number are the positions redo can restore.
    std::vector<SuperkoPosition> history;
    GameClock clock;

    // The board is undefined until init.
    Game() = default;
    Game(const Game&) = default;
    Game& operator=(const Game&) = default;
    ~Game() = default;

    // A new game of the size with komi 7.5.  Refuses (false, nothing changed) a size outside
    // MIN_BOARD_SIZE to MAX_BOARD_SIZE.
    bool init(int size);
    // Clears the board for the current size; komi is kept.
    void reset_game();
    // Plays a move and records it in the history: vertex is an EMPTY on-board point, PASS or
    // RESIGN (nothing is checked; a resignation is played as a pass and recorded as RESIGN).
    void play_move(int colour, int vertex);
    // Step back and forward through the history; false when there is nothing to step to.
    bool undo_move();
    bool forward_move();
    // Makes the current position the only history entry, at move number 0.
    void restart_history();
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
