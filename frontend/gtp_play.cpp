// The commands that search, score with the dead-stone estimate or load a game record:
// move generation with the pondering after it, the final score and status lists, the time
// left, free handicap placement and "loadsgf".

#include <algorithm>
#include <exception>
#include <string>
#include <vector>

#include "evaluation/dead_stones.h"
#include "frontend/gtp.h"
#include "frontend/gtp_commands.h"
#include "records/sgf_node.h"
#include "rules/game.h"
#include "search/config.h"
#include "search/search.h"

void gtp_ponder(Game& game) {
    if (!cfg_allow_pondering || game.get_last_move() == RESIGN) {
        return;
    }
    Search search(game);
    search.ponder();
}

namespace {

// Reads the colour word of the two move-generation commands; replies the failure and returns
// -1 when there is none, it is not a colour or the game has no room for another move.
int read_move_colour(const Game& game, int id, const std::string& text) {
    GtpArgs args(text);
    std::string word;
    args >> word;
    if (!args.ok()) {
        gtp_fail_printf(id, "syntax not understood");
        return -1;
    }
    const int colour = colour_from_text(word);
    if (colour < 0) {
        gtp_fail_printf(id, "syntax error");
    } else if (!game.has_room_for(1)) {
        gtp_fail_printf(id, "%s", GTP_GAME_TOO_LONG);
        return -1;
    }
    return colour;
}

}  // namespace

int think_and_play(Game& game, int colour, int flags, const std::function<void(int move)>& then) {
    Search search(game);
    const int move = search.think(colour, flags);
    game.play_move(colour, move);
    if (then) {
        then(move);
    }
    return move;
}

// The reply comes before the search tree is freed; the pondering after it is the executor's.
void gtp_genmove(Game& game, int id, const std::string& text) {
    const int colour = read_move_colour(game, id, text);
    if (colour < 0) {
        return;
    }
    think_and_play(game, colour, 0, [&](int move) { gtp_printf(id, "%s", game.move_to_text(move).c_str()); });
}

void gtp_genmove_cleanup(Game& game, int id, const std::string& text) {
    const int colour = read_move_colour(game, id, text);
    if (colour < 0) {
        return;
    }
    game.clear_passes();
    const int move = think_and_play(game, colour, Search::AVOID_PASS);
    gtp_printf(id, "%s", game.move_to_text(move).c_str());
}

void gtp_final_score(Game& game, int id, const std::string&) {
    gtp_printf(id, "%s", gtp_score_text(final_area_score(game)).c_str());
}

// One line per string of the asked status ("alive" or "dead"): the string's stones from its id
// stone along its ring, the lines sorted and each string listed once.  "seki" is an empty
// list; any other word fails.
void gtp_final_status_list(Game& game, int id, const std::string& text) {
    GtpArgs args(text);
    std::string status;
    args >> status;
    if (!args.ok() || (status != "alive" && status != "dead" && status != "seki")) {
        gtp_fail_printf(id, "syntax not understood");
        return;
    }
    if (status == "seki") {
        return;
    }
    const bool want_dead = status == "dead";
    const std::vector<bool> dead = find_dead_stones(game);
    std::vector<std::string> lines;
    const int size = game.get_board_size();
    for (int x = 0; x < size; x++) {
        for (int y = 0; y < size; y++) {
            const int vertex = game.xy_to_vertex(x, y);
            const int square = game.get_square(vertex);
            if (square != BLACK && square != WHITE) {
                continue;
            }
            const bool is_dead = std::size_t(vertex) < dead.size() && dead[vertex];
            if (is_dead != want_dead) {
                continue;
            }
            std::string line;
            for (const int stone : game.string_stones_list(vertex)) {
                if (!line.empty()) {
                    line += ' ';
                }
                line += game.move_to_text(stone);
            }
            lines.push_back(line);
        }
    }
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    std::string list;
    for (const std::string& line : lines) {
        if (!list.empty()) {
            list += '\n';
        }
        list += line;
    }
    gtp_printf(id, "%s", list.c_str());
}

// A colour's remaining time and stones (Canadian) or periods (Japanese); the pondering after
// the reply is the executor's.  The turn's start stamp is left alone.  A negative time or
// count belongs to no clock.
void gtp_time_left(Game& game, int id, const std::string& text) {
    GtpArgs args(text);
    std::string word;
    int seconds = 0;
    int count = 0;
    args >> word >> seconds >> count;
    if (!args.ok() || seconds < 0 || count < 0) {
        gtp_fail_printf(id, "syntax not understood");
        return;
    }
    const int colour = colour_from_text(word);
    if (colour < 0) {
        gtp_fail_printf(id, "Color in time adjust not understood.");
        return;
    }
    game.clock.set_time_left(colour, gtp_centiseconds(seconds), count);
}

// Handicap stones of the controller's count chosen by the engine: the fixed pattern for up to
// nine, then the centres of empty 3x3 blocks on a grid, then searched Black moves.  The count
// is refused as by "set_free_handicap"; more than half the board places half of it.
void gtp_place_free_handicap(Game& game, int id, const std::string& text) {
    GtpArgs args(text);
    int stones = 0;
    args >> stones;
    if (gtp_refuse_handicap(game, id, args.ok(), stones)) {
        return;
    }
    const int size = game.get_board_size();
    // At most half the board is placed; the reply lists the stones.
    stones = std::min(stones, size * size / 2);

    // The fixed pattern takes as many of the first nine as the board accepts.
    int fixed = std::min(stones, 9);
    while (fixed >= 2 && !game.set_fixed_handicap(fixed)) {
        fixed--;
    }
    if (fixed < 2) {
        fixed = 0;
    }
    const int need = stones - fixed;
    int placed = 0;

    const int margin = size > 12 ? 3 : 2;
    const int last = size - 1 - margin;
    for (int step = (last - size / 2) / 2; step > 2 && placed < need; step >>= 1) {
        for (int x = margin; x <= last && placed < need; x += step) {
            for (int y = margin; y <= last && placed < need; y += step) {
                bool block_empty = true;
                for (int dx = -1; dx <= 1; dx++) {
                    for (int dy = -1; dy <= 1; dy++) {
                        if (game.get_square(game.xy_to_vertex(x + dx, y + dy)) != EMPTY) {
                            block_empty = false;
                        }
                    }
                }
                if (block_empty) {
                    game.play_move(BLACK, game.xy_to_vertex(x, y));
                    placed++;
                }
            }
        }
    }
    for (; placed < need; placed++) {
        think_and_play(game, BLACK, Search::AVOID_PASS);
    }

    game.start_after_handicap(stones);
    gtp_printf(id, "%s", gtp_stone_list(game).c_str());
}

// "loadsgf" file [move]: the first game of the file at the position before that move, with
// the move's colour to move (the whole main line when the number is missing, unreadable, 0 or
// past the last move), replaces the whole game, clock included.  A file that cannot be read or
// holds no usable Go game fails with the reader's text and changes nothing.
void gtp_loadsgf(Game& game, int id, const std::string& text) {
    GtpArgs args(text);
    std::string file;
    int move = 0;
    args.file_name(file) >> move;
    if (!args.ok()) {
        move = 0;
    }
    try {
        game = load_sgf_game(file, move);
    } catch (const std::exception& error) {
        gtp_fail_printf(id, "%s", error.what());
        return;
    }
    gtp_reply_empty(id);
}
