/*
 * Keeps a Go position up to date one stone at a time, so strings, liberties, neighbour counts and
 * the empty list need no rescan after a move. reset_board lays out the bordered grid the rest
 * relies on. place_stone records the stone, takes a liberty from the strings around it, captures
 * or merges through its neighbours and tests for suicide last; set_stones does the same
 * bookkeeping without removals. They share the rings in next_stone and the counts stored under the
 * ids in string_id.
 */
#include "rules/board.h"

#include <cassert>

// The one-point border keeps neighbour lookups from a board point inside the array without an edge
// test. For size 19, w is 21, and x = 3, y = 3 is vertex 4 * 21 + 4 = 88. Old next_stone and
// string_stones entries of the vertices stay, since a placement writes them before an id leads
// there.
void Board::reset_board(int size) {
    const int w = size + 2;
    dirs[0] = -w;
    dirs[1] = 1;
    dirs[2] = w;
    dirs[3] = -1;
    all_dirs[0] = -w - 1;
    all_dirs[1] = -w;
    all_dirs[2] = -w + 1;
    all_dirs[3] = -1;
    all_dirs[4] = 1;
    all_dirs[5] = w - 1;
    all_dirs[6] = w;
    all_dirs[7] = w + 1;
    board_size = size;
    num_vertices = w * w;
    prisoners[0] = prisoners[1] = 0;
    stones_on_board[0] = stones_on_board[1] = 0;
    empty_count = 0;
    to_move = BLACK;

    for (int v = 0; v < num_vertices; v++) {
        squares[v] = OFF_BOARD;
        neighbour_counts[v] = 0;
        string_id[v] = NO_STRING;
    }
    for (int x = 0; x < size; x++) {
        for (int y = 0; y < size; y++) {
            const int v = (y + 1) * w + x + 1;
            const bool x_edge = x == 0 || x == size - 1;
            const bool y_edge = y == 0 || y == size - 1;
            squares[v] = EMPTY;
            empty_index[v] = static_cast<std::uint16_t>(x * size + y);
            empty_points[x * size + y] = static_cast<std::uint16_t>(v);
            if (x_edge && y_edge) {
                neighbour_counts[v] = CORNER_NEIGHBOUR_COUNTS;
            } else if (x_edge || y_edge) {
                neighbour_counts[v] = EDGE_NEIGHBOUR_COUNTS;
            } else {
                neighbour_counts[v] = INSIDE_NEIGHBOUR_COUNTS;
            }
        }
    }
    empty_count = size * size;
    string_id[NO_STRING] = NO_STRING;
    liberties[NO_STRING] = NO_STRING_LIBERTIES;
    // The self-link ends a ring walk at once: string_stones_list at an empty or border point
    // returns the single entry NO_STRING.
    next_stone[NO_STRING] = NO_STRING;
}

namespace {
// Changes the liberties of every distinct id among the four by delta, once each, without a
// branch per id (an id equal to an earlier one is changed by 0).
inline void change_distinct(std::uint16_t* liberties, const int id[4], int delta) {
    // With ids 7, 7, 9, 7 and delta -1, string 7 drops by one here, 9 by one in the third
    // statement, and the repeats add 0.
    liberties[id[0]] = static_cast<std::uint16_t>(liberties[id[0]] + delta);
    liberties[id[1]] = static_cast<std::uint16_t>(liberties[id[1]] + delta * (id[1] != id[0]));
    liberties[id[2]] = static_cast<std::uint16_t>(liberties[id[2]] + delta * ((id[2] != id[0]) & (id[2] != id[1])));
    liberties[id[3]] = static_cast<std::uint16_t>(
        liberties[id[3]] + delta * ((id[3] != id[0]) & (id[3] != id[1]) & (id[3] != id[2])));
}
}  // namespace

void Board::add_stone_to_neighbours(int vertex, int colour) {
    // In each neighbour's counts the vertex moves from the empty field to the colour's.
    const auto delta = static_cast<std::uint16_t>(neighbour_unit(colour) - neighbour_unit(EMPTY));
    int id[4];
    for (int k = 0; k < 4; k++) {
        const int n = vertex + dirs[k];
        // An inside point at 0x400 becomes 0x301 beside a new black stone: three empty, one black.
        // Border entries change too, wrapping at 16 bits, and remove_string adds the exact
        // opposite.
        neighbour_counts[n] = static_cast<std::uint16_t>(neighbour_counts[n] + delta);
        id[k] = string_id[n];
    }
    change_distinct(liberties, id, -1);
}

// The vertex must hold a stone, because its colour indexes the two-entry stones_on_board.
int Board::remove_string(int vertex) {
    const int colour = squares[vertex];
    const auto delta = static_cast<std::uint16_t>(neighbour_unit(EMPTY) - neighbour_unit(colour));
    int removed = 0;
    int s = vertex;
    do {
        squares[s] = EMPTY;
        string_id[s] = NO_STRING;
        stones_on_board[colour]--;
        int id[4];
        for (int k = 0; k < 4; k++) {
            const int n = s + dirs[k];
            neighbour_counts[n] = static_cast<std::uint16_t>(neighbour_counts[n] + delta);
            id[k] = string_id[n];
        }
        // The freed point is one new liberty for each distinct string beside it. Stones of the
        // dying string not yet visited still raise its old entry, which is set afresh when a new
        // stone takes that id.
        change_distinct(liberties, id, 1);
        empty_index[s] = static_cast<std::uint16_t>(empty_count);
        empty_points[empty_count++] = static_cast<std::uint16_t>(s);
        removed++;
        s = next_stone[s];
    } while (s != vertex);
    return removed;
}

// contents is read after the reset, so it must not point into this board's own squares.
void Board::set_stones(const std::uint8_t* contents) {
    const int kept_prisoners[2] = {prisoners[BLACK], prisoners[WHITE]};
    const int kept_to_move = to_move;
    reset_board(board_size);
    for (int v = 0; v < num_vertices; v++) {
        const int colour = contents[v];
        if (squares[v] != EMPTY || (colour != BLACK && colour != WHITE)) {
            continue;
        }
        // place_stone without its captures and suicide.
        squares[v] = static_cast<std::uint8_t>(colour);
        next_stone[v] = static_cast<std::uint16_t>(v);
        string_id[v] = static_cast<std::uint16_t>(v);
        string_stones[v] = 1;
        // Neighbours set later in the scan still count as empty here; add_stone_to_neighbours
        // takes those liberties away when their turn comes.
        liberties[v] = static_cast<std::uint16_t>(empty_neighbour_count(v));
        stones_on_board[colour]++;
        add_stone_to_neighbours(v, colour);
        for (int k = 0; k < 4; k++) {
            const int n = v + dirs[k];
            if (squares[n] == colour && string_id[n] != string_id[v]) {
                const int own = string_id[v];
                const int other = string_id[n];
                if (string_stones[own] >= string_stones[other]) {
                    merge_strings(own, other);
                } else {
                    merge_strings(other, own);
                }
            }
        }
        const int last = empty_points[--empty_count];
        const int slot = empty_index[v];
        empty_points[slot] = static_cast<std::uint16_t>(last);
        empty_index[last] = static_cast<std::uint16_t>(slot);
    }
    prisoners[BLACK] = kept_prisoners[BLACK];
    prisoners[WHITE] = kept_prisoners[WHITE];
    to_move = kept_to_move;
}

// Only the absorbed ring is walked, so callers pass the smaller string as absorbed. Two adjacent
// stones in the open have 3 liberties each before the merge; the absorbed one brings 3 points that
// do not touch the other, giving 6.
void Board::merge_strings(int absorber, int absorbed) {
    string_stones[absorber] = static_cast<std::uint16_t>(string_stones[absorber] + string_stones[absorbed]);
    int gained = 0;
    int s = absorbed;
    do {
        // Each empty neighbour that touches no stone of the absorber yet is a new liberty.
        for (int k = 0; k < 4; k++) {
            const int n = s + dirs[k];
            if (squares[n] != EMPTY) continue;
            const bool touches = (string_id[n + dirs[0]] == absorber) | (string_id[n + dirs[1]] == absorber) |
                                 (string_id[n + dirs[2]] == absorber) | (string_id[n + dirs[3]] == absorber);
            gained += !touches;
        }
        // Relabelling comes after this stone's neighbours are counted: done earlier, its own
        // liberties would seem to touch the absorber. Done now, it stops later stones from
        // counting the same points again.
        string_id[s] = static_cast<std::uint16_t>(absorber);
        s = next_stone[s];
    } while (s != absorbed);
    liberties[absorber] = static_cast<std::uint16_t>(liberties[absorber] + gained);
    // Swapping one link of each ring joins them: 40-41-40 and 60-60 become 40-60-41-40.
    const std::uint16_t t = next_stone[absorber];
    next_stone[absorber] = next_stone[absorbed];
    next_stone[absorbed] = t;
}

int Board::place_stone(int colour, int vertex) {
    const int enemy = !colour;
    // Read before any capture, since remove_string turns enemy neighbours in these counts into
    // empty ones.
    const bool surrounded = surrounded_by(neighbour_counts[vertex], enemy);

    squares[vertex] = static_cast<std::uint8_t>(colour);
    next_stone[vertex] = static_cast<std::uint16_t>(vertex);
    string_id[vertex] = static_cast<std::uint16_t>(vertex);
    string_stones[vertex] = 1;
    liberties[vertex] = static_cast<std::uint16_t>(surrounded ? 0 : empty_neighbour_count(vertex));
    stones_on_board[colour]++;

    // The new stone's id and liberty count must be set by now, so that captures below can credit
    // it with the points they free.
    add_stone_to_neighbours(vertex, colour);

    // The neighbours with work to do, bit k for direction k: enemy strings left without a
    // liberty and own stones.  No other neighbour can come to need work during the loop
    // (removals only raise liberties, merges touch only own strings).
    unsigned work = 0;
    for (int k = 0; k < 4; k++) {
        const int n = vertex + dirs[k];
        const int sq = squares[n];
        work |= static_cast<unsigned>(((sq == enemy) & (liberties[string_id[n]] == 0)) | (sq == colour)) << k;
    }
    int captured = 0;
    int last_captured = -1;
    for (; work != 0; work &= work - 1) {
        // Takes the lowest set bit as the direction; the loop step clears it.
        const int n = vertex + dirs[__builtin_ctz(work)];
        // A string captured through an earlier neighbour is gone already: its points are empty.
        const int sq = squares[n];
        if (sq == enemy) {
            if (liberties[string_id[n]] == 0) {
                captured += remove_string(n);
                last_captured = n;
            }
        } else if (sq == colour) {
            // Read again for each neighbour, because an earlier merge may have changed the new
            // stone's id or already joined this string.
            const int own = string_id[vertex];
            const int other = string_id[n];
            if (own != other) {
                if (string_stones[own] >= string_stones[other]) {
                    merge_strings(own, other);
                } else {
                    merge_strings(other, own);
                }
            }
        }
    }
    prisoners[colour] += captured;

    // Take the vertex out of the empty list.
    const int last = empty_points[--empty_count];
    const int slot = empty_index[vertex];
    empty_points[slot] = static_cast<std::uint16_t>(last);
    empty_index[last] = static_cast<std::uint16_t>(slot);

    // Suicide: the string holding the new stone has no liberty left.
    if (liberties[string_id[vertex]] == 0) {
        remove_string(vertex);
    }
    // is_suicide takes a non-own neighbour with at most one liberty as a capture, so the shared
    // entry for empty and border points must stay above 1.
    assert(liberties[NO_STRING] > 1);

    // A surrounded stone has no own neighbour to join, so after one capture it stands alone with
    // the captured point as its only liberty.
    if (surrounded && captured == 1) {
        return last_captured;
    }
    return -1;
}

int Board::find_liberty(int vertex) const {
    int s = vertex;
    do {
        if (has_empty_neighbour(neighbour_counts[s])) {
            for (int k = 0; k < 4; k++) {
                if (squares[s + dirs[k]] == EMPTY) {
                    return s + dirs[k];
                }
            }
        }
        s = next_stone[s];
    } while (s != vertex);
    // Vertex 0 is a border corner, so 0 cannot be mistaken for a liberty.
    return 0;
}

std::vector<int> Board::string_stones_list(int vertex) const {
    std::vector<int> stones;
    const int id = string_id[vertex];
    stones.reserve(string_stones[id]);
    // Starting at the id gives the same order whichever stone of the string was asked about.
    int s = id;
    do {
        stones.push_back(s);
        s = next_stone[s];
    } while (s != id);
    return stones;
}
