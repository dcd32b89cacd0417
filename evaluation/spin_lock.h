// The busy-waiting lock of the ownership statistics, of search nodes and of the transposition
// table.  Every critical section is short: a few loads and stores, one pass over a board's
// counters, or the install of a node's children (an expansion computes the priors before it
// takes the node's lock), so spinning beats a sleeping mutex here.
#pragma once

#include <atomic>
#include <thread>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

// A test-and-test-and-set lock.  A long wait yields the processor for as long as it lasts,
// without napping: every hold is short, so a nap would outlast many holds and leave the waiter
// behind its rivals, while a yield still hands the processor to a holder that was descheduled.
class SpinLock {
public:
    void lock() {
        for (;;) {
            if (!locked_.exchange(true, std::memory_order_acquire)) return;
            // Wait on a plain load so the cache line stays shared while another thread holds it.
            // With more threads than processors the holder may have been descheduled: after a
            // short spin, give the processor away rather than burn the holder's time slice.
            int spins = 0;
            while (locked_.load(std::memory_order_relaxed)) {
                if (++spins < 128) {
#if defined(__x86_64__) || defined(__i386__)
                    _mm_pause();
#endif
                } else {
                    std::this_thread::yield();
                    spins = 0;
                }
            }
        }
    }
    void unlock() { locked_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> locked_{false};
};

// Holds a SpinLock for the life of the guard.
class SpinGuard {
public:
    explicit SpinGuard(SpinLock& l) : lock_(l) { lock_.lock(); }
    ~SpinGuard() { lock_.unlock(); }
    SpinGuard(const SpinGuard&) = delete;
    SpinGuard& operator=(const SpinGuard&) = delete;

private:
    SpinLock& lock_;
};
