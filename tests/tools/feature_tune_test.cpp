// The move-prior weight learning: gathering from game records, the choice of frequent
// patterns, the passes against a plain recomputation, and the weight files.

#include "tools/feature_tune.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "records/sgf_error.h"
#include "rules/random.h"
#include "tests/support/fresh_folder.h"

namespace {

// Each test runs in a fresh temporary directory, since the tool writes into the working
// directory.
class TuneDir : public fixture::InFreshFolder {
protected:
    TuneDir() : InFreshFolder("tune") {}
    void SetUp() override {
        InFreshFolder::SetUp();
        Rng::get_global().seed(12345);
    }
    static std::string read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static std::string sample(const std::string& name) {
        return read(std::string(NORVU_SOURCE_DIR) + "/tests/records/games/" + name);
    }
    // Two short professional games, a game that plays on an occupied point, a game with a
    // point off the board, and a game that is not Go.
    static void write_collection(const std::string& name) {
        std::ofstream out(name, std::ios::binary);
        out << sample("pro-aeb-19x19_Shusai_Shusai-162.sgf") << "\n"
            << "(;GM[1]SZ[19];B[pd];W[dd];B[pd];W[pp])\n"
            << "(;GM[1]SZ[9];B[ee];W[zz];B[cc])\n"
            << "(;GM[3];B[aa];W[bb])\n"
            << sample("pro-aeb-19x19_Toyota_04_S04.sgf") << "\n";
    }
};

// The passes written out plainly: every strength through FeatureWeights::score, every pattern
// and every feature by its own loop over all teams.
void reference_passes(FeatureWeights& w, const std::vector<TuneTeam>& teams,
                      const std::vector<int>& good, int passes, bool fit_features = true) {
    for (int pass = 0; pass < passes; pass++) {
        std::vector<std::vector<float>> strength;
        for (const TuneTeam& t : teams) {
            strength.emplace_back();
            for (const MoveFeatures& c : t.candidates) strength.back().push_back(w.score(c));
        }
        for (int key : good) {
            const float old = w.pattern_weights.count(key) ? w.pattern_weights[key] : 1.0f;
            float d = 2.0f / (1.0f + old);
            int wins = 1;
            for (std::size_t r = 0; r < teams.size(); r++) {
                float s = 0.0f, h = 0.0f;
                for (std::size_t k = 0; k < teams[r].candidates.size(); k++) {
                    s += strength[r][k];
                    if (teams[r].candidates[k].pattern_key == key) h += strength[r][k] / old;
                }
                if (teams[r].candidates[teams[r].winner].pattern_key == key) wins++;
                d += h / s;
            }
            w.pattern_weights[key] = wins / d;
        }
        for (int f = 0; fit_features && f < NUM_FEATURES; f++) {
            const float old = w.feature_weights[f];
            float d = 2.0f / (1.0f + old);
            int wins = 1;
            for (const TuneTeam& t : teams) {
                float s = 0.0f, h = 0.0f;
                for (const MoveFeatures& c : t.candidates) {
                    const float st = w.score(c);
                    s += st;
                    if (c.bits[f]) h += st / old;
                }
                if (t.candidates[t.winner].bits[f]) wins++;
                d += h / s;
            }
            w.feature_weights[f] = wins / d;
        }
    }
}

TEST_F(TuneDir, PassesMatchPlainRecomputationAndFilesHaveTheLayout) {
    write_collection("games.sgf");
    testing::internal::CaptureStderr();
    std::vector<TuneTeam> teams;
    gather_tune_teams("games.sgf", teams);
    // Low enough that a few patterns are learned from two games.
    const std::vector<int> good = select_good_patterns(teams, 150);
    FeatureWeights learned;
    learned.feature_weights.assign(NUM_FEATURES, 1.0f);
    run_tune_passes(learned, teams, good, 1, 2);
    const std::string log = testing::internal::GetCapturedStderr();

    EXPECT_NE(log.find("Total games in file: 5\n"), std::string::npos);
    EXPECT_NE(log.find("Game 5, 125 moves, "), std::string::npos) << log;
    EXPECT_NE(log.find("Gathering pass done.\nGood patterns: "), std::string::npos);
    EXPECT_NE(log.find("Team gathering..."), std::string::npos);
    EXPECT_NE(log.find("PParm 0, "), std::string::npos);
    EXPECT_NE(log.find("FParm 109, "), std::string::npos);
    EXPECT_NE(log.find("Pass 2 done\n"), std::string::npos);
    ASSERT_GT(teams.size(), 40u);
    ASSERT_GE(good.size(), 2u);
    for (const TuneTeam& t : teams) {
        ASSERT_GE(t.winner, 0);
        ASSERT_LT(t.winner, static_cast<int>(t.candidates.size()));
    }

    FeatureWeights one;
    one.feature_weights.assign(NUM_FEATURES, 1.0f);
    reference_passes(one, teams, good, 1);
    EXPECT_EQ(read("r_fparam1.txt"), tune_weight_file_text(one, good));
    FeatureWeights two;
    two.feature_weights.assign(NUM_FEATURES, 1.0f);
    reference_passes(two, teams, good, 2);
    EXPECT_EQ(read("r_fparam2.txt"), tune_weight_file_text(two, good));
    EXPECT_EQ(read("r_fparam2.txt"), tune_weight_file_text(learned, good));

    // 110 weights, an empty line, the keys, an empty line, the weights.
    std::istringstream in(read("r_fparam2.txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), NUM_FEATURES + 2 + 2 * good.size());
    EXPECT_EQ(lines[NUM_FEATURES], "");
    for (std::size_t i = 0; i < good.size(); i++) {
        EXPECT_EQ(lines[NUM_FEATURES + 1 + i], std::to_string(good[i]) + ",");
        const std::string& weight = lines[NUM_FEATURES + 2 + good.size() + i];
        EXPECT_EQ(weight.back(), ',');
        EXPECT_GT(std::stof(weight), 0.0f);
    }
    EXPECT_EQ(lines[NUM_FEATURES + 1 + good.size()], "");

    // The reader gives the file's three sections back.
    std::vector<float> features, weights;
    std::vector<int> keys;
    ASSERT_TRUE(read_tune_weight_file("r_fparam2.txt", features, keys, weights));
    EXPECT_EQ(features.size(), static_cast<std::size_t>(NUM_FEATURES));
    EXPECT_EQ(keys, good);
    EXPECT_EQ(weights.size(), good.size());
    EXPECT_FALSE(read_tune_weight_file("missing.txt", features, keys, weights));
}

TEST_F(TuneDir, PatternsAloneAgainstHeldFeatureAndPatternWeights) {
    write_collection("games.sgf");
    testing::internal::CaptureStderr();
    std::vector<TuneTeam> teams;
    gather_tune_teams("games.sgf", teams);
    std::vector<int> good = select_good_patterns(teams, 150);
    ASSERT_GE(good.size(), 3u);
    // The last frequent key is held at its weight as a fixed row, outside the fitted list.
    const int held = good.back();
    good.pop_back();
    FeatureWeights start;
    for (int f = 0; f < NUM_FEATURES; f++) start.feature_weights.push_back(0.5f + 0.01f * f);
    start.pattern_weights[held] = 7.0f;
    FeatureWeights learned = start;
    run_tune_passes(learned, teams, good, 1, 2, false);
    testing::internal::GetCapturedStderr();

    FeatureWeights plain = start;
    reference_passes(plain, teams, good, 2, false);
    EXPECT_EQ(learned.feature_weights, start.feature_weights);
    EXPECT_EQ(learned.pattern_weights.at(held), 7.0f);
    EXPECT_EQ(tune_weight_file_text(learned, good), tune_weight_file_text(plain, good));
    EXPECT_EQ(read("r_fparam2.txt"), tune_weight_file_text(plain, good));
}

TEST_F(TuneDir, WholeToolForOnePassAndAnUnreadableCollection) {
    std::ofstream("one.sgf") << sample("pro-aeb-19x19_Shusai_Shusai-162.sgf");
    testing::internal::CaptureStderr();
    FeatureWeights learned;
    learned.pattern_weights[5] = 3.0f;  // reset before learning
    tune_feature_weights(learned, "one.sgf", 1);
    EXPECT_THROW(tune_feature_weights(learned, "missing.sgf", 1), SgfError);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("Good patterns: 0 (original: "), std::string::npos) << log;
    EXPECT_EQ(read("r_fparam1.txt"), tune_weight_file_text(learned, {}));
    EXPECT_EQ(learned.pattern_weights.size(), 0u);
    // No pattern is good, so the file is the feature lines and two empty lines.
    const std::string text = read("r_fparam1.txt");
    EXPECT_EQ(text.substr(text.size() - 3), "\n\n\n");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), NUM_FEATURES + 2);
    EXPECT_TRUE(read("r_fparam2.txt").empty());
}

TEST_F(TuneDir, PassTeamsOnlyAfterAGameThatDoesNotEndWithAPass) {
    // Teams won by PASS (the last candidate) come from the game's pass moves and from the two
    // pass teams of the final position, which a game ending with a pass does not get.  Over
    // many seeds every team is drawn at least once, so the largest count is exact.
    const struct {
        const char* game;
        int most_pass_teams;
    } cases[] = {
        {"(;GM[1]SZ[9];B[ee];W[cc])", 2},
        {"(;GM[1]SZ[9];B[ee];W[])", 1},
        {"(;GM[1]SZ[9];B[ee];W[cc];B[];W[])", 2},
    };
    for (const auto& c : cases) {
        std::ofstream("g.sgf") << c.game;
        int most = 0;
        testing::internal::CaptureStderr();
        for (int seed = 1; seed <= 60; seed++) {
            Rng::get_global().seed(seed);
            std::vector<TuneTeam> teams;
            gather_tune_teams("g.sgf", teams);
            int pass_won = 0;
            for (const TuneTeam& t : teams) {
                pass_won += t.winner + 1 == static_cast<int>(t.candidates.size());
            }
            most = std::max(most, pass_won);
        }
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(most, c.most_pass_teams) << c.game;
    }
}

TEST_F(TuneDir, GamesAreWalkedAsFarAsTheyLoad) {
    // A game without SZ is a 19x19 game; a game that fails to load is walked up to the
    // failure, an unplayable move there is reported, and it gets no pass teams, not having
    // ended there.  Over many seeds every team is drawn at least once.
    const struct {
        const char* game;
        int most_teams, most_pass_teams;
        const char* log;
    } cases[] = {
        {"(;GM[1];B[pd];W[dp])", 4, 2, ""},
        {"(;GM[1]SZ[9];B[ee];W[cc];B[cc];W[dd])", 2, 0, "Mainline move not found: 80\n"},
        {"(;GM[1]SZ[9];B[ee];W[cc];B[zz];W[dd])", 2, 0, ""},
        {"(;GM[1]SZ[9];B[ee](;W[cc])(;W[ee]))", 4, 2, ""},
        {"(;GM[5];B[ee])", 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.game);
        std::ofstream("g.sgf") << c.game;
        int most = 0;
        int most_pass = 0;
        testing::internal::CaptureStderr();
        for (int seed = 1; seed <= 60; seed++) {
            Rng::get_global().seed(seed);
            std::vector<TuneTeam> teams;
            gather_tune_teams("g.sgf", teams);
            int pass_won = 0;
            for (const TuneTeam& t : teams) {
                pass_won += t.winner + 1 == static_cast<int>(t.candidates.size());
            }
            most = std::max(most, static_cast<int>(teams.size()));
            most_pass = std::max(most_pass, pass_won);
        }
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(most, c.most_teams);
        EXPECT_EQ(most_pass, c.most_pass_teams);
        const std::string other = "Mainline move not found";
        if (*c.log != '\0') {
            EXPECT_NE(log.find(c.log), std::string::npos) << log;
        } else {
            EXPECT_EQ(log.find(other), std::string::npos) << log;
        }
    }
}

TEST(TuneSelection, ThresholdAndOrder) {
    // Keys with their candidate counts: 5000 is enough, 4999 is not; equal counts go in
    // ascending key order, larger counts first.
    const std::vector<std::pair<int, int>> counts = {
        {70, 5000}, {9, 4999}, {40, 5000}, {123, 6000}, {8, 1}};
    std::vector<TuneTeam> teams(1);
    for (const auto& kc : counts) {
        for (int i = 0; i < kc.second; i++) {
            MoveFeatures m;
            m.pattern_key = kc.first;
            teams[0].candidates.push_back(m);
        }
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(select_good_patterns(teams), (std::vector<int>{123, 40, 70}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Good patterns: 3 (original: 5)\n");
}

TEST(TuneWeightFile, GeneralNotation) {
    FeatureWeights w;
    w.feature_weights.assign(NUM_FEATURES, 1.0f);
    w.feature_weights[0] = 0.5f;
    w.feature_weights[1] = 1234567.0f;
    w.feature_weights[2] = 0.00001f;
    w.feature_weights[3] = 2.0f / 3.0f;
    w.pattern_weights[7] = 12.5f;
    const std::string text = tune_weight_file_text(w, {16777215, 7});
    EXPECT_EQ(text.substr(0, 36), "0.5\n1.23457e+06\n1e-05\n0.666667\n1\n1\n1");
    const std::string tail = "1\n\n16777215,\n7,\n\n1,\n12.5,\n";
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

}  // namespace
