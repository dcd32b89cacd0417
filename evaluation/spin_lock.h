// The busy-waiting locks of the ownership statistics, of search nodes and of the transposition
// table.  Critical sections are a few loads and stores or one pass over a board's counters (a
// node's expansion excepted), so spinning beats a sleeping mutex here.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

// A test-and-test-and-set lock.  NAPS says how a long wait is passed: with naps of 20 us, for a
// lock whose holder may take long (a node's expansion runs a network pass under its lock), or
// by yielding the processor for as long as it lasts, for a lock held only for one short pass,
// where a nap would outlast many holds and leave the waiter behind its rivals.
template <bool NAPS>
class BasicSpinLock {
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
                } else if (!NAPS) {
                    std::this_thread::yield();
                    spins = 0;
                } else if (spins < 256) {
                    std::this_thread::yield();
                } else {
                    std::this_thread::sleep_for(std::chrono::microseconds(20));
                }
            }
        }
    }
    void unlock() { locked_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> locked_{false};
};

// Search nodes and transposition-table slots.
using SpinLock = BasicSpinLock<true>;
// The ownership counters: every finished playout holds it for one pass, so waiters are many
// and each wait is short.
using ShortSpinLock = BasicSpinLock<false>;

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
