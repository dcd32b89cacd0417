// The process-wide playout ownership statistics.

#include "evaluation/ownership.h"

#include <limits>

namespace {

inline void raise(std::atomic<int>& counter) {
    counter.store(counter.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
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

void OwnershipStats::add_playout(const bool* ended_black, bool black_won) {
    lock.lock();
    if (black_won) {
        for (int v = 0; v < NUM_VERTICES; v++) {
            if (ended_black[v]) {
                raise(black_owned[v]);
                raise(owner_won[v]);
            }
        }
        raise(playouts);
        raise(black_wins);
    } else {
        // White's win raises owner_won of every vertex that is not Black's, border included.
        for (int v = 0; v < NUM_VERTICES; v++) {
            raise(ended_black[v] ? black_owned[v] : owner_won[v]);
        }
        raise(playouts);
    }
    lock.unlock();
}

float OwnershipStats::black_ratio(int vertex) const {
    const int n = playouts.load(std::memory_order_relaxed);
    if (n == 0) return std::numeric_limits<float>::quiet_NaN();
    return static_cast<float>(black_owned[vertex].load(std::memory_order_relaxed)) /
           static_cast<float>(n);
}
