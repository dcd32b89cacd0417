#pragma once
// The stones of one position in flat fixed-size arrays: strings kept as rings with an id,
// liberty and stone counts per string, packed neighbour counts per point and a dense list of
// the empty points.  A Board is a plain value; playouts and simulations copy it and change the
// copy in place.  Placement allocates nothing.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "rules/types.h"

// --- Packed neighbour counts (Board::neighbour_counts) ---
// One 4-bit field per point content: black neighbours in bits 0-3, white in bits 4-7, empty in
// bits 8-11, so that one addition moves a neighbour from one field to another.  A border
// neighbour counts as one black and one white neighbour, so a point whose four neighbours are
// all own stones or border reads 4 in its own colour's field.

// What one neighbour of the content (BLACK, WHITE or EMPTY) adds to the packed counts.
constexpr std::uint16_t neighbour_unit(int content) {
    return static_cast<std::uint16_t>(1u << (4 * content));
}
// Neighbours of colour (BLACK or WHITE), border neighbours included: 0 to 4.
constexpr int colour_neighbours(std::uint16_t counts, int colour) {
    return (counts >> (4 * colour)) & 0xF;
}
// Empty neighbours: 0 to 4.
constexpr int empty_neighbours(std::uint16_t counts) { return colour_neighbours(counts, EMPTY); }
// Whether all four neighbours are stones of colour or border.
constexpr bool surrounded_by(std::uint16_t counts, int colour) {
    return colour_neighbours(counts, colour) == 4;
}
// Whether at least one neighbour is empty: any bit of the empty field.
constexpr bool has_empty_neighbour(std::uint16_t counts) {
    return (counts & (0x7u << (4 * EMPTY))) != 0;
}
// Whether two or more neighbours are empty: the bits for 2 and 4 of the empty field, one test.
constexpr bool two_or_more_empty_neighbours(std::uint16_t counts) {
    return (counts & (0x6u << (4 * EMPTY))) != 0;
}
// The counts of an empty board's point with that many border neighbours, the others empty.
constexpr std::uint16_t starting_neighbour_counts(int border) {
    return static_cast<std::uint16_t>((4 - border) * neighbour_unit(EMPTY) +
                                      border * (neighbour_unit(BLACK) + neighbour_unit(WHITE)));
}
constexpr std::uint16_t INSIDE_NEIGHBOUR_COUNTS = starting_neighbour_counts(0);
constexpr std::uint16_t EDGE_NEIGHBOUR_COUNTS = starting_neighbour_counts(1);
constexpr std::uint16_t CORNER_NEIGHBOUR_COUNTS = starting_neighbour_counts(2);
static_assert(INSIDE_NEIGHBOUR_COUNTS == 0x400 && EDGE_NEIGHBOUR_COUNTS == 0x311 &&
                  CORNER_NEIGHBOUR_COUNTS == 0x222,
              "four empty; three empty and a border; two empty and two borders");

class Board {
public:
    // Colour of every vertex below num_vertices; border vertices are OFF_BOARD.
    std::uint8_t squares[NUM_VERTICES] = {};
    // Ring link to the next stone of the same string (a lone stone links to itself).
    std::uint16_t next_stone[NUM_STRING_SLOTS] = {};
    // Id (a vertex of one of its stones) of the string a stone belongs to; NO_STRING for
    // empty and border points.
    std::uint16_t string_id[NUM_STRING_SLOTS] = {};
    // Per string id: distinct empty points next to the string.  Entry NO_STRING starts at
    // NO_STRING_LIBERTIES and is raised and lowered like the others.
    std::uint16_t liberties[NUM_STRING_SLOTS] = {};
    // Per string id: stones in the string.
    std::uint16_t string_stones[NUM_STRING_SLOTS] = {};
    // Per vertex: the packed counts of its neighbours' contents, read through the helpers
    // above (colour_neighbours, empty_neighbours and the tests built on them).
    std::uint16_t neighbour_counts[NUM_VERTICES] = {};
    // Offsets of the four neighbours: -W, +1, +W, -1.
    int dirs[4] = {};
    // Offsets of the eight surrounding points: -W-1, -W, -W+1, -1, +1, W-1, W, W+1.
    int all_dirs[8] = {};
    // Stones captured by Black, by White.
    int prisoners[2] = {};
    // Black and white stones on the board.
    int stones_on_board[2] = {};
    // The empty points, entries 0 to empty_count - 1, unordered; empty_index gives each empty
    // point's slot in that list.
    std::uint16_t empty_points[NUM_VERTICES] = {};
    std::uint16_t empty_index[NUM_VERTICES] = {};
    int empty_count = 0;
    // Colour of the side to move.
    int to_move = BLACK;
    // (size + 2)^2.
    int num_vertices = 0;
    // 2 to 25.
    int board_size = 0;

    Board() = default;
    Board(const Board&) = default;
    Board& operator=(const Board&) = default;

    // True for the sizes a board supports (MIN_BOARD_SIZE to MAX_BOARD_SIZE).
    static bool is_valid_size(int size) { return size >= MIN_BOARD_SIZE && size <= MAX_BOARD_SIZE; }

    // Empties the board for a size (precondition: is_valid_size(size)); Black to move, no
    // prisoners.  Position::reset_board does this and recomputes the hashes as well.
    void reset_board(int size);

    // --- Stone placement (board.cpp) ---

    // Places a stone of colour (BLACK or WHITE) at an EMPTY on-board vertex, with captures,
    // merges and suicide (the own string is removed without prisoners).  Returns the ko point
    // made by the move (the point of the single stone captured by a move into a point
    // surrounded by enemy stones or border), or -1.  Nothing is checked.
    int place_stone(int colour, int vertex);
    // Rebuilds the strings, liberties, neighbour counts, stone counts and the empty list from
    // contents, the colour of every vertex below num_vertices (BLACK, WHITE or EMPTY on the
    // board).  Stones are set as they stand: nothing is captured, so a string may be left
    // without a liberty (an SGF setup may write such a position).  Prisoners and the side to
    // move are kept.  Costs a board reset and one placement per stone.
    void set_stones(const std::uint8_t* contents);
    // a absorbs b: both are ids of touching strings of one colour.
    void merge_strings(int absorber, int absorbed);
    // Removes the string at the vertex (its stones become empty and join the empty list);
    // prisoners are not counted.  Returns the number of stones removed.
    int remove_string(int vertex);
    // Counts a new stone of colour at vertex in its neighbours' counts and takes one liberty
    // from every distinct neighbouring string id (id NO_STRING included).
    void add_stone_to_neighbours(int vertex, int colour);

    // --- Reading ---

    int get_square(int vertex) const { return squares[vertex]; }
    int get_board_size() const { return board_size; }
    int get_to_move() const { return to_move; }
    int empty_neighbour_count(int vertex) const {
        return empty_neighbours(neighbour_counts[vertex]);
    }
    // Liberties of the string at the vertex; for an empty or border point the NO_STRING
    // entry, which is large.
    int string_liberties(int vertex) const { return liberties[string_id[vertex]]; }
    int xy_to_vertex(int x, int y) const { return (y + 1) * (board_size + 2) + x + 1; }
    std::pair<int, int> vertex_to_xy(int vertex) const {
        const int w = board_size + 2;
        return {vertex % w - 1, vertex / w - 1};
    }
    // True when the vertex is a point of the board (not border, not outside the grid).
    bool is_on_board(int vertex) const {
        return vertex >= 0 && vertex < num_vertices && squares[vertex] != OFF_BOARD;
    }
    // First empty neighbour (in dirs order) of the first stone of the string that has one,
    // walking from the vertex; 0 when the string has no liberty.
    int find_liberty(int vertex) const;
    // Stones of the string at the vertex, starting with the string id.
    std::vector<int> string_stones_list(int vertex) const;

    // --- Tactical tests (board_tactics.cpp); all read-only on this board ---

    // Whether colour playing at the empty vertex would be suicide.  Precondition: the vertex
    // has no empty neighbour (callers treat a vertex with one as not suicide).
    bool is_suicide(int vertex, int colour) const {
        for (int k = 0; k < 4; k++) {
            const int n = vertex + dirs[k];
            const int libs = liberties[string_id[n]];
            if (squares[n] == colour) {
                if (libs >= 2) return false;  // joins a string that keeps a liberty
            } else if (libs <= 1) {
                return false;  // captures an enemy string (empty and border never qualify)
            }
        }
        return true;
    }
    // Whether colour playing at the empty vertex captures nothing and leaves its new string
    // with at most one liberty.
    bool is_self_atari(int colour, int vertex) const;
    // Stones of the first own string in atari next to the empty vertex that a move there
    // would rescue without a self-atari; 0 if none.
    int atari_escape_size(int colour, int vertex) const;
    // Whether the vertex is a true eye of colour: its four neighbours are colour's stones or
    // border, and the other colour holds at most one of its diagonal points (none when a
    // diagonal is off the board).  The vertex itself is not looked at.  Inline: the playouts
    // ask it for every point they pick or score.
    bool is_true_eye(int colour, int vertex) const {
        if (!surrounded_by(neighbour_counts[vertex], colour)) return false;
        int enemy = 0, border = 0;
        for (int k : {0, 2, 5, 7}) {
            const int s = squares[vertex + all_dirs[k]];
            enemy += s == !colour;
            border += s == OFF_BOARD;
        }
        return border == 0 ? enemy <= 1 : enemy == 0;
    }
    // False only when the empty vertex is a true eye of the side to move.
    bool not_own_true_eye(int vertex) const { return !is_true_eye(to_move, vertex); }
    // Liberties of the string at the empty vertex after colour plays there, and after the
    // opponent plays there; 0 for a side for which the move is suicide.
    std::pair<int, int> liberties_after_move(int colour, int vertex) const;
    // Whether the string that colour (the side to move, the defender) extends by playing at
    // the vertex is caught in a ladder.  Callers pass depth 0, at a point with exactly two
    // empty neighbours next to an own string in atari.
    bool is_ladder_capture(int colour, int vertex, int depth) const;

    // --- Move text and diagram (board_text.cpp) ---

    // "pass", "resign", a point such as "q16", or "error" for anything else.
    std::string move_to_text(int vertex) const;
    // The vertex of a point text such as "q16": a letter (not "i"), then the row's digits,
    // anything after them ignored; 0 for a text that names no point of this board.
    int point_from_text(const std::string& text) const;
    // The board diagram on the log stream, the given last move in parentheses.
    void print(int last_move) const;

    // --- Area scoring (board_score.cpp) ---

    // Bit v set when v holds a stone of colour or is an empty point connected to one
    // through empty points.
    std::vector<bool> reach_map(int colour) const;
    // Points reached only by Black minus points reached only by White, minus subtract.
    float area_score(float subtract) const;
    // Stones plus single-point eyes, Black minus White, minus subtract.
    float quick_score(float subtract) const;
};
