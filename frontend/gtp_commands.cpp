// The game and play commands that act on the game directly: size, clearing, komi, moves, undo,
// the board display, the quick score, the time commands, handicap and chat.

#include "frontend/gtp_commands.h"

#include <climits>
#include <cmath>

#include "frontend/gtp.h"
#include "rules/game.h"

namespace {

void reply_empty(int id) { gtp_printf(id, "%s", ""); }

}  // namespace

int gtp_colour(const std::string& word) {
    if (word == "b" || word == "black") {
        return BLACK;
    }
    if (word == "w" || word == "white") {
        return WHITE;
    }
    return -1;
}

int gtp_centiseconds(long long seconds) {
    // Seconds arrive as ints, so the product fits in 64 bits.
    const long long centiseconds = seconds * 100;
    if (centiseconds > INT_MAX) {
        return INT_MAX;
    }
    if (centiseconds < INT_MIN) {
        return INT_MIN;
    }
    return int(centiseconds);
}

std::string gtp_score_text(float score) {
    char text[64];
    if (score < -0.1f) {
        std::snprintf(text, sizeof text, "W+%3.1f", -score);
    } else if (score > 0.1f) {
        std::snprintf(text, sizeof text, "B+%3.1f", score);
    } else {
        std::snprintf(text, sizeof text, "0");
    }
    return text;
}

std::string gtp_stone_list(const Game& game) {
    std::string list;
    const int size = game.get_board_size();
    for (int x = 0; x < size; x++) {
        for (int y = 0; y < size; y++) {
            const int vertex = game.xy_to_vertex(x, y);
            if (game.get_square(vertex) == BLACK || game.get_square(vertex) == WHITE) {
                if (!list.empty()) {
                    list += ' ';
                }
                list += game.move_to_text(vertex);
            }
        }
    }
    return list;
}

void gtp_boardsize(Game& game, int id, const std::string& text) {
    GtpArgs args(text);
    int size = 0;
    args >> size;
    if (!args.ok()) {
        gtp_fail_printf(id, "syntax not understood");
    } else if (!Board::is_valid_size(size)) {
        gtp_fail_printf(id, "unacceptable size");
    } else {
        game.init(size);
        reply_empty(id);
    }
}

void gtp_clear_board(Game& game, int id, const std::string&) {
    game.reset_game();
    reply_empty(id);
}

void gtp_komi(Game& game, int id, const std::string& text) {
    GtpArgs args(text);
    float komi = 0.0f;
    args >> komi;
    if (!args.ok() || !std::isfinite(komi)) {
        gtp_fail_printf(id, "syntax not understood");
        return;
    }
    game.komi = komi;
    reply_empty(id);
}

// A text holding "pass" or "resign" anywhere is a pass by the side to move, whatever colour it
// names.
void gtp_play(Game& game, int id, const std::string& text) {
    if (text.find("pass") != std::string::npos || text.find("resign") != std::string::npos) {
        game.play_move(game.get_to_move(), PASS);
        reply_empty(id);
        return;
    }
    GtpArgs args(text);
    std::string colour;
    std::string vertex;
    args >> colour >> vertex;
    if (!args.ok()) {
        gtp_fail_printf(id, "syntax not understood");
    } else if (game.play_text_move(colour, vertex)) {
        reply_empty(id);
    } else {
        gtp_fail_printf(id, "illegal move");
    }
}

void gtp_undo(Game& game, int id, const std::string&) {
    if (game.undo_move()) {
        reply_empty(id);
    } else {
        gtp_fail_printf(id, "cannot undo");
    }
}

void gtp_showboard(Game& game, int id, const std::string&) {
    reply_empty(id);
    game.display_state();
}

void gtp_mc_score(Game& game, int id, const std::string&) {
    gtp_printf(id, "%s", gtp_score_text(game.quick_score(game.komi)).c_str());
}

// Main time, byo-yomi time (seconds) and byo-yomi stones.  Negative values are refused.
void gtp_time_settings(Game& game, int id, const std::string& text) {
    GtpArgs args(text);
    int main_time = 0;
    int byo_time = 0;
    int byo_stones = 0;
    args >> main_time >> byo_time >> byo_stones;
    if (!args.ok() || main_time < 0 || byo_time < 0 || byo_stones < 0) {
        gtp_fail_printf(id, "syntax not understood");
        return;
    }
    game.set_time_control(gtp_centiseconds(main_time), gtp_centiseconds(byo_time), byo_stones, 0);
    reply_empty(id);
}

// The type word decides which numbers follow: "none", "absolute" (main), "canadian" (main,
// byo-yomi time, stones) or "byoyomi" (main, period time, periods), tested in this order
// anywhere in the word.  Nothing changes unless every number was read.
void gtp_kgs_time_settings(Game& game, int id, const std::string& text) {
    GtpArgs args(text);
    std::string type;
    args >> type;
    int main_time = 0;
    int byo_time = 0;
    int count = 0;
    int settings[4] = {0, 0, 0, 0};
    bool known = true;
    if (!args.ok()) {
        known = false;
    } else if (type.find("none") != std::string::npos) {
        settings[0] = 180000;
    } else if (type.find("absolute") != std::string::npos) {
        args >> main_time;
        settings[0] = gtp_centiseconds(main_time);
    } else if (type.find("canadian") != std::string::npos) {
        args >> main_time >> byo_time >> count;
        settings[0] = gtp_centiseconds(main_time);
        settings[1] = gtp_centiseconds(byo_time);
        settings[2] = count;
    } else if (type.find("byoyomi") != std::string::npos) {
        args >> main_time >> byo_time >> count;
        settings[0] = gtp_centiseconds(main_time);
        settings[1] = gtp_centiseconds(byo_time);
        settings[3] = count;
    } else {
        known = false;
    }
    if (!known || !args.ok() || main_time < 0 || byo_time < 0 || count < 0) {
        gtp_fail_printf(id, "syntax not understood");
        return;
    }
    game.set_time_control(settings[0], settings[1], settings[2], settings[3]);
    reply_empty(id);
}

void gtp_fixed_handicap(Game& game, int id, const std::string& text) {
    GtpArgs args(text);
    int stones = 0;
    args >> stones;
    if (!args.ok() || !game.set_fixed_handicap(stones)) {
        gtp_fail_printf(id, "Not a valid number of handicap stones");
        return;
    }
    gtp_printf(id, "%s", gtp_stone_list(game).c_str());
}

// Every vertex word is played as a Black stone; unplayable ones are skipped and turn the
// reply into "illegal move", but the others are still placed.
void gtp_set_free_handicap(Game& game, int id, const std::string& text) {
    GtpArgs args(text);
    bool all_placed = true;
    std::string vertex;
    while (args >> vertex, args.ok()) {
        if (game.play_text_move("black", vertex)) {
            game.handicap++;
        } else {
            all_placed = false;
        }
    }
    if (all_placed) {
        gtp_printf(id, "%s", gtp_stone_list(game).c_str());
    } else {
        gtp_fail_printf(id, "illegal move");
    }
}

void gtp_kgs_chat(Game&, int id, const std::string& text) {
    GtpArgs args(text);
    std::string word;
    while (args >> word, args.ok()) {
    }
    gtp_fail_printf(id, "I'm a go bot, not a chat bot.");
}
