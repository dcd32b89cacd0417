#pragma once
// The program's random-number generator: L'Ecuyer's three-component combined Tausworthe
// generator (taus88).

#include <cstdint>

class Rng {
public:
    // Generator state; after seeding s1 >= 2, s2 >= 8, s3 >= 16.
    std::uint32_t s1, s2, s3;

    // Seeds with x; the value -1 (0xFFFFFFFF) stands for the current time in seconds.
    explicit Rng(std::uint32_t seed);
    // Seeds an existing instance again (same rule as the constructor).
    void seed(std::uint32_t seed);

    // One step; the 32-bit draw.
    std::uint32_t random() {
        s1 = ((s1 & 0xFFFFFFFEu) << 12) ^ (((s1 << 13) ^ s1) >> 19);
        s2 = ((s2 & 0xFFFFFFF8u) << 4) ^ (((s2 << 2) ^ s2) >> 25);
        s3 = ((s3 & 0xFFFFFFF0u) << 17) ^ (((s3 << 3) ^ s3) >> 11);
        return s1 ^ s2 ^ s3;
    }
    // One step; a number in [0, bound) for 1 <= bound <= 65535 (only the low 16 bits of
    // bound are used).
    std::uint32_t randint(std::uint32_t bound) {
        return ((random() >> 16) * (bound & 0xFFFFu)) >> 16;
    }
    // One step; the top bit of the draw.
    std::uint32_t random_bit() { return random() >> 31; }

    // The process-wide generator, seeded from the time on first use.  Each thread draws from
    // its own instance (so draws never race), and the instances of different threads are
    // seeded with different values, so no two threads draw the same sequence.  Seeding the
    // returned instance affects the calling thread only (tests use this for determinism).
    static Rng& get_global();

private:
    constexpr Rng() : s1(0), s2(0), s3(0) {}  // unseeded; only the per-thread instance
};
