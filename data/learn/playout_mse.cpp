// Measures how well playouts predict the results of finished games under two 3x3 pattern
// lists: the squared error (2 x (playout win rate - result))^2 of the genetic tuner, averaged
// over positions whose outcome is known.  The positions are the final main-line positions of
// the games of a collection that record a winner ("RE" starting with "B+" or "W+"), the side to
// move scored 1 when it won and 0 when it lost.
//
//   playout_mse <collection.sgf> <patterns.txt> [games] [seed]
//
// prints the error under the built-in list and under the list of patterns.txt (the format of
// data/patterns3x3.txt).

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "evaluation/matcher.h"
#include "records/sgf_collection.h"
#include "records/sgf_node.h"
#include "rules/random.h"
#include "tools/genetic_tuner.h"

namespace {

std::vector<Matcher::Pattern> read_patterns(const std::string& path) {
    std::vector<Matcher::Pattern> list;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        std::string code;
        float weight = 0.0f;
        if (fields >> code >> weight) {
            list.push_back({static_cast<int>(std::stol(code, nullptr, 0)), weight});
        }
    }
    return list;
}

float pool_error(GeneticTuner& tuner, unsigned seed) {
    Rng::get_global().seed(seed);
    return tuner.mean_error();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <collection.sgf> <patterns.txt> [games] [seed]\n", argv[0]);
        return 2;
    }
    const int max_games = argc > 3 ? std::atoi(argv[3]) : 300;
    const unsigned seed = argc > 4 ? static_cast<unsigned>(std::atoi(argv[4])) : 1;
    std::vector<std::string> games;
    try {
        games = split_sgf_games(argv[1]);
    } catch (const SgfError& e) {
        std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
        return 1;
    }
    GeneticTuner tuner;
    int used = 0;
    for (const std::string& text : games) {
        if (used >= max_games) {
            break;
        }
        auto root = std::make_unique<SgfNode>();
        Game game;
        try {
            root->load_from_string(text);
            game = game_from_sgf(root.get(), -1);
        } catch (const SgfError&) {
            continue;
        }
        const std::string* result = root->first_value("RE");
        if (result == nullptr || result->size() < 2 || (*result)[1] != '+' ||
            ((*result)[0] != 'B' && (*result)[0] != 'W')) {
            continue;
        }
        const int winner = (*result)[0] == 'B' ? BLACK : WHITE;
        const Position& pos = game;
        (pos.to_move == winner ? tuner.win_pool : tuner.loss_pool).push_back(pos);
        ++used;
    }
    std::fprintf(stderr, "%d positions (%zu won, %zu lost by the side to move)\n", used,
                 tuner.win_pool.size(), tuner.loss_pool.size());

    Matcher::install(new Matcher());
    const float builtin = pool_error(tuner, seed);
    Matcher::install(new Matcher(read_patterns(argv[2])));
    const float learned = pool_error(tuner, seed);
    std::printf("MSE built-in list %.4f, %s %.4f\n", builtin, argv[2], learned);
    return 0;
}
