// The process-wide transposition table: the statistics of tree nodes by position hash, kept
// across searches, commands and games so that one search starts from what earlier ones learned.
//
// Locks: each slot has its own spin lock, which serialises the stores into it.  Reads take no
// lock: a slot is read as under a sequence lock (its version is odd while a store writes it, and
// a read that overlapped a store is made again under the lock), so the many probes of the few
// slots at the top of the tree do not write to them.  A probe compares the entry with the node
// after the read, so a slot is never held while a node is waited for.  Every operation touches
// exactly one slot, so per-slot locks give the same results as one lock for the whole table
// while threads working on different positions never wait for each other.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "evaluation/spin_lock.h"

class SearchNode;

class TranspositionTable {
public:
    static constexpr uint32_t SIZE = 500000;

    struct Entry {
        uint64_t hash = 0;
        double black_wins = 0.0;
        int visits = 0;
    };

    // The one table, created with all entries zero on the first call (a function-local static,
    // so a first call from several threads at once is safe); every search makes a call on its
    // starting thread before any worker runs, so that no worker waits for the creation.
    static TranspositionTable& get();

    // Slot of a hash: its low 32 bits, unsigned, modulo SIZE.  One entry per slot.
    static uint32_t slot(uint64_t hash) { return static_cast<uint32_t>(hash) % SIZE; }

    // If the slot holds this hash with more visits than the node, the node takes the entry's
    // visits and black_wins (its all-moves-as-first statistics stay).
    void probe(uint64_t hash, SearchNode& node);
    // Writes {hash, black_wins, visits} into the slot of hash, replacing what it held.
    void store(uint64_t hash, double black_wins, int visits);
    // A copy of the slot's entry.
    Entry read(uint64_t hash);

private:
    TranspositionTable();

    // 32 bytes: two slots to a cache line.
    struct Slot {
        SpinLock lock;                       // held by a store, and by a read that overlapped one
        std::atomic<unsigned> version{0};    // odd while a store writes the fields below
        std::atomic<uint64_t> hash{0};
        std::atomic<double> black_wins{0.0};
        std::atomic<int> visits{0};
    };
    std::unique_ptr<Slot[]> slots_;  // SIZE slots
};
