// The transposition table: one slot per hash, one lock for the whole table.
#include "search/transposition_table.h"

#include "search/search_node.h"

TranspositionTable::TranspositionTable() : entries_(SIZE) {}

TranspositionTable& TranspositionTable::get() {
    static TranspositionTable* table = new TranspositionTable();  // lives until exit
    return *table;
}

void TranspositionTable::probe(uint64_t hash, SearchNode& node) {
    SpinGuard guard(lock_);
    const Entry& e = entries_[slot(hash)];
    if (e.hash != hash) return;
    SpinGuard node_guard(node.lock);
    if (e.visits > node.visits) {
        node.visits = e.visits;
        node.black_wins = e.black_wins;
    }
}

void TranspositionTable::store(uint64_t hash, double black_wins, int visits) {
    SpinGuard guard(lock_);
    Entry& e = entries_[slot(hash)];
    e.hash = hash;
    e.black_wins = black_wins;
    e.visits = visits;
}

TranspositionTable::Entry TranspositionTable::read(uint64_t hash) {
    SpinGuard guard(lock_);
    return entries_[slot(hash)];
}
