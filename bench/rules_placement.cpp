// Stone placement as in a playout: random legal moves on copies of an empty position until
// the board fills (both sides pass), on 9x9 and 19x19, one thread.  Reported as moves per
// second of Position::play_move_fast.  "Replay" times the placements alone by replaying
// recorded games on copies; "Random" includes choosing each move.

#include <benchmark/benchmark.h>

#include <vector>

#include "rules/position.h"
#include "rules/random.h"

namespace {

// A random point that is not the ko point, not suicide and not an own eye-like point
// (all four neighbours own stones or border); PASS when there is none.
int random_move(const Position& pos, Rng& rng) {
    const int colour = pos.to_move;
    const int count = pos.empty_count;
    if (count == 0) return PASS;
    const int start = static_cast<int>(rng.randint(static_cast<std::uint32_t>(count)));
    for (int i = 0; i < count; i++) {
        int k = start + i;
        if (k >= count) k -= count;
        const int v = pos.empty_points[k];
        if (v == pos.ko_point) continue;
        if (surrounded_by(pos.neighbour_counts[v], colour)) continue;
        if (pos.empty_neighbour_count(v) == 0 && pos.is_suicide(v, colour)) continue;
        return v;
    }
    return PASS;
}

// Plays one random game on pos; returns the moves played (passes included).
int play_random_game(Position& pos, Rng& rng, std::vector<int>* record) {
    int moves = 0;
    const int limit = 3 * pos.board_size * pos.board_size;
    while (pos.passes < 2 && moves < limit) {
        const int v = random_move(pos, rng);
        pos.play_move_fast(v);
        if (record) record->push_back(v);
        moves++;
    }
    return moves;
}

void BM_RandomGames(benchmark::State& state) {
    SuperkoPosition start;
    start.init(static_cast<int>(state.range(0)), 7.5f);
    Rng rng(1);
    long long moves = 0;
    for (auto _ : state) {
        Position pos = start;
        moves += play_random_game(pos, rng, nullptr);
        benchmark::DoNotOptimize(pos.empty_count);
    }
    state.counters["moves/s"] = benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
    state.counters["moves/game"] = static_cast<double>(moves) / static_cast<double>(state.iterations());
}

void BM_ReplayGames(benchmark::State& state) {
    SuperkoPosition start;
    start.init(static_cast<int>(state.range(0)), 7.5f);
    Rng rng(2);
    std::vector<std::vector<int>> games(64);
    for (auto& g : games) {
        Position pos = start;
        play_random_game(pos, rng, &g);
    }
    long long moves = 0;
    size_t next = 0;
    for (auto _ : state) {
        const std::vector<int>& g = games[next++ % games.size()];
        Position pos = start;
        for (int v : g) pos.play_move_fast(v);
        moves += static_cast<long long>(g.size());
        benchmark::DoNotOptimize(pos.empty_count);
    }
    state.counters["moves/s"] = benchmark::Counter(static_cast<double>(moves), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_RandomGames)->Arg(9)->Arg(19);
BENCHMARK(BM_ReplayGames)->Arg(9)->Arg(19);

}  // namespace

BENCHMARK_MAIN();
