// Top-1 accuracy of the built-in network on game records, through the engine's own forward
// pass: how often the point with the highest probability (NeuralNet::move_probabilities, the
// identity symmetry and the mean of all eight) is the move that was played.  Every S-th
// main-line point move of the 19x19 games is used (from move S/2), up to N positions, spread
// over as many threads as the machine has.
//
//   bench_network_accuracy <collection.sgf> [--positions N] [--stride S]

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "evaluation/network.h"
#include "records/sgf_collection.h"
#include "records/sgf_node.h"

namespace {

struct Sample {
    Position position;
    int move;
};

int best_vertex(const NeuralNet::Result& result) {
    int best = 0;
    float p = -1.0f;
    for (const auto& [probability, vertex] : result) {
        if (probability > p) {
            p = probability;
            best = vertex;
        }
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <collection.sgf> [--positions N] [--stride S]\n", argv[0]);
        return 2;
    }
    std::size_t max_positions = 4000;
    int stride = 10;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--positions")) max_positions = std::strtoul(argv[i + 1], nullptr, 10);
        if (!std::strcmp(argv[i], "--stride")) stride = std::max(1, std::atoi(argv[i + 1]));
    }
    std::vector<std::string> games;
    try {
        games = split_sgf_games(argv[1]);
    } catch (const SgfError& e) {
        std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
        return 1;
    }
    std::vector<Sample> samples;
    for (const std::string& text : games) {
        if (samples.size() >= max_positions) break;
        auto root = std::make_unique<SgfNode>();
        try {
            root->load_from_string(text);
            game_from_sgf(root.get(), -1);  // only records whose whole main line replays
        } catch (const SgfError&) {
            continue;
        }
        MainLineReplay replay(*root);
        for (int i = 0; replay.node().child(0) != nullptr && samples.size() < max_positions; ++i) {
            const SuperkoPosition& pos = replay.game();
            const int move = replay.node().child(0)->get_move(pos.to_move, pos.board_size);
            if (move == 0) break;
            if (pos.board_size == 19 && move != PASS && i % stride == stride / 2) {
                samples.push_back({pos, move});
            }
            replay.next();
        }
    }
    NeuralNet* net = NeuralNet::get();
    std::atomic<std::size_t> next{0};
    std::atomic<int> hits_identity{0}, hits_mean{0};
    std::vector<std::thread> threads;
    const unsigned count = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned t = 0; t < count; ++t) {
        threads.emplace_back([&]() {
            for (std::size_t k; (k = next++) < samples.size();) {
                const Sample& s = samples[k];
                if (best_vertex(net->move_probabilities(s.position, 0)) == s.move) ++hits_identity;
                if (best_vertex(net->move_probabilities(s.position, 2)) == s.move) ++hits_mean;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    const double n = static_cast<double>(samples.size());
    std::printf("%zu positions: top-1 %.2f%% (identity), %.2f%% (mean of eight symmetries)\n",
                samples.size(), 100.0 * hits_identity / n, 100.0 * hits_mean / n);
    return 0;
}
