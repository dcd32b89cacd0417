// The game and play commands that act on the game directly: size, clearing, komi, moves, undo,
// the board display, the quick score, the time commands, handicap and chat.

#include "frontend/gtp_commands.h"

#include <climits>
#include <cmath>

#include "frontend/gtp.h"
#include "rules/game.h"

const char* const GTP_GAME_TOO_LONG = "game too long";

namespace {

// Komi beyond the points of the largest board (25 x 25) belongs to no game, and would take the
// playout scores out of their range.
constexpr float MAX_KOMI = 625.0f;

}  // namespace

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
        // A new board, prisoners and history; the komi stays, since controllers send "komi"
        // before "boardsize" and again only when it changes.
        game.init(size, game.komi);
    }
}

void gtp_clear_board(Game& game, int, const std::string&) { game.reset_game(); }

void gtp_komi(Game& game, int id, const std::string& text) {
    GtpArgs args(text);
    float komi = 0.0f;
    args >> komi;
    if (!args.ok() || !(komi >= -MAX_KOMI && komi <= MAX_KOMI)) {
        gtp_fail_printf(id, "syntax not understood");
        return;
    }
    game.set_komi(komi);
}

// A colour word and a vertex word.  "pass" as the vertex is a pass by the colour named, and so
// is "resign", which controllers send when a player gives up.
void gtp_play(Game& game, int id, const std::string& text) {
    GtpArgs args(text);
    std::string colour;
    std::string vertex;
    args >> colour >> vertex;
    const bool pass = vertex == "pass" || vertex == "resign";
    if (!args.ok()) {
        gtp_fail_printf(id, "syntax not understood");
    } else if (!game.has_room_for(1)) {
        gtp_fail_printf(id, "%s", GTP_GAME_TOO_LONG);
    } else if (pass && colour_from_text(colour) >= 0) {
        game.play_pass_of(colour_from_text(colour));
    } else if (pass || !game.play_text_move(colour, vertex)) {
        gtp_fail_printf(id, "illegal move");
    }
}

void gtp_undo(Game& game, int id, const std::string&) {
    if (!game.undo_move()) {
        gtp_fail_printf(id, "cannot undo");
    }
}

void gtp_showboard(Game& game, int, const std::string&) { game.display_state(); }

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
}

// KGS's "none" is played as thirty minutes of absolute time.
constexpr int KGS_NONE_MAIN_TIME = 180000;

// The type word decides which numbers follow: "none", "absolute" (main), "canadian" (main,
// byo-yomi time, stones) or "byoyomi" (main, period time, periods); any other word fails.
// Nothing changes unless every number was read.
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
    } else if (type == "none") {
        settings[0] = KGS_NONE_MAIN_TIME;
    } else if (type == "absolute") {
        args >> main_time;
        settings[0] = gtp_centiseconds(main_time);
    } else if (type == "canadian") {
        args >> main_time >> byo_time >> count;
        settings[0] = gtp_centiseconds(main_time);
        settings[1] = gtp_centiseconds(byo_time);
        settings[2] = count;
    } else if (type == "byoyomi") {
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
}

const char* const GTP_BAD_HANDICAP = "Not a valid number of handicap stones";

bool gtp_refuse_handicap(const Game& game, int id, bool read, long long count) {
    const int points = game.get_board_size() * game.get_board_size();
    if (game.stones_on_board[BLACK] + game.stones_on_board[WHITE] != 0) {
        gtp_fail_printf(id, "board not empty");
    } else if (!read || count < 2 || count > points - 1) {
        gtp_fail_printf(id, "%s", GTP_BAD_HANDICAP);
    } else {
        return false;
    }
    return true;
}

void gtp_fixed_handicap(Game& game, int id, const std::string& text) {
    GtpArgs args(text);
    int stones = 0;
    args >> stones;
    if (gtp_refuse_handicap(game, id, args.ok(), stones)) {
        return;
    }
    if (!game.set_fixed_handicap(stones)) {
        gtp_fail_printf(id, "%s", GTP_BAD_HANDICAP);
        return;
    }
    gtp_printf(id, "%s", gtp_stone_list(game).c_str());
}

// Black stones on the vertices given, as the start of the game.  Two to one less than the
// board's points; any vertex that cannot take a stone (off the board, not a point, given
// twice) fails the whole list, and the game stays as it was.
void gtp_set_free_handicap(Game& game, int id, const std::string& text) {
    GtpArgs args(text);
    std::vector<std::string> vertices;
    std::string word;
    while (args >> word, args.ok()) {
        vertices.push_back(word);
    }
    if (gtp_refuse_handicap(game, id, true, static_cast<long long>(vertices.size()))) {
        return;
    }
    // Placed on a copy of the game with a history of its own, so that a refused vertex leaves
    // the game untouched.
    Game placed = game;
    placed.restart_history();
    for (const std::string& vertex : vertices) {
        if (!placed.play_text_move("black", vertex)) {
            gtp_fail_printf(id, "illegal move");
            return;
        }
    }
    placed.start_after_handicap(int(vertices.size()));
    game = std::move(placed);
    gtp_printf(id, "%s", gtp_stone_list(game).c_str());
}

void gtp_kgs_chat(Game&, int id, const std::string& text) {
    GtpArgs args(text);
    std::string word;
    while (args >> word, args.ok()) {
    }
    gtp_fail_printf(id, "I'm a go bot, not a chat bot.");
}
