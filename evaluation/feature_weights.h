#pragma once
// The move-feature prior: one multiplier per feature bit and one per canonical 12-point pattern
// key.  The prior of a candidate is its pattern's multiplier (1.0 for a key not in the map)
// times the multipliers of all its set feature bits.

#include <map>
#include <vector>

#include "evaluation/move_features.h"
#include "rules/position.h"

class FeatureWeights {
public:
    // Entry i multiplies the prior when feature bit i is set.
    std::vector<float> feature_weights;
    // Multiplier of a canonical pattern key (24-bit keys); an absent key counts as 1.0.
    std::map<int, float> pattern_weights;

    FeatureWeights() = default;

    // The process-wide instance, created and loaded from the built-in tables on the first call
    // (start-up makes that call before any other thread exists).  Never replaced.
    static FeatureWeights* get();

    // Replaces the contents by the built-in tables and logs
    // "%d feature weights loaded, %d patterns\n" with the counts.
    void load_builtin();

    // The prior of one candidate: the pattern multiplier times the multiplier of every set
    // bit, multiplied in single precision in increasing bit order.
    float score(const MoveFeatures& features) const;
};

// The prior of vertex (a point or PASS) for the side to move of position, from its move
// features (with the maps of 21 and 10 erosions of the same position) scored by the
// process-wide FeatureWeights.
float feature_prior(const Position& position, const std::vector<int>& map21,
                    const std::vector<int>& map10, int vertex);
