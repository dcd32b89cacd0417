#include "evaluation/feature_weights.h"

#include <algorithm>
#include <cstdint>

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

namespace {

int lowest_bit(std::uint64_t word) {
#if defined(__GNUC__)
    return __builtin_ctzll(word);
#else
    int i = 0;
    while (!(word & 1)) {
        word >>= 1;
        i++;
    }
    return i;
#endif
}

// Multiplies w by the weights of the set bits of word (bits first .. first + 63), in increasing
// bit order, skipping bits without a weight.
float multiply_bits(float w, std::uint64_t word, int first, const std::vector<float>& weights) {
    const int count = static_cast<int>(weights.size());
    while (word) {
        const int i = first + lowest_bit(word);
        if (i >= count) break;
        w *= weights[i];
        word &= word - 1;
    }
    return w;
}

const std::bitset<NUM_FEATURES> LOW_WORD(~0ull);

}  // namespace

float FeatureWeights::score(const MoveFeatures& features) const {
    const auto found = pattern_weights.find(features.pattern_key);
    float w = found == pattern_weights.end() ? 1.0f : found->second;
    // The set bits are visited word by word, lowest first, so the products are taken in
    // increasing bit order.
    const std::uint64_t low = (features.bits & LOW_WORD).to_ullong();
    const std::uint64_t high = (features.bits >> 64).to_ullong();
    w = multiply_bits(w, low, 0, feature_weights);
    return multiply_bits(w, high, 64, feature_weights);
}

float feature_prior(const Position& position, const std::vector<int>& map21,
                    const std::vector<int>& map10, int vertex) {
    MoveFeatures features;
    compute_move_features(features, position, map21, map10, vertex);
    return FeatureWeights::get()->score(features);
}
