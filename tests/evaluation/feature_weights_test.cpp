// Feature weights: the built-in tables as loaded, scoring in single precision, and the prior of
// the pass.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/feature_tables.h"
#include "evaluation/feature_weights.h"
#include "evaluation/ownership.h"
#include "rules/random.h"
#include "tests/support/fixture.h"

namespace {

// Loading twice into one object is the point of the loop: were the second load to append to the
// first, the logged count or the container sizes would differ in round two.
TEST(FeatureWeights, LoadBuiltinLogsTheCountsAndDoesNotAccumulate) {
    FeatureWeights weights;
    for (int round = 0; round < 2; round++) {
        // The capture has to begin before the load, since the counts are written to stderr, and
        // reading it back ends it, so each round opens its own.
        testing::internal::CaptureStderr();
        weights.load_builtin();
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "110 feature weights loaded, " + std::to_string(builtin_pattern_count) +
                      " patterns\n");
        EXPECT_EQ(weights.feature_weights.size(), 110u);
        EXPECT_EQ(weights.pattern_weights.size(), static_cast<size_t>(builtin_pattern_count));
    }
    // Casting the expected value to float first allows an exact comparison, with no tolerance.
    for (int i = 0; i < NUM_FEATURES; i++) {
        EXPECT_EQ(weights.feature_weights[i], static_cast<float>(builtin_feature_weights[i]));
    }
    // A few fixed values, as single-precision numbers.
    EXPECT_EQ(weights.feature_weights[0], 0.247502f);
    EXPECT_EQ(weights.feature_weights[48], 0.0924487f);
    EXPECT_EQ(weights.feature_weights[65], 0.18686f);
    EXPECT_EQ(weights.feature_weights[66], 428.718f);
    EXPECT_EQ(weights.feature_weights[109], 2.05524f);
    const std::vector<std::pair<int, float>> rows = {{0xaaaaaa, 0.564767f},
                                                     {0xffffff, 5.7515f},
                                                     {0x55aff, 19.9162f},
                                                     {0xaaabff, 0.00264856f},
                                                     {0xabafff, 0.000196618f}};
    for (const auto& [key, weight] : rows) {
        // The count is asserted first because at() throws on an absent key; the assertion ends the
        // test with the key printed instead.
        ASSERT_EQ(weights.pattern_weights.count(key), 1u) << key;
        EXPECT_EQ(weights.pattern_weights.at(key), weight) << key;
    }
    // Scores are products, so a zero weight would wipe out every other factor and a negative one
    // would flip the sign.
    for (int k = 0; k < builtin_pattern_count; k++) {
        EXPECT_GE(builtin_pattern_keys[k], 0xaaa);
        EXPECT_LE(builtin_pattern_keys[k], 0xffffff);
        EXPECT_GT(builtin_pattern_weights[k], 0.0);
    }
}

TEST(FeatureWeights, ScoreMultipliesInSinglePrecision) {
    FeatureWeights weights;
    MoveFeatures features;
    // This key must stay out of the built-in patterns, because the check after loading expects it
    // to contribute a factor of 1.
    features.pattern_key = 0x123456;
    features.bits.set(3);
    EXPECT_EQ(weights.score(features), 1.0f);  // an empty object: every multiplier is 1

    testing::internal::CaptureStderr();
    weights.load_builtin();
    testing::internal::GetCapturedStderr();
    features.bits.reset();
    EXPECT_EQ(weights.score(features), 1.0f);  // no bit set, key absent

    features.pattern_key = PASS_PATTERN_KEY;
    features.bits.set(10);
    features.bits.set(66);
    // Float multiplication is not associative and the comparison is exact, so the factors stand in
    // the order score applies them: pattern weight, then bit 10 (0.845717), then bit 66 (428.718).
    const float expected = 5.7515f * 0.845717f * 428.718f;
    EXPECT_EQ(weights.score(features), expected);

    features.pattern_key = 0xaaaaaa;
    features.bits.reset();
    // The bits include both ends of the 110 features and the neighbours 63 and 64, which fall on
    // either side of a 64-bit word boundary.
    for (int bit : {0, 17, 48, 63, 64, 107, 109}) features.bits.set(bit);
    float product = 0.564767f;
    for (int bit : {0, 17, 48, 63, 64, 107, 109}) {
        product *= static_cast<float>(builtin_feature_weights[bit]);
    }
    EXPECT_EQ(weights.score(features), product);

    // Random records against the plain product over all bits in increasing order.
    Rng rng(99);
    for (int round = 0; round < 2000; round++) {
        MoveFeatures record;
        // Every third round takes a key known to be listed, so the found branch runs 667 times in
        // 2000 even if no random 24-bit key hits a pattern.
        record.pattern_key = round % 3 == 0 ? 0x55aff : static_cast<int>(rng.random() & 0xffffff);
        const int density = 1 + static_cast<int>(rng.randint(8));
        for (int i = 0; i < NUM_FEATURES; i++) {
            if (rng.randint(static_cast<std::uint32_t>(density)) == 0) record.bits.set(i);
        }
        const auto found = weights.pattern_weights.find(record.pattern_key);
        float plain = found == weights.pattern_weights.end() ? 1.0f : found->second;
        for (int i = 0; i < NUM_FEATURES; i++) {
            if (record.bits.test(i)) plain *= weights.feature_weights[i];
        }
        // The assertion stops at the first mismatch and prints the bit set that caused it.
        ASSERT_EQ(weights.score(record), plain) << record.bits.to_string();
    }
}

TEST(FeatureWeights, PriorOfThePass) {
    auto position = fixture::position_from_text(R"(
        . . . . .
        . X . . .
        . . O . .
        . . . . .
        . . . . .
    )", WHITE);
    const std::vector<int> map(position.num_vertices, 0);
    // The ownership statistics are shared by the whole process, so counts left by another test are
    // dropped first.
    OwnershipStats::get()->reset();
    // The captured text is discarded unchecked: whether this call logs anything depends on whether
    // the global weights were already created.
    testing::internal::CaptureStderr();
    FeatureWeights* global = FeatureWeights::get();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(global, FeatureWeights::get());
    EXPECT_EQ(global->feature_weights.size(), 110u);

    // The pass count selects the last factor: 1 brings in bit 66 (prior about 2085), 0 brings in
    // bit 65 (about 0.909), and 2 brings in neither (about 4.86).
    position.passes = 1;
    EXPECT_EQ(feature_prior(position, map, map, PASS), 5.7515f * 0.845717f * 428.718f);
    position.passes = 0;
    EXPECT_EQ(feature_prior(position, map, map, PASS), 5.7515f * 0.845717f * 0.18686f);
    position.passes = 2;
    EXPECT_EQ(feature_prior(position, map, map, PASS), 5.7515f * 0.845717f);

    // A point: the score of its features.
    const int vertex = fixture::vertex_at(position, "c4");
    MoveFeatures features;
    compute_move_features(features, position, map, map, vertex);
    EXPECT_EQ(feature_prior(position, map, map, vertex), global->score(features));
}

}  // namespace
