#include "rules/random.h"

#include <atomic>
#include <ctime>

Rng::Rng(std::uint32_t x) { seed(x); }

void Rng::seed(std::uint32_t x) {
    if (x == 0xFFFFFFFFu) {
        x = static_cast<std::uint32_t>(std::time(nullptr));
    }
    if (x == 0) {
        x = 1;
    }
    const std::uint32_t k = 741103597u;
    s1 = (x * k) | 2u;
    s2 = (x * k * k) | 8u;
    s3 = (x * k * k * k) | 16u;
}

namespace {
// Per-thread seeds: the time at the first draw of the process, plus a distinct odd step per
// thread, so two threads never start from the same state (seeds 0 and 1, which give the same
// state, are skipped).
std::uint32_t next_thread_seed() {
    static const std::uint32_t base = static_cast<std::uint32_t>(std::time(nullptr));
    static std::atomic<std::uint32_t> counter{0};
    for (;;) {
        const std::uint32_t s = base + counter.fetch_add(1, std::memory_order_relaxed) * 0x9E3779B9u;
        if (s > 1 && s != 0xFFFFFFFFu) {
            return s;
        }
    }
}
}  // namespace

Rng& Rng::get_global() {
    static thread_local Rng instance;
    if (instance.s1 == 0) {
        instance.seed(next_thread_seed());
    }
    return instance;
}
