// The process-wide playout ownership statistics.

#include "evaluation/ownership.h"

#include <limits>

namespace {

// Writers hold the lock, so a relaxed load and store is an exact increment.
inline void add(std::atomic<int>& counter, int n) {
    counter.store(counter.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
}

}  // namespace

OwnershipStats::OwnershipStats() { reset(); }

OwnershipStats* OwnershipStats::get() {
    static OwnershipStats instance;
    return &instance;
}

void OwnershipStats::reset() {
    for (int v = 0; v < NUM_VERTICES; v++) {
        black_owned[v].store(0, std::memory_order_relaxed);
        owner_won[v].store(0, std::memory_order_relaxed);
    }
    playouts.store(0, std::memory_order_relaxed);
    black_wins.store(0, std::memory_order_relaxed);
}

void OwnershipStats::add_playout(const bool* ended_black, int vertices, bool black_won) {
    // black_owned rises at Black's points whoever won; owner_won at Black's points after a Black
    // win and at every other vertex (border and unused ones included) after a White win.  The
    // loop adds 0 or 1 without branching: under contention the cost is the cache lines, which
    // the board's share of the arrays touches either way.
    lock.lock();
    for (int v = 0; v < vertices; v++) {
        const int black = ended_black[v];
        add(black_owned[v], black);
        add(owner_won[v], black == static_cast<int>(black_won));
    }
    if (!black_won) {
        for (int v = vertices; v < NUM_VERTICES; v++) add(owner_won[v], 1);
    }
    add(playouts, 1);
    add(black_wins, black_won);
    lock.unlock();
}

float OwnershipStats::black_ratio(int vertex) const {
    const int n = playouts.load(std::memory_order_relaxed);
    if (n == 0) return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(black_owned[vertex].load(std::memory_order_relaxed)) /
           static_cast<float>(n);
}
