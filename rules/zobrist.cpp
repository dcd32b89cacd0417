/*
 * Fills the hash-key tables from a local fixed-seed generator, in an order that is part of the
 * result: an extra draw or a resized table changes the keys after it.
 */
#include "rules/zobrist.h"

#include "rules/random.h"

std::uint64_t ZobristTables::keys[4][NUM_VERTICES];
std::uint64_t ZobristTables::prisoner_keys[2][ZobristTables::PRISONER_KEYS];
std::uint64_t ZobristTables::pass_keys[ZobristTables::PASS_KEYS];

namespace {
std::uint64_t next_key(Rng& rng) {
    // Two statements fix which draw becomes the high half; within one expression the order would
    // be unspecified.
    const std::uint64_t high = rng.random();
    const std::uint64_t low = rng.random();
    return (high << 32) | low;
}

// Fills the tables before main runs, so positions made anywhere see the same keys.
struct FillAtStart {
    FillAtStart() { ZobristTables::init(); }
} fill_at_start;
}  // namespace

void ZobristTables::init() {
    Rng rng(5489);
    for (auto& row : keys) {
        for (auto& key : row) {
            key = next_key(rng);
        }
    }
    for (auto& row : prisoner_keys) {
        for (auto& key : row) {
            key = next_key(rng);
        }
    }
    for (auto& key : pass_keys) {
        key = next_key(rng);
    }
}
