// The busy-waiting lock of search nodes and of the transposition table.  Critical sections are a
// few loads and stores (expansion excepted), so spinning beats a sleeping mutex here.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

class SpinLock {
public:
    void lock() {
        for (;;) {
            if (!locked_.exchange(true, std::memory_order_acquire)) return;
            // Wait on a plain load so the cache line stays shared while another thread holds it.
            // With more threads than processors the holder may have been descheduled: after a
            // short spin, give the processor away rather than burn the holder's time slice; a
            // long hold (a node's expansion with a network evaluation) is waited out asleep.
            int spins = 0;
            while (locked_.load(std::memory_order_relaxed)) {
                if (++spins < 128) {
#if defined(__x86_64__) || defined(__i386__)
                    _mm_pause();
#endif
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
