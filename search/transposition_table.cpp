// The transposition table: one entry per slot, a write replaces the slot's entry.
#include "search/transposition_table.h"

#include "search/search_node.h"

TranspositionTable::TranspositionTable() : slots_(new Slot[SIZE]) {}

TranspositionTable& TranspositionTable::get() {
    static TranspositionTable* table = new TranspositionTable();  // lives until exit
    return *table;
}

void TranspositionTable::probe(uint64_t hash, SearchNode& node) {
    Slot& s = slots_[slot(hash)];
    SpinGuard guard(s.lock);
    // The unlocked read only skips the node's lock when nothing would change; raise_from_table
    // compares again under it.
    if (s.entry.hash == hash && s.entry.visits > node.visits.load(std::memory_order_relaxed)) {
        node.raise_from_table(s.entry.visits, s.entry.black_wins);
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
