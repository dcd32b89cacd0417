/*
 * Turns ASCII diagrams and lists of move texts into positions, and boards back into text, so that
 * tests can state and compare positions as strings. Move-text lists are first drawn as a diagram,
 * so both ways of building a position end in the same parser and the same checks. Bad input is
 * reported as a non-fatal test failure and a usable value is still returned, so the calling test
 * runs on. A separate helper collects the output of a shell command.
 */
#include "tests/support/fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <vector>

namespace fixture {

SuperkoPosition position_from_text(const std::string& diagram, int to_move, float komi) {
    std::vector<std::string> rows;
    std::istringstream in(diagram);
    std::string line;
    while (std::getline(in, line)) {
        std::string row;
        for (char ch : line) {
            if (ch == ' ' || ch == '\t' || ch == '\r') continue;
            row += ch;
        }
        if (!row.empty()) rows.push_back(row);
    }
    SuperkoPosition pos;
    const int size = static_cast<int>(rows.size());
    if (!Board::is_valid_size(size)) {
        // ADD_FAILURE does not leave the function, so a small valid position is returned for the
        // caller to go on with.
        ADD_FAILURE() << "diagram has " << size << " rows";
        pos.init(2, komi);
        return pos;
    }
    pos.init(size, komi);
    // All row lengths are checked before the first stone is placed, which keeps rows[r][x] below
    // in range.
    for (int r = 0; r < size; r++) {
        if (static_cast<int>(rows[r].size()) != size) {
            ADD_FAILURE() << "diagram row " << r << " has " << rows[r].size() << " points, not " << size;
            pos.init(2, komi);
            return pos;
        }
    }
    for (int r = 0; r < size; r++) {
        // Row 0 is the top of the diagram but y counts from the bottom: with size 3, row 0 becomes
        // y 2 and row 2 becomes y 0.
        const int y = size - 1 - r;
        for (int x = 0; x < size; x++) {
            const char ch = rows[r][x];
            if (ch == 'X' || ch == 'O') {
                pos.place_stone(ch == 'X' ? BLACK : WHITE, pos.xy_to_vertex(x, y));
            } else if (ch != '.' && ch != '+') {
                ADD_FAILURE() << "diagram has the character '" << ch << "'";
            }
        }
    }
    // A capture during placing shows up as a prisoner or as points that no longer add up; a 3x3
    // diagram must end with stones and empty points totalling 9.
    if (pos.prisoners[BLACK] != 0 || pos.prisoners[WHITE] != 0 ||
        pos.stones_on_board[BLACK] + pos.stones_on_board[WHITE] + pos.empty_count != size * size) {
        ADD_FAILURE() << "diagram holds a string without a liberty";
    }
    // The side to move is set directly, so both hashes are recomputed after it, and the histories
    // are then cut to this one entry, dropping what init and the placing left there.
    pos.to_move = to_move;
    pos.ko_hash = pos.compute_ko_hash();
    pos.compute_hash();
    pos.ko_hash_history.assign(1, pos.ko_hash);
    pos.hash_history.assign(1, pos.hash);
    return pos;
}

SuperkoPosition position_with_stones(int size, std::initializer_list<const char*> black,
                                     std::initializer_list<const char*> white, int to_move, float komi) {
    SuperkoPosition pos;
    pos.init(size, komi);
    std::string diagram;
    std::vector<std::string> rows(static_cast<size_t>(size), std::string(static_cast<size_t>(size), '.'));
    for (int colour = 0; colour < 2; colour++) {
        for (const char* text : colour == BLACK ? black : white) {
            const int v = vertex_at(pos, text);
            // vertex_at has already failed the test for a bad text and returned 0, so the stone is
            // just left out.
            if (v <= 0) continue;
            const auto xy = pos.vertex_to_xy(v);
            rows[static_cast<size_t>(size - 1 - xy.second)][static_cast<size_t>(xy.first)] = colour == BLACK ? 'X' : 'O';
        }
    }
    for (const std::string& row : rows) diagram += row + "\n";
    return position_from_text(diagram, to_move, komi);
}

std::string board_to_text(const Board& board) {
    std::string text;
    const int size = board.board_size;
    for (int y = size - 1; y >= 0; y--) {
        for (int x = 0; x < size; x++) {
            const int sq = board.squares[board.xy_to_vertex(x, y)];
            text += sq == BLACK ? 'X' : sq == WHITE ? 'O' : '.';
        }
        text += '\n';
    }
    return text;
}

int vertex_at(const Board& board, const std::string& text) {
    if (text == "pass") return PASS;
    // Searching by the printed form means a text matches only if it is spelled exactly as
    // move_to_text writes it.
    for (int v = 0; v < board.num_vertices; v++) {
        if (board.is_on_board(v) && board.move_to_text(v) == text) return v;
    }
    ADD_FAILURE() << "no point " << text << " on a " << board.board_size << "x" << board.board_size << " board";
    return 0;
}

std::string stones_of(const Board& board, int colour) {
    std::vector<std::string> points;
    for (int v = 0; v < board.num_vertices; ++v) {
        if (board.squares[v] == colour) {
            points.push_back(board.move_to_text(v));
        }
    }
    // Byte order is not numeric order: "a10" comes before "a2".
    std::sort(points.begin(), points.end());
    std::string text;
    for (const std::string& point : points) {
        text += (text.empty() ? "" : " ") + point;
    }
    return text;
}

std::string run_command(const std::string& command) {
#ifdef _WIN32
    FILE* pipe = _popen(command.c_str(), "r");
#else
    FILE* pipe = popen(command.c_str(), "r");
#endif
    std::string output;
    if (pipe == nullptr) {
        return output;
    }
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        // Appending by length keeps zero bytes in the output.
        output.append(buffer, n);
    }
#ifdef _WIN32
    _pclose(pipe);
#else
    pclose(pipe);
#endif
    return output;
}

}  // namespace fixture
