// find_dead_stones and final_area_score.

#include "evaluation/dead_stones.h"

#include "evaluation/playout.h"
#include "rules/random.h"

std::uint32_t dead_stone_seed(const Position& position) {
    return static_cast<std::uint32_t>(position.hash ^ (position.hash >> 32));
}

std::vector<bool> find_dead_stones(const Position& position) {
    return find_dead_stones(position, dead_stone_seed(position));
}

std::vector<bool> find_dead_stones(const Position& position, std::uint32_t seed) {
    // The playouts draw from the thread's generator: it is seeded for them and gets its own
    // state back afterwards, so that the estimate neither depends on what the thread drew
    // before nor changes what it draws next.
    Rng& rng = Rng::get_global();
    const Rng saved = rng;
    // 0xFFFFFFFF is the one value the generator reads as "seed from the time".
    rng.seed(seed == 0xFFFFFFFFu ? 0 : seed);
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
    rng = saved;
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
    return copy.area_score(copy.score_offset());
}
