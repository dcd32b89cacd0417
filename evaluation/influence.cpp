// Dead-stone cleaning from the ownership statistics and the dilation-erosion influence map.

#include "evaluation/influence.h"

#include "evaluation/ownership.h"

// Each stone is judged alone by its own point's ratio, so part of a string can vanish while the
// rest stays. Only squares is edited after the copy; whatever else the board holds still describes
// the position before cleaning.
void clean_dead_stones(Board& out, const Position& position) {
    out = position;
    const OwnershipStats* stats = OwnershipStats::get();
    const int size = position.board_size;
    for (int x = 0; x < size; x++) {
        for (int y = 0; y < size; y++) {
            const int v = position.xy_to_vertex(x, y);
            const int s = position.squares[v];
            if (s != BLACK && s != WHITE) continue;
            // Not a number before the first playout: both tests are then false.
            const float ratio = stats->black_ratio(v);
            // The bounds are strict: a black stone at exactly 0.2 stays.
            if ((s == BLACK && ratio < 0.2f) || (s == WHITE && ratio > 0.8f)) out.squares[v] = EMPTY;
        }
    }
}

void dilation_erosion_map(std::vector<int>& out, const Board& board, int erosions) {
    const int size = board.board_size;
    out.assign(board.num_vertices, 0);
    for (int x = 0; x < size; x++) {
        for (int y = 0; y < size; y++) {
            const int v = board.xy_to_vertex(x, y);
            if (board.squares[v] == BLACK) out[v] = INFLUENCE_STONE_VALUE;
            if (board.squares[v] == WHITE) out[v] = -INFLUENCE_STONE_VALUE;
        }
    }
    // Starting as a copy keeps the entries off the board at 0 in both buffers, since the passes
    // write board points only.
    std::vector<int> next(out);
    auto on_board = [&](int n) { return board.squares[n] != OFF_BOARD; };

    for (int pass = 0; pass < INFLUENCE_DILATIONS; pass++) {
        for (int x = 0; x < size; x++) {
            for (int y = 0; y < size; y++) {
                const int v = board.xy_to_vertex(x, y);
                const int m = out[v];
                int positive = 0, negative = 0;
                for (int d : board.dirs) {
                    if (!on_board(v + d)) continue;
                    positive += out[v + d] > 0;
                    negative += out[v + d] < 0;
                }
                int value = m;
                // A point grows only while no neighbour has the opposite sign. An empty point with
                // two positive neighbours and no negative one goes from 0 to 2; with one of each
                // it stays 0.
                if (m >= 0 && negative == 0) value += positive;
                if (m <= 0 && positive == 0) value -= negative;
                next[v] = value;
            }
        }
        // Each pass reads only the previous pass's values, so the scan order does not matter.
        out.swap(next);
    }

    for (int pass = 0; pass < erosions; pass++) {
        for (int x = 0; x < size; x++) {
            for (int y = 0; y < size; y++) {
                const int v = board.xy_to_vertex(x, y);
                const int m = out[v];
                bool not_positive = false, not_negative = false;
                for (int d : board.dirs) {
                    if (!on_board(v + d)) continue;
                    // A zero neighbour sets both flags, while the board edge sets neither and so
                    // erodes nothing.
                    not_positive |= out[v + d] <= 0;
                    not_negative |= out[v + d] >= 0;
                }
                int value = m;
                // The loss is one per pass however many neighbours cause it, and it stops at 0
                // without changing sign.
                if (m > 0 && not_positive) value = m - 1;
                if (m < 0 && not_negative) value = m + 1;
                next[v] = value;
            }
        }
        out.swap(next);
    }
}

void dilation_erosion_map_10(std::vector<int>& out, const Position& position) {
    Board cleaned;
    clean_dead_stones(cleaned, position);
    dilation_erosion_map(out, cleaned, 10);
}

// With unchanged statistics this equals the 10-erosion map after eleven more erosions, so no value
// is larger in magnitude.
void dilation_erosion_map_21(std::vector<int>& out, const Position& position) {
    Board cleaned;
    clean_dead_stones(cleaned, position);
    dilation_erosion_map(out, cleaned, 21);
}
