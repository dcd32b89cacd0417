#include "evaluation/feature_weights.h"

#include <algorithm>

#include "data/feature_tables.h"
#include "rules/log.h"

static_assert(BUILTIN_FEATURE_WEIGHT_COUNT == NUM_FEATURES,
              "one built-in multiplier per feature bit");

FeatureWeights* FeatureWeights::get() {
    // Initialised once, even if two threads were to ask first at the same time.
    static FeatureWeights* const instance = [] {
        auto* weights = new FeatureWeights();
        weights->load_builtin();
        return weights;
    }();
    return instance;
}

void FeatureWeights::load_builtin() {
    feature_weights.clear();
    pattern_weights.clear();
    feature_weights.reserve(NUM_FEATURES);
    for (int i = 0; i < BUILTIN_FEATURE_WEIGHT_COUNT; i++) {
        feature_weights.push_back(static_cast<float>(builtin_feature_weights[i]));
    }
    // emplace keeps the first entry of a key.
    for (int k = 0; k < builtin_pattern_count; k++) {
        pattern_weights.emplace(builtin_pattern_keys[k],
                                static_cast<float>(builtin_pattern_weights[k]));
    }
    log_printf("%d feature weights loaded, %d patterns\n",
               static_cast<int>(feature_weights.size()),
               static_cast<int>(pattern_weights.size()));
}

float FeatureWeights::score(const MoveFeatures& features) const {
    const auto found = pattern_weights.find(features.pattern_key);
    float w = found == pattern_weights.end() ? 1.0f : found->second;
    const int count = std::min(static_cast<int>(feature_weights.size()), NUM_FEATURES);
    for (int i = 0; i < count; i++) {
        if (features.bits.test(i)) w *= feature_weights[i];
    }
    return w;
}

float feature_prior(const Position& position, const std::vector<int>& map21,
                    const std::vector<int>& map10, int vertex) {
    MoveFeatures features;
    compute_move_features(features, position, map21, map10, vertex);
    return FeatureWeights::get()->score(features);
}
