// Times the gathering step of the move-prior weight learning ("tune"): positions turned into
// candidate teams per second (64 playouts, both influence maps and the features of every legal
// move for each sampled position), and one learning pass over what was gathered.
//
//   bench_tune_gather <collection.sgf> [games]
//
// With a game count only the first games of the collection are gathered.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "records/sgf_collection.h"
#include "records/sgf_error.h"
#include "tools/feature_tune.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <collection.sgf> [games]\n", argv[0]);
        return 2;
    }
    std::string path = argv[1];
    char dir[] = "/tmp/norvu-bench-tune-XXXXXX";
    if (!mkdtemp(dir)) return 1;
    try {
        if (argc > 2) {
            const std::vector<std::string> games = split_sgf_games(path);
            const std::size_t n = std::min<std::size_t>(games.size(), std::strtoul(argv[2], nullptr, 10));
            path = std::string(dir) + "/games.sgf";
            std::ofstream out(path, std::ios::binary);
            for (std::size_t g = 0; g < n; g++) out << "(" << ";" << games[g] << "\n";
        }
        if (chdir(dir) != 0) return 1;
        std::vector<TuneTeam> teams;
        const auto start = std::chrono::steady_clock::now();
        gather_tune_teams(path, teams);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::size_t candidates = 0;
        for (const TuneTeam& t : teams) candidates += t.candidates.size();
        const std::vector<int> good = select_good_patterns(teams);
        FeatureWeights weights;
        weights.feature_weights.assign(NUM_FEATURES, 1.0f);
        const auto pass_start = std::chrono::steady_clock::now();
        run_tune_passes(weights, teams, good, 1, 1);
        const double pass_seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - pass_start).count();
        std::fprintf(stderr,
                     "gathered %zu positions (%zu candidates) in %.1f s: %.1f positions/s, "
                     "%.0f candidates/s; one pass over them %.2f s\n",
                     teams.size(), candidates, seconds, teams.size() / seconds,
                     candidates / seconds, pass_seconds);
    } catch (const SgfError& e) {
        std::fprintf(stderr, "%s: %s\n", e.what(), argv[1]);
        return 1;
    }
    std::system((std::string("rm -rf ") + dir).c_str());
    return 0;
}
