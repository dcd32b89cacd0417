// The transposition table: one entry per slot, a write replaces the slot's entry.
#include "search/transposition_table.h"

#include "search/search_node.h"

TranspositionTable::TranspositionTable() : slots_(new Slot[SIZE]) {
    static_assert(sizeof(Slot) == 32, "two table slots to a cache line");
}

TranspositionTable& TranspositionTable::get() {
    static TranspositionTable* table = new TranspositionTable();  // lives until exit
    return *table;
}

void TranspositionTable::probe(uint64_t hash, SearchNode& node) {
    // raise_from_table compares again under the node's lock.
    const Entry e = read(hash);
    if (e.hash == hash && e.visits > node.visits.load(std::memory_order_relaxed)) {
        node.raise_from_table(e.visits, e.black_wins);
    }
}

void TranspositionTable::store(uint64_t hash, double black_wins, int visits) {
    Slot& s = slots_[slot(hash)];
    SpinGuard guard(s.lock);
    // Each field's release store also publishes the odd version before it (see read).
    const unsigned version = s.version.load(std::memory_order_relaxed);
    s.version.store(version + 1, std::memory_order_relaxed);
    s.hash.store(hash, std::memory_order_release);
    s.black_wins.store(black_wins, std::memory_order_release);
    s.visits.store(visits, std::memory_order_release);
    s.version.store(version + 2, std::memory_order_release);
}

TranspositionTable::Entry TranspositionTable::read(uint64_t hash) {
    Slot& s = slots_[slot(hash)];
    // Without the lock first: the acquire loads keep the second look at the version after the
    // fields, and a field written by a store in progress shows its odd version.
    const unsigned before = s.version.load(std::memory_order_acquire);
    if ((before & 1) == 0) {
        const Entry e{s.hash.load(std::memory_order_acquire), s.black_wins.load(std::memory_order_acquire),
                      s.visits.load(std::memory_order_acquire)};
        if (s.version.load(std::memory_order_relaxed) == before) return e;
    }
    SpinGuard guard(s.lock);
    return {s.hash.load(std::memory_order_relaxed), s.black_wins.load(std::memory_order_relaxed),
            s.visits.load(std::memory_order_relaxed)};
}
