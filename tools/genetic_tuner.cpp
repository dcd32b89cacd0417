// The genetic tuner of the playout policy and the selection of its positions.

#include "tools/genetic_tuner.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "evaluation/matcher.h"
#include "evaluation/ownership.h"
#include "evaluation/playout.h"
#include "records/sgf_collection.h"
#include "records/sgf_node.h"
#include "records/sgf_writer.h"
#include "rules/log.h"
#include "search/search.h"
#include "tools/output_file.h"

namespace {

using Genes = std::vector<float>;

// Only errors below this count in a tournament; also the best error before any evaluation.
constexpr float NO_ERROR = 1000.0f;
// A member within this margin of the best error is never replaced.
constexpr float ELITE_MARGIN = 0.00001f;

// Whether a file name is one that genesplit writes: a decimal number without leading zeros,
// then ".sgf".
bool is_numbered_file(const std::string& name) {
    const std::size_t digits = name.size() - std::min<std::size_t>(name.size(), 4);
    if (digits == 0 || name.compare(digits, 4, ".sgf") != 0 || name[0] == '0') {
        return false;
    }
    return std::all_of(name.begin(), name.begin() + static_cast<std::ptrdiff_t>(digits),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// The numbered files of a folder (none when it cannot be listed), by their numbers.
std::vector<std::string> numbered_files(const char* folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (is_numbered_file(name)) {
            names.push_back(name);
        }
    }
    // Without leading zeros, the shorter number is the smaller one.
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return names;
}

void write_genes(const Genes& genes, float error) {
    std::string text;
    char buffer[64];
    for (float g : genes) {
        std::snprintf(buffer, sizeof buffer, "%g\n", g);
        text += buffer;
    }
    // A matcher file that cannot be written is passed over: the evolution goes on, and the log
    // shows each best error.
    write_whole_file(GeneticTuner::matcher_file_name(error), text, nullptr);
}

// Makes genes the playout policy: the process-wide Matcher is rebuilt from them.
void install_genes(const Genes& genes) {
    tuning_parameters = genes;
    Matcher::install(new Matcher());
}

// The index of the lowest error among four draws, a later draw replacing an earlier one
// only when strictly lower; previous when no draw has an error below NO_ERROR.
int tournament(Rng& rng, const std::vector<float>& errors, int previous) {
    const int size = static_cast<int>(errors.size());
    float lowest = NO_ERROR;
    int chosen = previous;
    for (int draw = 0; draw < 4; draw++) {
        const int i = static_cast<int>(rng.randint(static_cast<std::uint32_t>(size)));
        if (errors[i] < lowest) {
            lowest = errors[i];
            chosen = i;
        }
    }
    return chosen;
}

// The Search of a game position for its side to move, without passing, as a win rate.
float search_win_rate(Game& game) {
    Search search(game);
    search.think(game.get_to_move(), Search::AVOID_PASS);
    return search.last_winrate;
}

}  // namespace

float GeneticTuner::gene_from_draw(int r) {
    return std::pow(10.0f, static_cast<float>(r) * 0.0001f - 1.0f);
}

std::string GeneticTuner::matcher_file_name(float error) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.9g", error);
    return std::string("matcher_") + buffer + ".txt";
}

float GeneticTuner::position_error(const Position& position, float target) {
    OwnershipStats::get()->reset();
    playout_estimate(position, WARMUP_PLAYOUTS, nullptr);
    const int colour = position.to_move;
    int wins = 0;
    for (int i = 0; i < COUNTED_PLAYOUTS; i++) {
        Position copy = position;
        PlayoutResult result;
        run_playout(result, copy, false);
        const float score = colour == WHITE ? -result.normalized_score : result.normalized_score;
        if (score > 0.0f) wins++;
    }
    const float e = 2.0f * (static_cast<float>(wins) / COUNTED_PLAYOUTS - target);
    return e * e;
}

float GeneticTuner::mean_error() {
    float sum = 0.0f;
    for (const Position& p : win_pool) sum += position_error(p, 1.0f);
    for (const Position& p : loss_pool) sum += position_error(p, 0.0f);
    for (const Position& p : draw_pool) sum += position_error(p, 0.5f);
    const std::size_t total = win_pool.size() + loss_pool.size() + draw_pool.size();
    return sum / static_cast<float>(total);
}

void GeneticTuner::load_pools(int files_per_folder) {
    const struct {
        const char* folder;
        float target;
    } kinds[] = {{WIN_FOLDER, 1.0f}, {LOSS_FOLDER, 0.0f}, {DRAW_FOLDER, 0.5f}};
    for (const auto& kind : kinds) {
        const std::vector<std::string> names = numbered_files(kind.folder);
        const int read = std::min(static_cast<int>(names.size()), files_per_folder);
        if (read < static_cast<int>(names.size())) {
            log_printf("Left out %d files of %s, beyond the first %d by number\n",
                       static_cast<int>(names.size()) - read, kind.folder, read);
        }
        for (int i = 0; i < read; i++) {
            const std::string name = (std::filesystem::path(kind.folder) / names[i]).string();
            auto root = std::make_unique<SgfNode>();
            Position copy;
            try {
                std::string text;
                if (!find_sgf_game_text(name, 0, text)) {
                    continue;
                }
                root->load_from_string(text);
                if (root->mainline_move_count() < 1) continue;
                // The position after at most MAX_DEPTH steps (moves and setup nodes); the rest
                // of the main line must replay too, or the file is skipped.
                MainLineReplay replay(*root);
                while (replay.game().move_number < static_cast<std::uint64_t>(MAX_DEPTH) &&
                       replay.next()) {
                }
                copy = replay.game();
                while (replay.next()) {
                }
            } catch (const SgfError&) {
                continue;
            }
            if (kind.target > 0.75f) {
                win_pool.push_back(copy);
            } else if (kind.target < 0.25f) {
                loss_pool.push_back(copy);
            } else {
                draw_pool.push_back(copy);
            }
        }
    }
    win_pool.shrink_to_fit();
    loss_pool.shrink_to_fit();
    draw_pool.shrink_to_fit();
    log_printf("Loaded %d winning, %d losing positions, %d drawn\n",
               static_cast<int>(win_pool.size()), static_cast<int>(loss_pool.size()),
               static_cast<int>(draw_pool.size()));
}

bool GeneticTuner::genetune() {
    load_pools();
    if (win_pool.empty() && loss_pool.empty() && draw_pool.empty()) {
        // Every error would be 0 / 0, so no candidate could ever be compared.
        log_printf("%s\n", NOTHING_TO_TUNE);
        return false;
    }
    evolve(POPULATION, 0);
    return true;
}

void GeneticTuner::evolve(int population, int max_generations, bool stop_at_new_best) {
    Rng& rng = Rng::get_global();
    log_printf("Starting MSE: %f\n", mean_error());

    log_printf("Filling pool of %d entries...", population);
    std::vector<Genes> members(population, Genes(GENES));
    for (Genes& m : members) {
        for (float& g : m) g = random_gene(rng);
    }
    log_printf("done\n");
    log_printf("Getting pool errors...\n");
    std::vector<float> errors(population);
    float best = NO_ERROR;
    for (int m = 0; m < population; m++) {
        install_genes(members[m]);
        errors[m] = mean_error();
        best = std::min(best, errors[m]);
        log_printf("MSE: %f BMSE: %f Pool %d\n", errors[m], best, m);
    }

    int father = 0;
    int mother = 0;
    for (int generation = 1; max_generations <= 0 || generation <= max_generations; generation++) {
        bool new_best = false;
        for (int e = 0; e < population; e++) {
            father = tournament(rng, errors, father);
            mother = tournament(rng, errors, mother);
            Genes child(GENES);
            for (int k = 0; k < GENES; k++) {
                if (rng.randint(20) == 0) {
                    child[k] = random_gene(rng);
                } else {
                    const bool from_mother = static_cast<std::int32_t>(rng.random()) < 0;
                    child[k] = from_mother ? members[mother][k] : members[father][k];
                }
            }
            install_genes(child);
            const float nmse = mean_error();
            if (nmse < best) {
                members[e] = child;
                errors[e] = nmse;
                best = nmse;
                write_genes(child, nmse);
                new_best = true;
            }
            const float o = errors[e];
            if (o - ELITE_MARGIN > best && o > nmse) {
                log_printf("E: %3d OMSE: %f NMSE: %f BMSE: %f father %3d mother %3d Good\n", e, o,
                           nmse, best, father, mother);
                members[e] = child;
                errors[e] = nmse;
            } else if (o - ELITE_MARGIN > best) {
                log_printf("E: %3d OMSE: %f NMSE: %f BMSE: %f father %3d mother %3d Bad\n", e, o,
                           nmse, best, father, mother);
            } else {
                log_printf("E: %3d OMSE: %f NMSE: %f BMSE: %f father %3d mother %3d ELITE\n", e, o,
                           nmse, best, father, mother);
            }
        }
        log_printf("New generation : %d\n", generation);
        if (!(best > 0.0f) || (stop_at_new_best && new_best)) break;
    }
}

std::string GeneticTuner::position_file_name(const char* folder, int n) {
    return (std::filesystem::path(folder) / (std::to_string(n) + ".sgf")).string();
}

bool GeneticTuner::genesplit(const std::string& path, std::string* failure) {
    return genesplit(path, search_win_rate, failure);
}

bool GeneticTuner::genesplit(const std::string& path, const Evaluator& evaluate, std::string* failure) {
    // The collection is split once: reading game g from the file's start each time would make
    // the whole run grow with the square of the collection.
    const std::vector<std::string> games = split_sgf_games(path);
    const int total = static_cast<int>(games.size());
    log_printf("Total games in file: %d\n", total);
    bool searched = false;
    int written = 0;
    // The folders this run made: they are removed again when it writes nothing, so that a split
    // that writes nothing leaves nothing behind.
    std::vector<const char*> made;
    // Logs the reason, replies with it (and the collection's name, for a reason that is the
    // collection's).
    const auto fail = [&](const std::string& reason, const std::string& reply) {
        log_printf("%s\n", reason.c_str());
        if (written == 0) {
            for (const char* folder : made) {
                std::error_code error;
                std::filesystem::remove(folder, error);  // only while it is empty
            }
        }
        if (failure != nullptr) {
            *failure = reply;
        }
        return false;
    };
    for (int g = 0; g < total; g++) {
        auto root = std::make_unique<SgfNode>();
        Game game;
        try {
            // The whole main line, as "loadsgf" reads it.
            root->load_from_string(games[g]);
            game = game_from_sgf(root.get(), -1);
        } catch (const SgfError& e) {
            log_printf("Game %d not loaded: %s\n", g + 1, e.what());
            log_printf("GENETIC moving to next game\n");
            continue;
        }
        // Steps are counted from the moves the game really holds, and each step searches the
        // position at the end of the history it keeps, so that every file written ends with the
        // position whose outcome its name tells.
        const int moves = static_cast<int>(game.history.size()) - 1;
        int n = moves - 8;
        bool done = false;
        while (n > 7 && !done) {
            n -= 7;
            const std::uint64_t t = static_cast<std::uint64_t>(n - 1);
            while (game.move_number > t && game.undo_move()) {
            }
            game.history.resize(t + 1);
            if (!searched) {
                // The folders are made before the first search, so that one that cannot be made
                // fails the split before any time is spent.
                for (const char* folder : {WIN_FOLDER, LOSS_FOLDER, DRAW_FOLDER}) {
                    std::error_code error;
                    if (std::filesystem::create_directory(folder, error)) {
                        made.push_back(folder);
                    } else if (error || !std::filesystem::is_directory(folder)) {
                        const std::string reason = std::string("Cannot make folder ") + folder + ": " +
                                                   (error ? error.message() : std::string("not a folder"));
                        return fail(reason, reason);
                    }
                }
            }
            const float w = evaluate(game);
            searched = true;
            log_printf("Score: %f\n", w);
            const char* folder = nullptr;
            if (0.66f < w && w < 0.9f) {
                folder = WIN_FOLDER;
            } else if (0.1f < w && w < 0.34f) {
                folder = LOSS_FOLDER;
            } else if ((0.34f < w && w < 0.5f) || (0.5f < w && w < 0.66f)) {
                log_printf("Skipping\n");
                done = true;
            }
            if (folder != nullptr) {
                std::string reason;
                if (!write_whole_file(position_file_name(folder, g + 1), sgf_from_game(game), &reason)) {
                    // The files written so far stay; the rest of the collection is not searched.
                    return fail(reason, reason);
                }
                written++;
                log_printf("%s", folder == WIN_FOLDER ? "Dumping WIN\n" : "Dumping LOSS\n");
                done = true;
            }
        }
        log_printf("GENETIC moving to next game\n");
    }
    if (written == 0) {
        const std::string reason = searched ? NOTHING_DECIDED : NOTHING_TO_SPLIT;
        return fail(reason, reason + ": " + path);
    }
    return true;
}
