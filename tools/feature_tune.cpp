// The move-prior weight learning: gathering of candidate teams from game records, choice of the
// frequent patterns, and the minorization-maximization passes with their weight files.

#include "tools/feature_tune.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>

#include "evaluation/influence.h"
#include "evaluation/ownership.h"
#include "evaluation/playout.h"
#include "records/sgf_collection.h"
#include "records/sgf_node.h"
#include "rules/log.h"
#include "rules/random.h"

namespace {

// Playouts into the ownership statistics, then both influence maps of the position.
void prepare_position(const Position& position, std::vector<int>& map21,
                      std::vector<int>& map10) {
    OwnershipStats::get()->reset();
    playout_estimate(position, TUNE_PLAYOUTS, nullptr);
    dilation_erosion_map_21(map21, position);
    dilation_erosion_map_10(map10, position);
}

// A team of every legal move of colour; winner is the index of move, -1 when move is not
// among them.
TuneTeam make_team(const Position& position, int colour, const std::vector<int>& map21,
                   const std::vector<int>& map10, int move) {
    TuneTeam team;
    team.winner = -1;
    const std::vector<int> legal = position.legal_moves(colour);
    team.candidates.resize(legal.size());
    for (std::size_t i = 0; i < legal.size(); i++) {
        compute_move_features(team.candidates[i], position, map21, map10, legal[i]);
        if (legal[i] == move) team.winner = static_cast<int>(i);
    }
    return team;
}

int candidate_count(const TuneTeam& team) { return static_cast<int>(team.candidates.size()); }

// The teams of one game's main line, then its pass teams.  The walk replays the main line; the
// move into the first node that does not replay is still read, so that an unplayable move is
// reported, and the walk ends there without pass teams, the game not having ended there.
void gather_game(const SgfNode& root, std::vector<TuneTeam>& teams, int& allpos) {
    std::unique_ptr<MainLineReplay> replay;
    try {
        replay = std::make_unique<MainLineReplay>(root);
    } catch (const SgfError&) {
        return;  // no position of the game replays
    }
    Rng& rng = Rng::get_global();
    const int moves = root.mainline_move_count();
    std::vector<int> map21, map10;
    // Steps to the next node; false when it does not replay.
    auto step = [&replay] {
        try {
            return replay->next();
        } catch (const SgfError&) {
            return false;
        }
    };
    for (int j = 0; j < moves; j++) {
        const SgfNode* next = replay->node().child(0);
        if (next == nullptr) break;
        if (rng.randint(3) != 0) {
            if (!step()) return;
            continue;
        }
        const Game& node = replay->game();
        const int colour = node.to_move;
        int move = 0;
        try {
            move = next->get_move(colour, node.board_size);
        } catch (const SgfError&) {
            return;  // a broken record: keep what was gathered, no pass teams
        }
        if (move == 0) break;
        prepare_position(node, map21, map10);
        TuneTeam team = make_team(node, colour, map21, map10, move);
        if (team.winner < 0) {
            log_printf("Mainline move not found: %d\n", move);
            return;
        }
        allpos += candidate_count(team);
        teams.push_back(std::move(team));
        if (!step()) return;
    }
    const Game* node = &replay->game();
    if (node->passes != 0) return;
    // The game ends here, so passing was right for the side to move, and after that pass for
    // the other side as well.
    prepare_position(*node, map21, map10);
    TuneTeam first = make_team(*node, node->to_move, map21, map10, PASS);
    if (rng.randint(3) == 0) {
        allpos += candidate_count(first);
        teams.push_back(std::move(first));
    }
    SuperkoPosition passed = *node;
    passed.play_move(passed.to_move, PASS);
    TuneTeam second = make_team(passed, passed.to_move, map21, map10, PASS);
    if (rng.randint(3) == 0) {
        allpos += candidate_count(second);
        teams.push_back(std::move(second));
    }
}

// The prior of a candidate as FeatureWeights::score computes it, with the pattern multiplier
// already looked up: the same single-precision products in increasing bit order.
inline float team_score(float w, const MoveFeatures& features, const float* weights,
                        int count) {
    const std::bitset<NUM_FEATURES>& bits = features.bits;
    static const std::bitset<NUM_FEATURES> low_word(~0ull);
    std::uint64_t low = (bits & low_word).to_ullong();
    std::uint64_t high = (bits >> 64).to_ullong();
    while (low) {
        const int i = __builtin_ctzll(low);
        if (i >= count) return w;
        w *= weights[i];
        low &= low - 1;
    }
    while (high) {
        const int i = 64 + __builtin_ctzll(high);
        if (i >= count) return w;
        w *= weights[i];
        high &= high - 1;
    }
    return w;
}

// The teams laid out for the passes: per candidate the index of its pattern key among the
// distinct keys and among the good ones, and per team the union of its candidates' bits.
struct TeamLayout {
    std::vector<int> key_of;        // distinct keys, by id
    std::vector<int> key_id;        // per candidate, flat in team order
    std::vector<int> good_index;    // per candidate: index in the good list or -1
    std::vector<std::bitset<NUM_FEATURES>> any_bits;  // per team

    TeamLayout(const std::vector<TuneTeam>& teams, const std::vector<int>& good) {
        std::unordered_map<int, int> ids;
        std::unordered_map<int, int> good_ids;
        for (std::size_t i = 0; i < good.size(); i++) good_ids.emplace(good[i], static_cast<int>(i));
        any_bits.resize(teams.size());
        for (std::size_t r = 0; r < teams.size(); r++) {
            for (const MoveFeatures& c : teams[r].candidates) {
                auto found = ids.find(c.pattern_key);
                if (found == ids.end()) {
                    found = ids.emplace(c.pattern_key, static_cast<int>(key_of.size())).first;
                    key_of.push_back(c.pattern_key);
                }
                key_id.push_back(found->second);
                const auto g = good_ids.find(c.pattern_key);
                good_index.push_back(g == good_ids.end() ? -1 : g->second);
                any_bits[r] |= c.bits;
            }
        }
    }

    // The multiplier of every distinct key under weights (1.0 for a key without one).
    std::vector<float> key_weights(const FeatureWeights& weights) const {
        std::vector<float> out(key_of.size(), 1.0f);
        for (std::size_t i = 0; i < key_of.size(); i++) {
            const auto found = weights.pattern_weights.find(key_of[i]);
            if (found != weights.pattern_weights.end()) out[i] = found->second;
        }
        return out;
    }
};

void write_weight_file(const FeatureWeights& weights, const std::vector<int>& good, int pass) {
    const std::string name = "r_fparam" + std::to_string(pass) + ".txt";
    const std::string text = tune_weight_file_text(weights, good);
    // A file that cannot be written is passed over; the next pass writes again.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(name.c_str(), "w"), std::fclose);
    if (file) std::fwrite(text.data(), 1, text.size(), file.get());
}

}  // namespace

void gather_tune_teams(const std::string& path, std::vector<TuneTeam>& teams) {
    const std::vector<std::string> games = split_sgf_games(path);
    log_printf("Total games in file: %d\n", static_cast<int>(games.size()));
    gather_tune_games(games, teams);
}

void gather_tune_games(const std::vector<std::string>& games, std::vector<TuneTeam>& teams,
                       int first_number) {
    int allpos = 0;
    for (std::size_t g = 0; g < games.size(); g++) {
        auto root = std::make_unique<SgfNode>();
        bool parsed = true;
        try {
            root->load_from_string(games[g]);
        } catch (const SgfError&) {
            parsed = false;  // the count of moves below still reads what was parsed
        }
        if (parsed) {
            gather_game(*root, teams, allpos);
        }
        log_printf("Game %d, %3d moves, %d positions, %d allpos\n",
                   first_number + static_cast<int>(g),
                   root->mainline_move_count(), static_cast<int>(teams.size()), allpos);
    }
    log_printf("Gathering pass done.\n");
}

std::vector<int> select_good_patterns(const std::vector<TuneTeam>& teams, int min_count) {
    std::map<int, int> counts;
    for (const TuneTeam& team : teams) {
        for (const MoveFeatures& c : team.candidates) counts[c.pattern_key]++;
    }
    std::vector<std::pair<int, int>> good;  // (count, key)
    for (const auto& entry : counts) {
        if (entry.second >= min_count) good.emplace_back(entry.second, entry.first);
    }
    std::sort(good.begin(), good.end(), [](const std::pair<int, int>& a, const std::pair<int, int>& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::vector<int> keys;
    for (const auto& entry : good) keys.push_back(entry.second);
    log_printf("Good patterns: %d (original: %d)\n", static_cast<int>(keys.size()),
               static_cast<int>(counts.size()));
    return keys;
}

std::string tune_weight_file_text(const FeatureWeights& weights, const std::vector<int>& good) {
    std::string text;
    char buffer[64];
    for (float w : weights.feature_weights) {
        std::snprintf(buffer, sizeof buffer, "%g\n", w);
        text += buffer;
    }
    text += "\n";
    for (int key : good) text += std::to_string(key) + ",\n";
    text += "\n";
    for (int key : good) {
        const auto found = weights.pattern_weights.find(key);
        std::snprintf(buffer, sizeof buffer, "%g,\n",
                      found == weights.pattern_weights.end() ? 1.0f : found->second);
        text += buffer;
    }
    return text;
}

bool read_tune_weight_file(const std::string& path, std::vector<float>& feature_weights,
                           std::vector<int>& keys, std::vector<float>& pattern_weights) {
    std::ifstream in(path);
    if (!in) return false;
    int section = 0;
    bool previous_empty = false;
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) {
            if (!previous_empty) section++;
            previous_empty = true;
            continue;
        }
        previous_empty = false;
        if (section == 0) feature_weights.push_back(std::strtof(line.c_str(), nullptr));
        else if (section == 1) keys.push_back(static_cast<int>(std::strtol(line.c_str(), nullptr, 10)));
        else pattern_weights.push_back(std::strtof(line.c_str(), nullptr));
    }
    return keys.size() == pattern_weights.size();
}

void run_tune_passes(FeatureWeights& weights, const std::vector<TuneTeam>& teams,
                     const std::vector<int>& good, int first_pass, int last_pass,
                     bool fit_features) {
    const TeamLayout layout(teams, good);
    const int team_total = static_cast<int>(teams.size());
    const std::size_t candidates = layout.key_id.size();
    std::vector<float> strength(candidates);
    std::vector<float> team_sum(teams.size());
    std::vector<float> h(good.size(), 0.0f);
    std::vector<int> touched;

    for (int pass = first_pass; last_pass < first_pass || pass <= last_pass; pass++) {
        // Strengths at the start of the pass.
        log_printf("Team gathering...");
        {
            const std::vector<float> kw = layout.key_weights(weights);
            const float* fw = weights.feature_weights.data();
            const int count = static_cast<int>(weights.feature_weights.size());
            std::size_t c = 0;
            for (const TuneTeam& team : teams) {
                for (const MoveFeatures& f : team.candidates) {
                    strength[c] = team_score(kw[layout.key_id[c]], f, fw, count);
                    c++;
                }
            }
        }
        log_printf("%d done\n", static_cast<int>(candidates));

        // Pattern step: every good pattern against the strengths of the pass start.  A team
        // adds H / S to the pattern's D only when one of its candidates carries the pattern;
        // the others add nothing.
        std::vector<float> pw(good.size());
        std::vector<float> d(good.size());
        std::vector<int> wins(good.size(), 1);
        for (std::size_t i = 0; i < good.size(); i++) {
            const auto found = weights.pattern_weights.find(good[i]);
            pw[i] = found == weights.pattern_weights.end() ? 1.0f : found->second;
            d[i] = 2.0f / (1.0f + pw[i]);
        }
        {
            std::size_t c = 0;
            for (std::size_t r = 0; r < teams.size(); r++) {
                const std::size_t start = c;
                float s = 0.0f;
                for (std::size_t k = 0; k < teams[r].candidates.size(); k++) s += strength[start + k];
                team_sum[r] = s;
                for (std::size_t k = 0; k < teams[r].candidates.size(); k++, c++) {
                    const int gi = layout.good_index[c];
                    if (gi < 0) continue;
                    if (std::find(touched.begin(), touched.end(), gi) == touched.end()) {
                        touched.push_back(gi);
                    }
                    h[gi] += strength[c] / pw[gi];
                }
                const int winner_good = layout.good_index[start + teams[r].winner];
                if (winner_good >= 0) wins[winner_good]++;
                for (int gi : touched) {
                    d[gi] += h[gi] / s;
                    h[gi] = 0.0f;
                }
                touched.clear();
            }
        }
        for (std::size_t i = 0; i < good.size(); i++) {
            const float updated = static_cast<float>(wins[i]) / d[i];
            log_printf("PParm %d, %5d wins (out of %d), %f prob, %f -> %f\n", static_cast<int>(i),
                       wins[i], team_total, d[i] / team_total, pw[i], updated);
            weights.pattern_weights[good[i]] = updated;
        }

        // Feature step: each feature in turn, every strength computed anew, so the new pattern
        // weights and the features already fitted in this pass count.  A team none of whose
        // candidates has the bit adds nothing.
        const std::vector<float> kw = layout.key_weights(weights);
        const int count = static_cast<int>(weights.feature_weights.size());
        for (int f = 0; fit_features && f < NUM_FEATURES && f < count; f++) {
            const float w = weights.feature_weights[f];
            float df = 2.0f / (1.0f + w);
            int win = 1;
            const float* fw = weights.feature_weights.data();
            std::size_t c = 0;
            for (std::size_t r = 0; r < teams.size(); r++) {
                const std::vector<MoveFeatures>& cand = teams[r].candidates;
                if (!layout.any_bits[r][f]) {
                    c += cand.size();
                    continue;
                }
                float s = 0.0f;
                float hf = 0.0f;
                for (std::size_t k = 0; k < cand.size(); k++, c++) {
                    const float strength_now = team_score(kw[layout.key_id[c]], cand[k], fw, count);
                    s += strength_now;
                    if (cand[k].bits[f]) hf += strength_now / w;
                }
                if (cand[teams[r].winner].bits[f]) win++;
                df += hf / s;
            }
            const float updated = static_cast<float>(win) / df;
            log_printf("FParm %d, %5d wins (out of %d), %f prob, %f -> %f\n", f, win, team_total,
                       df / team_total, w, updated);
            weights.feature_weights[f] = updated;
        }

        log_printf("Pass %d done\n", pass);
        write_weight_file(weights, good, pass);
    }
}

bool tune_feature_weights(FeatureWeights& weights, const std::string& path, int passes) {
    std::vector<TuneTeam> teams;
    gather_tune_teams(path, teams);
    if (teams.empty()) {
        // Every pass would fit nothing and write the same file again, for ever.
        log_printf("%s\n", TUNE_NOTHING_TO_LEARN);
        return false;
    }
    const std::vector<int> good = select_good_patterns(teams);
    weights.feature_weights.assign(NUM_FEATURES, 1.0f);
    weights.pattern_weights.clear();
    run_tune_passes(weights, teams, good, 1, passes <= 0 ? 0 : passes);
    return true;
}
