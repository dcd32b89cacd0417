// The SGF writer and the SGF point text of a vertex.
//
// The writer writes the game's history as the reader replays it: each step between two history
// entries becomes the node that makes the one from the other.  A step is a move when playing
// a stone or a pass on the earlier entry gives the later one, and a setup node (AE, AB, AW with
// PL) otherwise.  What a step leaves that its node does not make (a side to move set by PL, a
// komi or handicap given after the start) follows in a node of game information of its own,
// which the reader applies in place.

#include "records/sgf_writer.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "evaluation/dead_stones.h"

namespace {

// Plain decimal with up to nine significant digits and no trailing zeros: 7.5, 0.5, 12, 361.
std::string number_text(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

const char* colour_letter(int colour) { return colour == BLACK ? "B" : "W"; }

bool same_move(int a, int b) {
    // A resignation is written, and read back, as a pass.
    const auto pass_like = [](int m) { return m == PASS || m == RESIGN; };
    return a == b || (pass_like(a) && pass_like(b));
}

// Whether two entries hold the same stones, prisoners, passes, ko and last moves: what a move
// decides.  The side to move, komi and handicap are left out, since a later node may set
// them in place.
bool same_after_move(const SuperkoPosition& a, const SuperkoPosition& b) {
    return a.ko_hash == b.ko_hash &&
           std::equal(a.squares, a.squares + a.num_vertices, b.squares) &&
           a.prisoners[BLACK] == b.prisoners[BLACK] && a.prisoners[WHITE] == b.prisoners[WHITE] &&
           a.passes == b.passes && a.ko_point == b.ko_point && same_move(a.last_move, b.last_move) &&
           same_move(a.previous_move, b.previous_move);
}

// The move that takes the entry before to the entry after, as SuperkoPosition::play_move plays
// it: true with its colour in *colour and the position it makes in *made, or false when the
// step is not a move (a setup).  A pass is the side to move's: the reader hands the turn to a
// passing colour before the pass, in the entry before it, so the entry's side to move is the
// colour that passed.
bool find_move(const SuperkoPosition& before, const SuperkoPosition& after, int* colour,
               SuperkoPosition* made) {
    const int vertex = after.last_move;
    int candidates[2] = {before.to_move, !before.to_move};
    int count = 2;
    if (vertex == PASS || vertex == RESIGN) {
        count = 1;
    } else if (!before.is_on_board(vertex) || before.squares[vertex] != EMPTY) {
        return false;
    } else if (after.squares[vertex] == BLACK || after.squares[vertex] == WHITE) {
        candidates[0] = after.squares[vertex];
        count = 1;
    }
    for (int k = 0; k < count; ++k) {
        *made = before;
        made->play_move(candidates[k], vertex);
        if (same_after_move(*made, after)) {
            *colour = candidates[k];
            return true;
        }
    }
    return false;
}

// The points of a board, column by column from the left and each column from the bottom up.
template <class Visit>
void for_each_point(const Board& board, Visit visit) {
    for (int x = 0; x < board.board_size; ++x) {
        for (int y = 0; y < board.board_size; ++y) {
            visit(board.xy_to_vertex(x, y));
        }
    }
}

std::string point_list(const Board& board, const std::vector<int>& points) {
    std::string text;
    for (const int v : points) {
        text += "[" + move_to_sgf(board, v) + "]";
    }
    return text;
}

// The setup node that turns the stones of before into those of after, with the side to move
// after it.  A setup that changed no stone still is one step of the game: it lists one point
// as it stands.
std::string setup_node(const SuperkoPosition& before, const SuperkoPosition& after) {
    std::vector<int> changed[3];  // EMPTY, BLACK, WHITE: the points that became that
    for_each_point(after, [&](int v) {
        if (after.squares[v] != before.squares[v]) {
            changed[after.squares[v] == BLACK ? 1 : after.squares[v] == WHITE ? 2 : 0].push_back(v);
        }
    });
    if (changed[0].empty() && changed[1].empty() && changed[2].empty()) {
        const int v = after.xy_to_vertex(0, after.board_size - 1);
        changed[after.squares[v] == BLACK ? 1 : after.squares[v] == WHITE ? 2 : 0].push_back(v);
    }
    std::string text = ";";
    const char* names[3] = {"AE", "AB", "AW"};
    for (int k = 0; k < 3; ++k) {
        if (!changed[k].empty()) {
            text += names[k] + point_list(after, changed[k]);
        }
    }
    return text + "PL[" + colour_letter(after.to_move) + "]";
}

// The game information an entry holds beyond what the node that made it gives (made: the
// entry as that node alone leaves it), as the properties of a node that sets them in place.
std::string information_change(const SuperkoPosition& made, const SuperkoPosition& entry) {
    std::string text;
    if (entry.komi != made.komi) {
        text += "KM[" + number_text(entry.komi) + "]";
    }
    if (entry.handicap != made.handicap) {
        text += "HA[" + std::to_string(entry.handicap) + "]";
    }
    if (entry.to_move != made.to_move) {
        text += "PL[" + std::string(colour_letter(entry.to_move)) + "]";
    }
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

    const SuperkoPosition& start = game.history.empty() ? game : game.history.front();
    text += "KM[" + number_text(start.komi) + "]";
    text += "PB[Norvu 0.6.2]";
    text += "PW[Human]";

    const float score = final_area_score(game);
    if (score > 0.0f) {
        text += "RE[B+" + number_text(score) + "]";
    } else if (score < 0.0f) {
        text += "RE[W+" + number_text(-score) + "]";
    } else {
        text += "RE[0]";  // a draw
    }

    // The nodes after the root, one per history step, and the colour of the first move among
    // them.
    std::vector<std::string> nodes;
    int first_move_colour = -1;
    for (std::size_t k = 1; k < game.history.size(); ++k) {
        const SuperkoPosition& before = game.history[k - 1];
        const SuperkoPosition& after = game.history[k];
        int colour = EMPTY;
        SuperkoPosition made;  // the entry as the step's node alone leaves it
        if (find_move(before, after, &colour, &made)) {
            if (first_move_colour < 0) {
                first_move_colour = colour;
            }
            nodes.push_back(std::string(";") + colour_letter(colour) + "[" +
                            move_to_sgf(after, after.last_move) + "]");
        } else {
            nodes.push_back(setup_node(before, after));
            made = before;
            made.to_move = after.to_move;
        }
        if (const std::string change = information_change(made, after); !change.empty()) {
            nodes.push_back(";" + change);
        }
    }

    // The start position's stones: the black ones after the handicap, then the white ones.
    std::vector<int> stones[2];
    for_each_point(start, [&](int v) {
        if (start.squares[v] == BLACK || start.squares[v] == WHITE) {
            stones[start.squares[v]].push_back(v);
        }
    });
    if (start.handicap > 0) {
        text += "HA[" + std::to_string(start.handicap) + "]";
    }
    if (!stones[BLACK].empty()) {
        text += "AB" + point_list(start, stones[BLACK]);
    }
    if (!stones[WHITE].empty()) {
        text += "AW" + point_list(start, stones[WHITE]);
    }
    // The reader gives the start to Black, or, when the root sets stones, to the colour of the
    // first move (without a move, to the colour opposite the last stone listed); PL is written
    // only where that is not the side to move at the start.
    int read_to_move = BLACK;
    if (!stones[BLACK].empty() || !stones[WHITE].empty()) {
        read_to_move = first_move_colour >= 0 ? first_move_colour : stones[WHITE].empty() ? WHITE : BLACK;
    }
    if (start.to_move != read_to_move) {
        text += std::string("PL[") + colour_letter(start.to_move) + "]";
    }
    text += "\n";

    // Ten nodes to a line.
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        text += nodes[k];
        if ((k + 1) % 10 == 0) {
            text += "\n";
        }
    }
    text += ")";
    return text;
}
