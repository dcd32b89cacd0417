// Board::area_score and Board::quick_score on a finished 19x19 board: calls per second.

#include <benchmark/benchmark.h>

#include "rules/position.h"
#include "rules/random.h"

namespace {

// A 19x19 board filled by random moves that keep single-point eyes, until both sides pass.
Position finished_board() {
    SuperkoPosition start;
    start.init(19, 7.5f);
    Position pos = start;
    Rng rng(3);
    int moves = 0;
    // Captures can empty points again, so the move cap guarantees the loop ends even if two passes
    // never come.
    while (pos.passes < 2 && moves < 2000) {
        const int colour = pos.to_move;
        int chosen = PASS;
        const int count = pos.empty_count;
        // With no empty point, randint is not called and the scan below runs zero times, so the
        // move stays PASS.
        const int first = count ? static_cast<int>(rng.randint(static_cast<std::uint32_t>(count))) : 0;
        for (int i = 0; i < count; i++) {
            // The scan wraps so that each empty point is tried once: with count 5 and first 3 it
            // visits indices 3, 4, 0, 1, 2.
            const int v = pos.empty_points[(first + i) % count];
            if (v == pos.ko_point || surrounded_by(pos.neighbour_counts[v], colour)) continue;
            // A stone with an empty neighbour has a liberty, so the suicide test is needed only
            // when there is none.
            if (pos.empty_neighbour_count(v) == 0 && pos.is_suicide(v, colour)) continue;
            chosen = v;
            break;
        }
        pos.play_move_fast(chosen);
        moves++;
    }
    return pos;
}

void BM_AreaScore(benchmark::State& state) {
    const Position pos = finished_board();
    for (auto _ : state) benchmark::DoNotOptimize(pos.area_score(7.5f));
    state.counters["calls/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The fixed seed in finished_board gives both benchmarks the same board, built before the timed
// loop.
void BM_QuickScore(benchmark::State& state) {
    const Position pos = finished_board();
    for (auto _ : state) benchmark::DoNotOptimize(pos.quick_score(7.5f));
    state.counters["calls/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_AreaScore);
BENCHMARK(BM_QuickScore);

}  // namespace

BENCHMARK_MAIN();
