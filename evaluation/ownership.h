#pragma once
// Process-wide playout statistics: per point how often it ended as Black's and how often its
// owner won, plus the counts of playouts and of Black wins.  Every finished playout adds its
// outcome once (run_playout); the move features and the dead-stone cleaning read the counters
// while other threads go on adding.
//
// Threads: writers hold `lock` (a spin lock held for one pass over the counters, never together
// with another lock).  Readers take no lock: each counter is an atomic read with relaxed loads,
// so a reader may see a playout half added; no consistency between counters is promised.
// Writers raise a counter with a relaxed load and store, which is enough under the lock.

#include <atomic>

#include "evaluation/spin_lock.h"
#include "rules/types.h"

class OwnershipStats {
public:
    // Per vertex (all NUM_VERTICES): finished playouts in which the point ended as Black's.
    std::atomic<int> black_owned[NUM_VERTICES];
    // Per vertex: finished playouts in which the point's owner won (Black when it ended as
    // Black's, otherwise White; border vertices count as not Black's).
    std::atomic<int> owner_won[NUM_VERTICES];
    // Finished playouts counted, and those that Black won.
    std::atomic<int> playouts;
    std::atomic<int> black_wins;
    // Held by add_playout for its one pass over the counters.
    SpinLock lock;

    // The process-wide instance, created (all zero) on first use.
    static OwnershipStats* get();

    // Sets every counter to 0; only while no playout runs (the start of a search, of a tuner
    // evaluation or of the weight learning).
    void reset();

    // Adds one finished playout: ended_black[v] for v below `vertices` tells whether the point
    // ended as Black's (the vertices from `vertices` to 728 are not Black's), and the winner.
    // Takes the lock once.
    void add_playout(const bool* ended_black, int vertices, bool black_won);

    // black_owned[v] / playouts in single precision; not a number before the first playout.
    float black_ratio(int vertex) const;

private:
    OwnershipStats();
};
