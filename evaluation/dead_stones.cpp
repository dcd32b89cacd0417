// find_dead_stones and final_area_score.

#include "evaluation/dead_stones.h"

#include "evaluation/playout.h"

std::vector<bool> find_dead_stones(const Position& position) {
    const int size = position.board_size;
    std::vector<int> survived(NUM_VERTICES, 0);
    for (int k = 0; k < DEAD_STONE_PLAYOUTS; k++) {
        Position copy(position);
        PlayoutResult result;
        run_playout(result, copy, false);
        for (int x = 0; x < size; x++) {
            for (int y = 0; y < size; y++) {
                const int v = position.xy_to_vertex(x, y);
                if (copy.squares[v] == position.squares[v]) survived[v]++;
            }
        }
    }
    std::vector<bool> dead(NUM_VERTICES, false);
    for (int x = 0; x < size; x++) {
        for (int y = 0; y < size; y++) {
            const int v = position.xy_to_vertex(x, y);
            dead[v] = survived[v] < ALIVE_SURVIVALS;
        }
    }
    return dead;
}

float final_area_score(const Position& position) {
    Position copy(position);
    const std::vector<bool> dead = find_dead_stones(copy);
    // Only the squares change: the area count reads nothing else.
    for (int v = 0; v < copy.num_vertices; v++) {
        if (dead[v]) copy.squares[v] = EMPTY;
    }
    return copy.area_score(static_cast<float>(copy.handicap) + copy.komi);
}
