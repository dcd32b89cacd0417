// The SGF writer and the SGF point text of a vertex.

#include "records/sgf_writer.h"

#include <cmath>
#include <cstdio>

#include "evaluation/dead_stones.h"

namespace {

// Plain decimal with up to nine significant digits and no trailing zeros: 7.5, 0.5, 12, 361.
std::string number_text(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

}  // namespace

std::string move_to_sgf(const Board& board, int vertex) {
    const int board_size = board.board_size;
    if (vertex == PASS || vertex == RESIGN) {
        return board_size <= 19 ? "tt" : "";
    }
    const int w = board_size + 2;
    if (vertex < 0 || vertex >= w * w) {
        return "error";
    }
    std::string text;
    text.push_back(static_cast<char>('a' + vertex % w - 1));
    text.push_back(static_cast<char>('a' + board_size - vertex / w));
    return text;
}

std::string sgf_from_game(const Game& game) {
    std::string text = "(;GM[1]FF[4]RU[Chinese]";
    text += "SZ[" + std::to_string(game.board_size) + "]";
    text += "KM[" + number_text(game.komi) + "]";
    text += "PB[Norvu 0.6.2]";
    text += "PW[Human]";

    const float score = final_area_score(game);
    if (score > 0.0f) {
        text += "RE[B+" + number_text(score) + "]";
    } else {
        text += "RE[W+" + number_text(std::fabs(score)) + "]";
    }

    // The start position's stones, column by column from the left, each column from the
    // bottom up: the black ones after the handicap, then the white ones, so that the text
    // read back gives the same start position and score.
    const SuperkoPosition& start = game.history.empty() ? game : game.history.front();
    std::string stones[2];
    for (int x = 0; x < start.board_size; ++x) {
        for (int y = 0; y < start.board_size; ++y) {
            const int vertex = start.xy_to_vertex(x, y);
            const int colour = start.squares[vertex];
            if (colour == BLACK || colour == WHITE) {
                stones[colour] += "[" + move_to_sgf(start, vertex) + "]";
            }
        }
    }
    if (game.handicap > 0) {
        text += "HA[" + std::to_string(game.handicap) + "]";
    }
    if (!stones[BLACK].empty()) {
        text += "AB" + stones[BLACK];
    }
    if (!stones[WHITE].empty()) {
        text += "AW" + stones[WHITE];
    }
    text += "\n";

    // Every history entry after the start; the colour of a move is the one that is not to
    // move after it.
    for (std::size_t k = 1; k < game.history.size(); ++k) {
        const SuperkoPosition& after = game.history[k];
        text += after.to_move == WHITE ? ";B[" : ";W[";
        text += move_to_sgf(after, after.last_move);
        text += "]";
        if (k % 10 == 0) {
            text += "\n";
        }
    }
    text += ")";
    return text;
}
