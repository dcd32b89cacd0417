// Learns the 3x3 playout pattern list (data/patterns3x3.txt) from the moves of game records.
//
// Every sampled main-line position becomes one team: the empty points that the playout policy
// may pick at random (is_playout_candidate) for the side to move, each described by
// its canonical 3x3 code seen by the mover, with the point actually played as the winner.  A
// candidate's strength is its pattern weight, divided by 64 for a self-atari as the policy
// does.  The weights of the most frequent codes are fitted by minorization-maximization for
// the Bradley-Terry model, each with one virtual win and one virtual loss against strength 1;
// the rest stay at 1.0.  The rows already fixed in the list keep their weights.
//
//   learn_patterns3x3 <collection.sgf> <out.txt> [games] [iterations] [seed]
//
// Every tenth game is held out and only measured: the mean log-likelihood of the played
// points under the fixed rows alone and under the learned list.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/patterns3x3.h"
#include "evaluation/matcher.h"
#include "evaluation/playout_policy.h"
#include "records/sgf_collection.h"
#include "records/sgf_node.h"
#include "rules/random.h"

namespace {

constexpr int LIST_SIZE = 806;
constexpr float SELF_ATARI_FACTOR = 1.0f / 64.0f;

struct Teams {
    std::vector<std::uint32_t> codes;  // canonical code | self-atari flag << 20, per candidate
    std::vector<std::uint32_t> start;  // first candidate of each team; one extra end entry
    std::vector<std::uint32_t> winner;  // index of the played candidate
    Teams() { start.push_back(0); }
    std::size_t size() const { return winner.size(); }
};

std::vector<int> canonical_table() {
    std::vector<int> table(Matcher::CODE_COUNT);
    for (int code = 0; code < Matcher::CODE_COUNT; ++code) {
        table[code] = Matcher::canonical_code(code);
    }
    return table;
}

// Appends the team of one position when the played point is a candidate.
void add_team(const SuperkoPosition& pos, int move, const std::vector<int>& canonical, Teams& teams) {
    const int colour = pos.to_move;
    int winner = -1;
    const std::size_t first = teams.codes.size();
    for (int k = 0; k < pos.empty_count; ++k) {
        const int v = pos.empty_points[k];
        if (!is_playout_candidate(pos, colour, v)) {
            continue;
        }
        int code = pattern3x3_code(pos, v);
        if (colour == WHITE) {
            code = Matcher::colour_swap(code);
        }
        std::uint32_t entry = static_cast<std::uint32_t>(canonical[code]);
        if (pos.is_self_atari(colour, v)) {
            entry |= 1u << 20;
        }
        if (v == move) {
            winner = static_cast<int>(teams.codes.size() - first);
        }
        teams.codes.push_back(entry);
    }
    if (winner < 0 || teams.codes.size() - first < 2) {
        teams.codes.resize(first);
        return;
    }
    teams.winner.push_back(static_cast<std::uint32_t>(winner));
    teams.start.push_back(static_cast<std::uint32_t>(teams.codes.size()));
}

float strength(std::uint32_t entry, const std::vector<float>& weight) {
    const float w = weight[entry & 0xfffff];
    return (entry >> 20) ? w * SELF_ATARI_FACTOR : w;
}

double mean_log_likelihood(const Teams& teams, const std::vector<float>& weight) {
    double sum = 0.0;
    for (std::size_t t = 0; t < teams.size(); ++t) {
        double total = 0.0;
        for (std::uint32_t k = teams.start[t]; k < teams.start[t + 1]; ++k) {
            total += strength(teams.codes[k], weight);
        }
        sum += std::log(strength(teams.codes[teams.start[t] + teams.winner[t]], weight) / total);
    }
    return teams.size() ? sum / teams.size() : 0.0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <collection.sgf> <out.txt> [games] [iterations] [seed]\n", argv[0]);
        return 2;
    }
    const std::string collection = argv[1];
    const std::string out_path = argv[2];
    const int max_games = argc > 3 ? std::atoi(argv[3]) : 2000;
    const int iterations = argc > 4 ? std::atoi(argv[4]) : 30;
    const unsigned seed = argc > 5 ? static_cast<unsigned>(std::atoi(argv[5])) : 1;

    std::vector<std::string> games;
    try {
        games = split_sgf_games(collection);
    } catch (const SgfError& e) {
        std::fprintf(stderr, "%s: %s\n", collection.c_str(), e.what());
        return 1;
    }
    const std::vector<int> canonical = canonical_table();
    Rng rng(seed);
    Teams learn, held_out;
    int used = 0;
    for (std::size_t g = 0; g < games.size() && used < max_games; ++g) {
        std::unique_ptr<SgfNode> root = std::make_unique<SgfNode>();
        // The nodes that replay, up to the first that does not: the moves before an error are
        // kept.
        int replayable = -1;
        try {
            root->load_from_string(games[g]);
            MainLineReplay check(*root);
            for (replayable = 0; check.next(); ++replayable) {
            }
        } catch (const SgfError&) {
        }
        ++used;
        if (replayable < 0) {
            continue;
        }
        Teams& teams = used % 10 == 0 ? held_out : learn;
        MainLineReplay replay(*root);
        while (const SgfNode* next = replay.node().child(0)) {
            const SuperkoPosition& pos = replay.game();
            if (replay.index() >= replayable) {
                break;
            }
            int move = 0;
            try {
                move = next->get_move(pos.to_move, pos.board_size);
            } catch (const SgfError&) {
                break;
            }
            if (move == 0) {
                break;
            }
            // One position in three, as the feature learner samples them.
            if (move != PASS && rng.randint(3) == 0) {
                add_team(pos, move, canonical, teams);
            }
            replay.next();
        }
    }
    std::fprintf(stderr, "%d games, %zu teams to learn from, %zu held out\n", used, learn.size(), held_out.size());

    // The fixed rows and the most frequent other codes.
    std::vector<float> weight(Matcher::CODE_COUNT, 1.0f);
    std::vector<bool> fixed(Matcher::CODE_COUNT, false);
    std::vector<int> order;
    for (int k = 0; k < builtin_3x3_count; ++k) {
        weight[builtin_3x3_codes[k]] = builtin_3x3_weights[k];
        fixed[builtin_3x3_codes[k]] = true;
        order.push_back(builtin_3x3_codes[k]);
    }
    const std::vector<float> fixed_only = weight;
    std::vector<std::uint64_t> count(Matcher::CODE_COUNT, 0);
    for (std::uint32_t entry : learn.codes) {
        ++count[entry & 0xfffff];
    }
    std::vector<int> by_count;
    for (int code = 0; code < Matcher::CODE_COUNT; ++code) {
        if (count[code] > 0 && !fixed[code]) {
            by_count.push_back(code);
        }
    }
    std::stable_sort(by_count.begin(), by_count.end(),
                     [&](int a, int b) { return count[a] > count[b]; });
    if (by_count.size() > static_cast<std::size_t>(LIST_SIZE) - order.size()) {
        by_count.resize(LIST_SIZE - order.size());
    }
    std::vector<bool> learned(Matcher::CODE_COUNT, false);
    for (int code : by_count) {
        learned[code] = true;
    }

    for (int it = 0; it < iterations; ++it) {
        // All learned weights step at once: each candidate carries exactly one code.
        std::vector<double> wins(Matcher::CODE_COUNT, 0.0), share(Matcher::CODE_COUNT, 0.0);
        for (std::size_t t = 0; t < learn.size(); ++t) {
            double total = 0.0;
            for (std::uint32_t k = learn.start[t]; k < learn.start[t + 1]; ++k) {
                total += strength(learn.codes[k], weight);
            }
            for (std::uint32_t k = learn.start[t]; k < learn.start[t + 1]; ++k) {
                const std::uint32_t code = learn.codes[k] & 0xfffff;
                if (learned[code]) {
                    share[code] += strength(learn.codes[k], weight) / weight[code] / total;
                }
            }
            wins[learn.codes[learn.start[t] + learn.winner[t]] & 0xfffff] += 1.0;
        }
        for (int code : by_count) {
            const double w = weight[code];
            weight[code] = static_cast<float>((wins[code] + 1.0) / (share[code] + 2.0 / (1.0 + w)));
        }
        std::fprintf(stderr, "iteration %d: log-likelihood %.4f learned, held out %.4f\n", it + 1,
                     mean_log_likelihood(learn, weight), mean_log_likelihood(held_out, weight));
    }
    std::fprintf(stderr, "held out: fixed rows alone %.4f, learned list %.4f\n",
                 mean_log_likelihood(held_out, fixed_only), mean_log_likelihood(held_out, weight));

    FILE* out = std::fopen(out_path.c_str(), "w");
    if (out == nullptr) {
        std::perror(out_path.c_str());
        return 1;
    }
    std::fprintf(out,
                 "# 3x3 playout patterns: one \"code weight\" pair per line, '#' starts a comment.\n"
                 "# A code is a canonical 20-bit 3x3 code (the smallest of its eight symmetric images) seen by\n"
                 "# Black to move: colour 0 is the mover's stone, 1 the opponent's, 2 empty, 3 off the board;\n"
                 "# bits 14-15 hold v-W-1, then v-W, v-W+1, v-1, v+1, v+W-1, v+W, v+W+1 down to bits 0-1, and\n"
                 "# bits 19-16 flag the strings at v-W, v-1, v+1, v+W that have exactly one liberty.\n"
                 "# The weight multiplies the point's chance in the playout policy (1.0 = neutral).\n"
                 "# The first five rows are fixed; the others were learned by data/learn/learn_patterns3x3\n"
                 "# (%d games, %zu positions, %d iterations, seed %u; see data/README).\n",
                 used, learn.size(), iterations, seed);
    for (int code : order) {
        std::fprintf(out, "0x%x %g\n", code, weight[code]);
    }
    for (int code : by_count) {
        std::fprintf(out, "0x%x %g\n", code, weight[code]);
    }
    std::fclose(out);
    return 0;
}
