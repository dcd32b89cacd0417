#pragma once
// The process-wide hash keys.  They are filled from a generator with a fixed seed, so every
// hash value is the same in every run and every build (the opening book compares stored
// stone-arrangement hashes).

#include <cstdint>

#include "rules/types.h"

class ZobristTables {
public:
    // Prisoner counts 0 to MAX_PRISONER_KEY have a key; larger counts use the last key.
    static constexpr int PRISONER_KEYS = 1458;
    static constexpr int MAX_PRISONER_KEY = PRISONER_KEYS - 1;
    static constexpr int PASS_KEYS = 5;

    // Starting value of both hashes and the key of Black to move.
    static constexpr std::uint64_t START_HASH = 0x1234567887654321ULL;
    static constexpr std::uint64_t SIDE_KEY = 0xabcdabcdabcdabcdULL;

    // One key per colour (BLACK, WHITE, EMPTY, OFF_BOARD) and vertex.
    static std::uint64_t keys[4][NUM_VERTICES];
    // One key per colour and prisoner count.
    static std::uint64_t prisoner_keys[2][PRISONER_KEYS];
    // One key per pass count 0 to 4.
    static std::uint64_t pass_keys[PASS_KEYS];

    // Fills the tables from an Rng seeded with 5489: each key is two consecutive draws
    // (first << 32 | second), in the order keys, prisoner_keys, pass_keys.  The tables are
    // already filled before main runs; calling this again refills the same values.  Call it
    // only while no other thread reads the tables.
    static void init();

    // The prisoner key of a colour and count; counts above MAX_PRISONER_KEY share the last
    // key, so no count reads outside the table.
    static std::uint64_t prisoner_key(int colour, int count) {
        return prisoner_keys[colour][count < MAX_PRISONER_KEY ? count : MAX_PRISONER_KEY];
    }
};
