// The opening table, keyed by stone-arrangement hashes (the Zobrist keys come from a fixed seed,
// so these values never change between runs).
#include "search/opening_table.h"

#include <cstdint>

#include "rules/position.h"
#include "rules/random.h"

bool opening_table_move(const Position& pos, int* move) {
    const uint64_t h = pos.ko_hash;
    Rng& rng = Rng::get_global();
    if (h == 0xf64da7066702b027ULL) {  // empty 9x9
        *move = rng.random_bit() == 0 ? pos.xy_to_vertex(4, 4) : pos.xy_to_vertex(4, 5);  // e5, e6
        return true;
    }
    if (h == 0xf6760a0d837545ebULL) {  // 9x9, black e5
        *move = rng.random_bit() == 0 ? pos.xy_to_vertex(4, 6) : pos.xy_to_vertex(3, 6);  // e7, d7
        return true;
    }
    if (h == 0x15d007fee8e91047ULL) {  // empty 19x19
        static const int xy[3][2] = {{15, 15}, {15, 16}, {16, 16}};  // q16, q17, r17
        const int k = static_cast<int>(rng.randint(3));
        *move = pos.xy_to_vertex(xy[k][0], xy[k][1]);
        return true;
    }
    return false;
}
