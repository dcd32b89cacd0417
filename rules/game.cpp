/*
 * Runs one game on top of SuperkoPosition, adding undo, redo and a clock. The central rule is that
 * history[move_number] matches the current position: playing or setting up cuts off the entries
 * beyond it and appends a new one, while undo and redo copy a neighbouring entry back. The hash
 * histories live in the game alone and move in step with it. Undo and redo leave the clock as it
 * is.
 */
#include "rules/game.h"

#include "rules/log.h"

namespace {

// A history entry: the position without its hash histories.
SuperkoPosition entry_of(const Position& position) {
    SuperkoPosition entry;
    // Assigning through the base reference copies the Position part alone, so a long game's hash
    // histories are not duplicated at each move.
    static_cast<Position&>(entry) = position;
    return entry;
}

}  // namespace

bool Game::init(int size, float new_komi) {
    if (!Board::is_valid_size(size)) {
        return false;
    }
    SuperkoPosition::init(size, new_komi);
    // Taken after the base init, because the entry copies the fields that call sets up.
    history.assign(1, entry_of(*this));
    clock.reset_players();
    clock.moves_left = moves_left_estimate(size);
    return true;
}

void Game::reset_game() {
    reset_board(board_size);
    move_number = 0;
    passes = 0;
    handicap = 0;
    ko_point = 0;
    last_move = 0;
    previous_move = 0;
    // Both hash histories restart with one entry for the start position. undo_move needs two, so
    // it never removes this one.
    ko_hash_history.assign(1, ko_hash);
    hash_history.assign(1, hash);
    history.assign(1, entry_of(*this));
    clock.reset_players();
}

void Game::set_komi(float new_komi) {
    komi = new_komi;
    for (SuperkoPosition& entry : history) {
        entry.komi = new_komi;
    }
}

void Game::play_move(int colour, int vertex) {
    if (vertex == PASS || vertex == RESIGN) {
        play_pass();
        if (vertex == RESIGN) {
            // Set before the entry is recorded below, so that redo brings the resignation back
            // too.
            last_move = RESIGN;
        }
    } else {
        SuperkoPosition::play_move(colour, vertex);
    }
    // move_number already counts the new move here. After ten moves and three undos there are 11
    // entries and move_number is 7; the next move makes it 8, entries 0 to 7 stay, and the new one
    // lands at index 8.
    if (history.size() > move_number) {
        history.resize(move_number);
    }
    history.push_back(entry_of(*this));
}

void Game::play_pass_of(int colour) {
    set_to_move(colour);
    play_move(colour, PASS);
}

// Every move appended one entry to both hash histories, so stepping back drops the last one
// and stepping forward appends the hashes of the entry stepped to.  The entry stepped back to
// is the current position again, also when the position was left with another side to move or
// without its passes (SuperkoPosition::set_to_move, clear_passes).
bool Game::undo_move() {
    // The size tests guarantee that the entry to copy exists and that each hash history still has
    // a last element after the pop.
    if (move_number == 0 || history.size() < move_number || hash_history.size() < 2 ||
        ko_hash_history.size() < 2) {
        return false;
    }
    static_cast<Position&>(*this) = history[move_number - 1];
    ko_hash_history.pop_back();
    hash_history.pop_back();
    // The last entry may still hold the hash of the position as it was left, so it is replaced by
    // the hash just restored.
    hash_history.back() = hash;
    return true;
}

bool Game::forward_move() {
    if (history.size() <= move_number + 1) {
        return false;
    }
    static_cast<Position&>(*this) = history[move_number + 1];
    // Pushed after the copy, since hash and ko_hash must be those of the restored position.
    ko_hash_history.push_back(ko_hash);
    hash_history.push_back(hash);
    return true;
}

void Game::add_setup_step() {
    SuperkoPosition::add_setup_step();
    if (history.size() > move_number) {
        history.resize(move_number);
    }
    history.push_back(entry_of(*this));
}

void Game::refresh_history_entry() {
    // Later entries stay, so redo remains possible after a refresh.
    if (history.size() > move_number) {
        history[move_number] = entry_of(*this);
    }
}

void Game::restart_history() {
    // Zeroed before the entry is made, so the entry carries number 0 as well. The hash histories
    // are not shortened here.
    move_number = 0;
    history.assign(1, entry_of(*this));
}

void Game::start_after_handicap(int stones) {
    // The handicap is set before the history restarts, so that undo back to the start keeps it.
    set_to_move(WHITE);
    handicap = stones;
    restart_history();
}

bool Game::set_fixed_handicap(int stones) {
    const int size = board_size;
    if (stones < 2 || stones > 9 || size <= 6) {
        return false;
    }
    // Five or more stones use the middle lines, which an even size lacks; 7x7 takes at most four.
    if (stones >= 5 && (size % 2 == 0 || size == 7)) {
        return false;
    }
    // For 19x19 b, c and m are 3, 15 and 9; for 9x9 they are 2, 6 and 4.
    const int b = size > 12 ? 3 : 2;
    const int c = size - 1 - b;
    const int m = size / 2;
    int points[9][2];
    int count = 0;
    auto add = [&](int x, int y) {
        points[count][0] = x;
        points[count][1] = y;
        count++;
    };
    add(c, c);
    add(b, b);
    if (stones >= 3) add(b, c);
    if (stones >= 4) add(c, b);
    // The centre is used for odd counts only: 6 is four corners and two sides, 7 adds the centre,
    // 8 is corners and four sides, 9 adds the centre again. count therefore ends equal to stones.
    if (stones >= 5 && stones % 2 == 1) add(m, m);
    if (stones >= 6) {
        add(c, m);
        add(b, m);
    }
    if (stones >= 8) {
        add(m, c);
        add(m, b);
    }
    // All points are tested before the first stone is played, so a refusal leaves the board
    // untouched.
    for (int i = 0; i < count; i++) {
        if (squares[xy_to_vertex(points[i][0], points[i][1])] != EMPTY) {
            return false;
        }
    }
    for (int i = 0; i < count; i++) {
        play_move(BLACK, xy_to_vertex(points[i][0], points[i][1]));
    }
    // Replaces the entries the stones just recorded with a single one, so undo cannot take
    // handicap stones off one by one.
    start_after_handicap(stones);
    return true;
}

int colour_from_text(const std::string& word) {
    if (word == "b" || word == "black") return BLACK;
    if (word == "w" || word == "white") return WHITE;
    return -1;
}

bool Game::play_text_move(const std::string& colour_text, const std::string& vertex_text) {
    const int colour = colour_from_text(colour_text);
    if (colour < 0) return false;
    const int v = point_from_text(vertex_text);
    // 0 is how point_from_text refuses a text, so it must be tested before squares is read as a
    // point.
    if (v == 0 || squares[v] != EMPTY) return false;
    play_move(colour, v);
    return true;
}

void Game::set_time_control(int main_time, int byo_time, int byo_stones, int byo_periods) {
    clock.main_time = main_time;
    clock.byo_time = byo_time;
    clock.byo_stones = byo_stones;
    clock.byo_periods = byo_periods;
    // One stamp serves both players, so their turns start at the same instant; reset_players would
    // leave the old stamps in place.
    const TimeStamp now;
    for (int c = 0; c < 2; c++) {
        clock.remaining[c] = main_time;
        clock.stones_left[c] = byo_stones;
        clock.periods_left[c] = byo_periods;
        clock.in_byo[c] = main_time <= 0;
        clock.turn_start[c] = now;
    }
    clock.moves_left = moves_left_estimate(board_size);
}

void Game::display_state() const {
    log_printf("\nPasses: %d            Black (X) Prisoners: %d\n", passes, prisoners[BLACK]);
    log_printf(to_move == WHITE ? "White (O) to move" : "Black (X) to move");
    log_printf("    White (O) Prisoners: %d\n", prisoners[WHITE]);
    print(last_move);
    log_printf("Hash: %llX Ko-Hash: %llX\n\n", static_cast<unsigned long long>(hash),
               static_cast<unsigned long long>(ko_hash));
    clock.display();
}
