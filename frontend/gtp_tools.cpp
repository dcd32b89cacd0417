// The analysis commands: the influence map, self-play ("auto") and single moves ("go"), the
// playout benchmark, the proof-number scan and the two network commands.

#include <string>
#include <vector>

#include "evaluation/influence.h"
#include "evaluation/network.h"
#include "frontend/gtp.h"
#include "frontend/gtp_commands.h"
#include "rules/game.h"
#include "rules/log.h"
#include "search/proof_search.h"
#include "tools/playout_benchmark.h"

void print_influence_map(const Game& game, const std::vector<int>& map) {
    const int size = game.get_board_size();
    std::string text;
    for (int y = size - 1; y >= 0; y--) {
        for (int x = 0; x < size; x++) {
            const int vertex = game.xy_to_vertex(x, y);
            const int value = map[vertex];
            const int square = game.get_square(vertex);
            if (value > 0) {
                text += square == BLACK ? "X " : square == WHITE ? "w " : "x ";
            } else if (value < 0) {
                text += square == BLACK ? "b " : square == WHITE ? "O " : "o ";
            } else {
                text += ". ";
            }
        }
        text += '\n';
        log_printf("%s", text.c_str());
        text.clear();
    }
}

void gtp_influence(Game& game, int, const std::string&) {
    std::vector<int> map;
    dilation_erosion_map_21(map, game);
    print_influence_map(game, map);
}

// Self-play until a move leaves two or more consecutive passes, or the game has no room for
// another move; no reply.
void gtp_auto(Game& game, int, const std::string&) {
    while (game.has_room_for(1)) {
        think_and_play(game, game.get_to_move(), 0, [&](int) { game.display_state(); });
        if (game.passes >= 2) {
            return;
        }
    }
    log_printf("%s\n", GTP_GAME_TOO_LONG);
}

// One move for the side to move, shown on the log stream; no reply.
void gtp_go(Game& game, int, const std::string&) {
    if (!game.has_room_for(1)) {
        log_printf("%s\n", GTP_GAME_TOO_LONG);
        return;
    }
    think_and_play(game, game.get_to_move(), 0,
                   [&](int move) { log_printf("%s\n", game.move_to_text(move).c_str()); });
}

void gtp_bench(Game& game, int, const std::string&) { playout_benchmark(game); }

void gtp_pn(Game& game, int, const std::string&) {
    ProofSearch search(game);
    search.scan_groups();
}

void gtp_netbench(Game& game, int, const std::string&) { NeuralNet::get()->benchmark(game); }

void gtp_predict(Game& game, int, const std::string&) { NeuralNet::get()->move_probabilities(game, 2); }
