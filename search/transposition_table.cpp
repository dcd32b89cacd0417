// The transposition table: one entry per slot, a write replaces the slot's entry.
#include "search/transposition_table.h"

#include "search/search_node.h"

TranspositionTable::TranspositionTable() : slots_(new Slot[SIZE]) {}

TranspositionTable& TranspositionTable::get() {
    static TranspositionTable* table = new TranspositionTable();  // lives until exit
    return *table;
}

void TranspositionTable::probe(uint64_t hash, SearchNode& node) {
    // The entry is copied under the slot's lock and compared after releasing it, so the slot is
    // never held while the node's lock is waited for.  raise_from_table compares again under
    // the node's lock.
    const Entry e = read(hash);
    if (e.hash == hash && e.visits > node.visits.load(std::memory_order_relaxed)) {
        node.raise_from_table(e.visits, e.black_wins);
    }
}

void TranspositionTable::store(uint64_t hash, double black_wins, int visits) {
    Slot& s = slots_[slot(hash)];
    SpinGuard guard(s.lock);
    s.entry = {hash, black_wins, visits};
}

TranspositionTable::Entry TranspositionTable::read(uint64_t hash) {
    Slot& s = slots_[slot(hash)];
    SpinGuard guard(s.lock);
    return s.entry;
}
