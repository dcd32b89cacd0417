// The process-wide transposition table: the statistics of tree nodes by position hash, kept
// across searches, commands and games so that one search starts from what earlier ones learned.
#pragma once

#include <cstdint>
#include <vector>

#include "search/spin_lock.h"

class SearchNode;

class TranspositionTable {
public:
    static constexpr uint32_t SIZE = 500000;

    struct Entry {
        uint64_t hash = 0;
        double black_wins = 0.0;
        int visits = 0;
    };

    // The one table, created with all entries zero on the first call.  Creation is not locked:
    // every search calls this on its starting thread before any worker runs.
    static TranspositionTable& get();

    // Slot of a hash: its low 32 bits, unsigned, modulo SIZE.  One entry per slot.
    static uint32_t slot(uint64_t hash) { return static_cast<uint32_t>(hash) % SIZE; }

    // If the slot holds this hash with more visits than the node, the node takes the entry's
    // visits and black_wins (its all-moves-as-first statistics stay).  Takes the table's lock
    // and, inside it, the node's.
    void probe(uint64_t hash, SearchNode& node);
    // Writes {hash, black_wins, visits} into the slot of hash, replacing what it held.
    void store(uint64_t hash, double black_wins, int visits);
    // A copy of the slot's entry, read under the lock.
    Entry read(uint64_t hash);

private:
    TranspositionTable();

    SpinLock lock_;                // guards entries_
    std::vector<Entry> entries_;   // SIZE entries
};
