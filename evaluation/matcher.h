#pragma once
// The 3x3 playout pattern tables.  The Matcher expands a list of weighted canonical 3x3 codes
// (data/patterns3x3.txt, seen by Black to move) into two flat tables of 2^20 16-bit weights,
// one per colour to move, so that the playout policy reads a point's pattern weight with one
// indexed load on pattern3x3_code (playout_policy.h).  256 stands for a weight of 1.0.
//
// A 3x3 code: bits 15-14 hold the colour at v-W-1, then v-W, v-W+1, v-1, v+1, v+W-1, v+W and
// v+W+1 in bits 1-0 (the Board::all_dirs order, point k at bits 15-2k and 14-2k); bits 19, 18,
// 17 and 16 flag the strings at v-W, v-1, v+1 and v+W that have exactly one liberty.

#include <cstdint>
#include <memory>
#include <vector>

// The genetic tuner's parameter vector: a single 1.0 until the tuner writes a candidate's genes
// (one per class of 3x3 codes) into it before building that candidate's Matcher (see
// Matcher::Matcher).
extern std::vector<float> tuning_parameters;

class Matcher {
public:
    static constexpr int CODE_BITS = 20;
    static constexpr int CODE_COUNT = 1 << CODE_BITS;
    // Table value of a code that no listed pattern matches (weight 1.0).
    static constexpr std::uint16_t NEUTRAL = 256;

    // One entry of a pattern list: a canonical code seen by Black to move and its weight.
    struct Pattern {
        int code;
        float weight;
    };

    // Builds both tables from the built-in list; then, when tuning_parameters holds one gene per
    // class of 3x3 codes (a genetic tuner's candidate), multiplies the weight of every code by its
    // class's gene.  Runs on one thread while no playout runs; a few milliseconds.
    Matcher();
    // Builds both tables from the given list (any list of distinct canonical codes with
    // positive weights; a code listed twice keeps its first weight, a code that is not
    // canonical matches nothing).
    explicit Matcher(const std::vector<Pattern>& patterns);
    Matcher(const Matcher&) = delete;
    Matcher& operator=(const Matcher&) = delete;

    // The process-wide instance, built on the first call (start-up makes it before any other
    // thread exists).  Once built, a call is one acquire load; until then callers wait on a mutex
    // while one of them builds it, so a first call from several threads at once is safe too.
    static Matcher* get();
    // Destroys the process-wide instance and makes m (owned from now on) the current one.
    // Only while no playout runs.
    static void install(Matcher* m);

    // The built-in list, in file order.
    static std::vector<Pattern> builtin_patterns();

    // Code helpers, exposed for tests and tools.
    // Image of a code under symmetry s (0-7): colours and atari flags move with their points.
    static int symmetry_image(int code, int symmetry);
    // The smallest of the eight images.
    static int canonical_code(int code);
    // Colour values 0 and 1 exchanged in the eight point fields; flags kept.
    static int colour_swap(int code);
    // A pattern weight as a table value: weight x 256 truncated, saturated at 65535.
    static std::uint16_t table_value(float weight);

    // weights[0] when Black is to move, weights[1] when White is; indexed by the 3x3 code and
    // read-only once built, so any number of threads may read them.
    std::unique_ptr<std::uint16_t[]> weights[2];

private:
    void build(const std::vector<Pattern>& patterns);
};
