// The 12-point pattern list of the move prior, learned from game records in two steps so that
// the slow part runs on many cores:
//
//   learn_patterns12 gather <collection.sgf> <first> <count> <out.teams> <seed>
//       Gathers the candidate teams of games first .. first+count-1 (0-based) of the
//       collection exactly as the weight learning ("tune") gathers them, drawing from a
//       generator seeded with seed, and writes them to out.teams.  One process per slice: the
//       ownership statistics that the move features read are process-wide.
//
//   learn_patterns12 fit [--min-count N] <passes> <fixed.txt> <teams...>
//       Reads the team files in the order given, chooses the keys counted at least 5,000
//       times, and runs the minorization-maximization passes of the weight learning with the
//       feature multipliers held at the built-in ones (the multipliers the engine scores with)
//       and the pattern rows of fixed.txt (a weight file in the r_fparam layout) held at their
//       weights, so only the other patterns are fitted, against the prior the engine really
//       computes.  Each pass writes "r_fparam<pass>.txt" in the working directory and logs
//       how far the pattern weights moved.
//
// A team file is a sequence of teams, little-endian: int32 winner, int32 candidate count, then
// per candidate int32 pattern key and the 110 feature bits as two uint64 words (bits 0-63,
// bits 64-109).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "evaluation/feature_weights.h"
#include "records/sgf_collection.h"
#include "records/sgf_error.h"
#include "rules/random.h"
#include "tools/feature_tune.h"

namespace {

using File = std::unique_ptr<FILE, int (*)(FILE*)>;

bool write_teams(const std::string& path, const std::vector<TuneTeam>& teams) {
    File file(std::fopen(path.c_str(), "wb"), std::fclose);
    if (!file) return false;
    std::vector<unsigned char> buffer;
    for (const TuneTeam& team : teams) {
        buffer.clear();
        auto put32 = [&](std::uint32_t x) {
            for (int i = 0; i < 4; i++) buffer.push_back(static_cast<unsigned char>(x >> (8 * i)));
        };
        auto put64 = [&](std::uint64_t x) {
            for (int i = 0; i < 8; i++) buffer.push_back(static_cast<unsigned char>(x >> (8 * i)));
        };
        put32(static_cast<std::uint32_t>(team.winner));
        put32(static_cast<std::uint32_t>(team.candidates.size()));
        for (const MoveFeatures& c : team.candidates) {
            put32(static_cast<std::uint32_t>(c.pattern_key));
            put64((c.bits & std::bitset<NUM_FEATURES>(~0ull)).to_ullong());
            put64((c.bits >> 64).to_ullong());
        }
        if (std::fwrite(buffer.data(), 1, buffer.size(), file.get()) != buffer.size()) return false;
    }
    return std::fclose(file.release()) == 0;
}

bool read_teams(const std::string& path, std::vector<TuneTeam>& teams) {
    File file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return false;
    auto get = [&](unsigned char* out, std::size_t n) {
        return std::fread(out, 1, n, file.get()) == n;
    };
    auto u32 = [](const unsigned char* p) {
        return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
               static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    };
    auto u64 = [&](const unsigned char* p) {
        return static_cast<std::uint64_t>(u32(p)) | static_cast<std::uint64_t>(u32(p + 4)) << 32;
    };
    unsigned char head[8];
    std::vector<unsigned char> body;
    while (get(head, 1)) {
        if (!get(head + 1, 7)) return false;
        TuneTeam team;
        team.winner = static_cast<int>(u32(head));
        const std::uint32_t n = u32(head + 4);
        if (n == 0 || n > 1000 || team.winner < 0 || static_cast<std::uint32_t>(team.winner) >= n)
            return false;
        body.resize(20 * static_cast<std::size_t>(n));
        if (!get(body.data(), body.size())) return false;
        team.candidates.resize(n);
        for (std::uint32_t i = 0; i < n; i++) {
            const unsigned char* p = body.data() + 20 * i;
            team.candidates[i].pattern_key = static_cast<int>(u32(p));
            team.candidates[i].bits =
                std::bitset<NUM_FEATURES>(u64(p + 4)) | (std::bitset<NUM_FEATURES>(u64(p + 12)) << 64);
        }
        teams.push_back(std::move(team));
    }
    return true;
}

int gather(int argc, char** argv) {
    if (argc != 7) return 2;
    const std::vector<std::string> games = split_sgf_games(argv[2]);
    const std::size_t first = std::strtoul(argv[3], nullptr, 10);
    const std::size_t count = std::strtoul(argv[4], nullptr, 10);
    Rng::get_global().seed(static_cast<std::uint32_t>(std::strtoul(argv[6], nullptr, 10)));
    const std::size_t begin = std::min(first, games.size());
    const std::size_t end = std::min(games.size(), begin + count);
    const std::vector<std::string> slice(games.begin() + begin, games.begin() + end);
    std::vector<TuneTeam> teams;
    gather_tune_games(slice, teams, static_cast<int>(begin) + 1);
    if (!write_teams(argv[5], teams)) {
        std::fprintf(stderr, "cannot write %s\n", argv[5]);
        return 1;
    }
    std::fprintf(stderr, "games %zu-%zu: %zu teams -> %s\n", begin, end, teams.size(), argv[5]);
    return 0;
}

int fit(int argc, char** argv) {
    // An optional "--min-count N" after the mode sets the count bar (by default the weight
    // learning's), to see what more games would give.
    int min_count = TUNE_MIN_PATTERN_COUNT;
    if (argc > 3 && std::string(argv[2]) == "--min-count") {
        min_count = std::atoi(argv[3]);
        argv += 2;
        argc -= 2;
    }
    if (argc < 5) return 2;
    const int passes = std::atoi(argv[2]);
    std::map<int, float> fixed;
    std::vector<float> unused;
    std::vector<int> keys;
    std::vector<float> values;
    if (!read_tune_weight_file(argv[3], unused, keys, values)) {
        std::fprintf(stderr, "cannot read the fixed rows of %s\n", argv[3]);
        return 1;
    }
    for (std::size_t i = 0; i < keys.size(); i++) fixed[keys[i]] = values[i];
    std::vector<TuneTeam> teams;
    for (int i = 4; i < argc; i++) {
        if (!read_teams(argv[i], teams)) {
            std::fprintf(stderr, "cannot read %s\n", argv[i]);
            return 1;
        }
    }
    std::vector<int> good;
    for (int key : select_good_patterns(teams, min_count)) {
        if (!fixed.count(key)) good.push_back(key);
    }
    std::fprintf(stderr, "%zu teams, %zu patterns fitted, %zu held fixed\n", teams.size(),
                 good.size(), fixed.size());
    FeatureWeights weights;
    weights.feature_weights = FeatureWeights::get()->feature_weights;
    weights.pattern_weights = fixed;
    // One run of all passes, so the team layout is built once; the change of each pass is
    // then read from the weight files it wrote (pass 1 against the start, 1 for every key).
    run_tune_passes(weights, teams, good, 1, passes, false);
    std::vector<float> before(good.size(), 1.0f);
    for (int pass = 1; pass <= passes; pass++) {
        std::vector<float> features, after;
        std::vector<int> file_keys;
        const std::string name = "r_fparam" + std::to_string(pass) + ".txt";
        if (!read_tune_weight_file(name, features, file_keys, after) || after.size() != good.size()) {
            std::fprintf(stderr, "cannot read %s\n", name.c_str());
            return 1;
        }
        std::vector<double> change;
        for (std::size_t i = 0; i < good.size(); i++) change.push_back(std::fabs(after[i] / before[i] - 1.0));
        std::sort(change.begin(), change.end());
        if (!change.empty()) {
            std::fprintf(stderr, "pass %d: pattern weights changed by at most %.3f%%, median %.3f%%\n",
                         pass, 100.0 * change.back(), 100.0 * change[change.size() / 2]);
        }
        before = after;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    int status = 2;
    try {
        if (mode == "gather") status = gather(argc, argv);
        else if (mode == "fit") status = fit(argc, argv);
    } catch (const SgfError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    if (status == 2) {
        std::fprintf(stderr,
                     "usage: %s gather <collection.sgf> <first> <count> <out.teams> <seed>\n"
                     "       %s fit [--min-count N] <passes> <fixed.txt> <teams...>\n",
                     argv[0], argv[0]);
    }
    return status;
}
