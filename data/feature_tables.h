// The built-in move-prior tables, generated at build time from data/feature_weights.txt and
// data/pattern_weights.txt (see data/feature_weights.cmake and data/pattern_weights.cmake).
#pragma once

// One multiplier per move-feature bit, in bit order.
constexpr int BUILTIN_FEATURE_WEIGHT_COUNT = 110;
extern const double builtin_feature_weights[BUILTIN_FEATURE_WEIGHT_COUNT];

// Canonical 12-point pattern keys and their multipliers; entry k of the weights belongs to
// entry k of the keys.  The keys are distinct and include the pass key 0xffffff.
extern const int builtin_pattern_count;
extern const int builtin_pattern_keys[];
extern const double builtin_pattern_weights[];
