/*
 * Turns vertices into text such as "q16" and back, and draws the board on the log stream.
 * column_letter and letter_column are inverses and must change together, or printed coordinates
 * would no longer read back as the same point. Failure is reported differently each way:
 * move_to_text gives "error", point_from_text gives 0.
 */
#include <cctype>
#include <climits>

#include "rules/board.h"
#include "rules/log.h"

namespace {
// Column letters skip "i"; columns 25 and up continue in upper case (no board uses them).
char column_letter(int x) {
    if (x < 8) return static_cast<char>('a' + x);
    if (x < 25) return static_cast<char>('a' + x + 1);
    if (x < 33) return static_cast<char>('A' + x - 25);
    return static_cast<char>('A' + x - 24);
}

// The column of a letter, or -1.
int letter_column(char letter) {
    if (letter >= 'a' && letter <= 'h') return letter - 'a';
    if (letter >= 'j' && letter <= 'z') return letter - 'a' - 1;
    if (letter >= 'A' && letter <= 'H') return letter - 'A' + 25;
    if (letter >= 'J' && letter <= 'Z') return letter - 'A' + 24;
    return -1;
}

bool is_star_line(int line, int size) {
    const int t = size > 12 ? 3 : 2;
    return line == t || line == size / 2 || line == size - 1 - t;
}
}  // namespace

std::string Board::move_to_text(int vertex) const {
    if (vertex == PASS) return "pass";
    if (vertex == RESIGN) return "resign";
    if (vertex < 0 || vertex >= num_vertices) return "error";
    const int w = board_size + 2;
    // Undoes the one-wide border: on 19x19 w is 21, so vertex 352 gives x = 15 and y = 15, which
    // is "q16".
    const int x = vertex % w - 1;
    const int y = vertex / w - 1;
    // Border vertices are no points: they have no text.
    if (x < 0 || x >= board_size || y < 0 || y >= board_size) return "error";
    std::string text(1, column_letter(x));
    text += std::to_string(y + 1);
    return text;
}

void Board::print(int last_move) const {
    const int size = board_size;
    // An even size has no middle line, so it gets no stars.
    const bool stars = size >= 9 && size % 2 == 1;
    log_printf("\n   ");
    for (int x = 0; x < size; x++) log_printf("%c ", column_letter(x));
    log_printf("\n");
    for (int y = size - 1; y >= 0; y--) {
        log_printf("%2d", y + 1);
        // The bracket before the last move fills the gap to its left. For column 0 that gap
        // follows the row number; for other columns the point to the left prints it below, which
        // keeps each column two characters wide.
        log_printf(last_move == xy_to_vertex(0, y) ? "(" : " ");
        for (int x = 0; x < size; x++) {
            const int v = xy_to_vertex(x, y);
            const int sq = squares[v];
            if (sq == BLACK) {
                log_printf("X");
            } else if (sq == WHITE) {
                log_printf("O");
            } else if (stars && is_star_line(x, size) && is_star_line(y, size)) {
                log_printf("+");
            } else {
                log_printf(".");
            }
            if (last_move == v) {
                log_printf(")");
            } else if (x != size - 1 && last_move == xy_to_vertex(x + 1, y)) {
                log_printf("(");
            } else {
                log_printf(" ");
            }
        }
        log_printf("%2d\n", y + 1);
    }
    log_printf("   ");
    for (int x = 0; x < size; x++) log_printf("%c ", column_letter(x));
    log_printf("\n\n");
}

int Board::point_from_text(const std::string& text) const {
    if (text.size() < 2) return 0;
    const unsigned char first = static_cast<unsigned char>(text[0]);
    const unsigned char second = static_cast<unsigned char>(text[1]);
    if (!std::isalpha(first) || !std::isdigit(second) || first == 'i') return 0;
    // Case matters: "q16" is column 15, but "Q16" is column 40 and is refused on a 19x19 board.
    const int x = letter_column(static_cast<char>(first));
    if (x < 0) return 0;
    // The row: the leading digits after the letter, the rest ignored; a number too large
    // for an int is refused.
    long long row = 0;
    for (size_t i = 1; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); i++) {
        row = row * 10 + (text[i] - '0');
        // Tested after each digit, so row itself cannot overflow however long the text is.
        if (row > INT_MAX) return 0;
    }
    // Row 0 becomes y = -1 and is refused below.
    const int y = static_cast<int>(row) - 1;
    if (x >= board_size || y < 0 || y >= board_size) return 0;
    return xy_to_vertex(x, y);
}
