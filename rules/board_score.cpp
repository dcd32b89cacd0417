/*
 * Scores a position in two ways, both as Black's total minus White's minus `subtract`. area_score
 * floods out from the stones of each colour with reach_map and counts the points that one colour
 * alone reaches. quick_score runs no flood: it starts from the stone counts and adds the empty
 * points that surrounded_by gives to a colour.
 */
#include "rules/board.h"

std::vector<bool> Board::reach_map(int colour) const {
    std::vector<bool> reached(static_cast<size_t>(num_vertices), false);
    const int size = board_size;
    const int w = size + 2;
    bool changed = true;
    // A region can wind against the scan order, so sweeps repeat until one marks nothing new.
    while (changed) {
        changed = false;
        for (int x = 0; x < size; x++) {
            for (int y = 0; y < size; y++) {
                const int p = (y + 1) * w + x + 1;
                const int sq = squares[p];
                if (sq == colour && !reached[p]) {
                    reached[p] = true;
                    changed = true;
                }
                if (sq == colour || (sq == EMPTY && reached[p])) {
                    for (int k = 0; k < 4; k++) {
                        const int n = p + dirs[k];
                        if (squares[n] == EMPTY && !reached[n]) {
                            reached[n] = true;
                            changed = true;
                        }
                    }
                }
            }
        }
    }
    return reached;
}

float Board::area_score(float subtract) const {
    const std::vector<bool> white = reach_map(WHITE);
    const std::vector<bool> black = reach_map(BLACK);
    float score = -subtract;
    const int size = board_size;
    const int w = size + 2;
    for (int x = 0; x < size; x++) {
        for (int y = 0; y < size; y++) {
            const int p = (y + 1) * w + x + 1;
            // The flood enters EMPTY points only, so a stone counts for its own colour. Empty
            // points reached by both colours, or by neither as on an empty board, count for
            // nobody.
            if (white[p] && !black[p]) {
                score -= 1.0f;
            } else if (black[p] && !white[p]) {
                score += 1.0f;
            }
        }
    }
    return score;
}

float Board::quick_score(float subtract) const {
    int black = stones_on_board[BLACK];
    int white = stones_on_board[WHITE];
    for (int i = 0; i < empty_count; i++) {
        const std::uint16_t counts = neighbour_counts[empty_points[i]];
        if (surrounded_by(counts, WHITE)) {
            white++;
        } else if (surrounded_by(counts, BLACK)) {
            black++;
        }
    }
    return static_cast<float>(black) - (static_cast<float>(white) + subtract);
}
