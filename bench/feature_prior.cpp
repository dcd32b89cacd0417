// Feature-prior expansions on one thread: for a mid-game 9x9 and 19x19 position, both
// dilation-erosion maps and feature_prior of every empty point plus the pass, as a node
// expansion without the network computes them.  The maps and the features alone are measured
// too.  Targets: a 19x19 expansion under 0.5 ms, a 9x9 one under 0.1 ms.
//
//   bench_feature_prior [Google Benchmark options]

#include <benchmark/benchmark.h>

#include <vector>

#include "evaluation/feature_weights.h"
#include "evaluation/influence.h"
#include "evaluation/move_features.h"
#include "evaluation/ownership.h"
#include "evaluation/playout.h"
#include "evaluation/playout_policy.h"
#include "rules/log.h"
#include "rules/position.h"
#include "rules/random.h"

namespace {

// A mid-game position: size * size * 2 / 5 playout-policy moves from the empty board (stones
// placed, captures made), then the ownership statistics of a search start (64 playouts).
Position mid_game(int size) {
    Rng::get_global().seed(12345);
    SuperkoPosition start;
    start.init(size, 7.5f);
    Position position = start;
    const int moves = size * size * 2 / 5;
    PolicyScratch scratch;
    for (int i = 0; i < moves; i++) play_policy_move(position, scratch, position.to_move);
    position.passes = 0;
    OwnershipStats::get()->reset();
    playout_estimate(position, 64, nullptr);
    FeatureWeights::get();
    return position;
}

void expansion(benchmark::State& state, int size) {
    const Position position = mid_game(size);
    std::vector<int> map21, map10;
    for (auto _ : state) {
        dilation_erosion_map_21(map21, position);
        dilation_erosion_map_10(map10, position);
        float sum = 0.0f;
        for (int i = 0; i < position.empty_count; i++) {
            sum += feature_prior(position, map21, map10, position.empty_points[i]);
        }
        sum += feature_prior(position, map21, map10, PASS);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["candidates"] = position.empty_count + 1;
}

void maps_only(benchmark::State& state, int size) {
    const Position position = mid_game(size);
    std::vector<int> map21, map10;
    for (auto _ : state) {
        dilation_erosion_map_21(map21, position);
        dilation_erosion_map_10(map10, position);
        benchmark::DoNotOptimize(map21.data());
        benchmark::DoNotOptimize(map10.data());
    }
}

void features_only(benchmark::State& state, int size) {
    const Position position = mid_game(size);
    std::vector<int> map21, map10;
    dilation_erosion_map_21(map21, position);
    dilation_erosion_map_10(map10, position);
    MoveFeatures features;
    for (auto _ : state) {
        for (int i = 0; i < position.empty_count; i++) {
            compute_move_features(features, position, map21, map10, position.empty_points[i]);
            benchmark::DoNotOptimize(features);
        }
    }
    state.counters["candidates"] = position.empty_count;
}

// Scoring against a pattern map of the full built-in size (2608 keys), for timing only: the
// built-in rows plus distinct filler keys of weight 1, not learned values.
void score_full_map(benchmark::State& state, int size) {
    const Position position = mid_game(size);
    std::vector<int> map21, map10;
    dilation_erosion_map_21(map21, position);
    dilation_erosion_map_10(map10, position);
    std::vector<MoveFeatures> candidates(position.empty_count);
    for (int i = 0; i < position.empty_count; i++) {
        compute_move_features(candidates[i], position, map21, map10, position.empty_points[i]);
    }
    FeatureWeights weights = *FeatureWeights::get();
    for (const auto& c : candidates) weights.pattern_weights.emplace(c.pattern_key, 1.0f);
    for (int key = 0xaaa; static_cast<int>(weights.pattern_weights.size()) < 2608; key += 4099) {
        weights.pattern_weights.emplace(key, 1.0f);
    }
    for (auto _ : state) {
        float sum = 0.0f;
        for (const auto& c : candidates) sum += weights.score(c);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["candidates"] = position.empty_count;
    state.counters["patterns"] = static_cast<double>(weights.pattern_weights.size());
}

BENCHMARK_CAPTURE(expansion, 9x9, 9)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(expansion, 19x19, 19)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(maps_only, 9x9, 9)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(maps_only, 19x19, 19)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(features_only, 9x9, 9)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(features_only, 19x19, 19)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(score_full_map, 9x9, 9)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(score_full_map, 19x19, 19)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
