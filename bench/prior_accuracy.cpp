// Top-1 accuracy of the move-feature prior on game records: how often the candidate with the
// highest prior is the move that was played.  Positions are prepared as the search and the
// weight learning prepare them (64 playouts into the ownership statistics, the influence maps
// of 21 and 10 erosions), then every legal move's features are scored by each weight set.
//
//   bench_prior_accuracy <collection.sgf> [weights.txt ...] [--positions N] [--stride S]
//
// The first set is the built-in one (FeatureWeights::get).  Each weights file has the layout
// of the learning tool's r_fparam<N>.txt and gives two sets: its pattern rows with the
// built-in feature weights (what installing it as data/pattern_weights.txt gives the engine),
// and its pattern rows with its own feature weights.  Every S-th main-line position (from
// move S/2) is used, up to N positions.  When several candidates share the highest prior, a
// hit counts 1/k for k of them.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "evaluation/feature_weights.h"
#include "evaluation/influence.h"
#include "evaluation/move_features.h"
#include "evaluation/ownership.h"
#include "evaluation/playout.h"
#include "records/sgf_collection.h"
#include "records/sgf_node.h"
#include "rules/random.h"
#include "tools/feature_tune.h"

namespace {

struct WeightSet {
    std::string name;
    FeatureWeights weights;
    double hits = 0.0;
};

bool load_weights_file(const std::string& path, FeatureWeights& features_too,
                       FeatureWeights& patterns_only) {
    std::vector<float> features;
    std::vector<int> keys;
    std::vector<float> values;
    if (!read_tune_weight_file(path, features, keys, values)) return false;
    if (features.size() != NUM_FEATURES || keys.size() != values.size()) return false;
    patterns_only.feature_weights = FeatureWeights::get()->feature_weights;
    features_too.feature_weights = features;
    for (std::size_t i = 0; i < keys.size(); i++) {
        patterns_only.pattern_weights.emplace(keys[i], values[i]);
        features_too.pattern_weights.emplace(keys[i], values[i]);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: %s <collection.sgf> [weights.txt ...] [--positions N] [--stride S]\n",
                     argv[0]);
        return 2;
    }
    int max_positions = 5000;
    int stride = 10;
    std::vector<std::unique_ptr<WeightSet>> sets;
    sets.push_back(std::make_unique<WeightSet>());
    sets[0]->name = "built-in";
    sets[0]->weights = *FeatureWeights::get();
    for (int a = 2; a < argc; a++) {
        const std::string arg = argv[a];
        if (arg == "--positions" && a + 1 < argc) {
            max_positions = std::atoi(argv[++a]);
        } else if (arg == "--stride" && a + 1 < argc) {
            stride = std::max(1, std::atoi(argv[++a]));
        } else {
            auto with_features = std::make_unique<WeightSet>();
            auto patterns = std::make_unique<WeightSet>();
            if (!load_weights_file(arg, with_features->weights, patterns->weights)) {
                std::fprintf(stderr, "cannot read weights file %s\n", arg.c_str());
                return 1;
            }
            patterns->name = arg + " (patterns, built-in features)";
            with_features->name = arg + " (patterns and features)";
            sets.push_back(std::move(patterns));
            sets.push_back(std::move(with_features));
        }
    }
    Rng::get_global().seed(1);
    std::vector<std::string> games;
    try {
        games = split_sgf_games(argv[1]);
    } catch (const SgfError& e) {
        std::fprintf(stderr, "%s: %s\n", e.what(), argv[1]);
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    int positions = 0;
    std::vector<int> map21, map10;
    for (std::size_t g = 0; g < games.size() && positions < max_positions; g++) {
        SgfNode root;
        try {
            root.load_from_string(games[g]);
            game_from_sgf(&root, -1);  // only records whose whole main line replays
        } catch (const SgfError&) {
            continue;
        }
        MainLineReplay replay(root);
        if (replay.game().board_size != 19) continue;
        for (int j = 0; replay.node().child(0) != nullptr && positions < max_positions; j++) {
            const SgfNode* next = replay.node().child(0);
            const int colour = replay.game().to_move;
            int move = 0;
            try {
                move = next->get_move(colour, 19);
            } catch (const SgfError&) {
                break;
            }
            if (move == 0) break;
            if (j % stride == stride / 2 && move != PASS) {
                const Position& pos = replay.game();
                OwnershipStats::get()->reset();
                playout_estimate(pos, 64, nullptr);
                dilation_erosion_map_21(map21, pos);
                dilation_erosion_map_10(map10, pos);
                const std::vector<int> legal = pos.legal_moves(colour);
                std::vector<MoveFeatures> features(legal.size());
                int played = -1;
                for (std::size_t i = 0; i < legal.size(); i++) {
                    compute_move_features(features[i], pos, map21, map10, legal[i]);
                    if (legal[i] == move) played = static_cast<int>(i);
                }
                if (played < 0) break;
                positions++;
                for (auto& set : sets) {
                    float best = -1.0f;
                    int ties = 0;
                    for (const MoveFeatures& f : features) {
                        const float s = set->weights.score(f);
                        if (s > best) {
                            best = s;
                            ties = 1;
                        } else if (s == best) {
                            ties++;
                        }
                    }
                    if (set->weights.score(features[played]) == best) set->hits += 1.0 / ties;
                }
            }
            replay.next();
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%d positions of %s in %.1f s\n", positions, argv[1], seconds);
    for (const auto& set : sets) {
        std::printf("%6.2f%% top-1  %s (%zu patterns)\n", 100.0 * set->hits / std::max(1, positions),
                    set->name.c_str(), set->weights.pattern_weights.size());
    }
    return 0;
}
