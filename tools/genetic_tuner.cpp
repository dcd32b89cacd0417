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

namespace {

using Genes = std::vector<float>;

// Only errors below this count in a tournament; also the best error before any evaluation.
constexpr float NO_ERROR = 1000.0f;
// A member within this margin of the best error is never replaced.
constexpr float ELITE_MARGIN = 0.00001f;

void write_text(const std::string& name, const std::string& text) {
    // A file that cannot be created is passed over, as the log line after it says nothing of
    // the file itself.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(name.c_str(), "wb"), std::fclose);
    if (file) std::fwrite(text.data(), 1, text.size(), file.get());
}

void write_genes(const Genes& genes, float error) {
    std::string text;
    char buffer[64];
    for (float g : genes) {
        std::snprintf(buffer, sizeof buffer, "%g\n", g);
        text += buffer;
    }
    write_text(GeneticTuner::matcher_file_name(error), text);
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

void GeneticTuner::load_pools() {
    const struct {
        const char* folder;
        float target;
    } kinds[] = {{WIN_FOLDER, 1.0f}, {LOSS_FOLDER, 0.0f}, {DRAW_FOLDER, 0.5f}};
    for (const auto& kind : kinds) {
        for (int n = 1; n <= FILES_PER_PREFIX; n++) {
            const std::string name = position_file_name(kind.folder, n);
            auto root = std::make_unique<SgfNode>();
            Position copy;
            try {
                std::string text;
                if (!find_sgf_game_text(name, 0, text)) {
                    continue;
                }
                root->load_from_string(text);
                if (root->mainline_move_count() < 1) continue;
                // The position after at most MAX_DEPTH moves; the rest of the main line must
                // replay too, or the file is skipped.
                MainLineReplay replay(*root);
                while (replay.index() < MAX_DEPTH && replay.next()) {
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

bool GeneticTuner::genesplit(const std::string& path) { return genesplit(path, search_win_rate); }

bool GeneticTuner::genesplit(const std::string& path, const Evaluator& evaluate) {
    // The collection is split once: reading game g from the file's start each time would make
    // the whole run grow with the square of the collection.
    const std::vector<std::string> games = split_sgf_games(path);
    const int total = static_cast<int>(games.size());
    log_printf("Total games in file: %d\n", total);
    int loaded = 0;
    for (int g = 0; g < total; g++) {
        auto root = std::make_unique<SgfNode>();
        Game game;
        try {
            root->load_from_string(games[g]);
            game = game_from_sgf(root.get(), 999);
        } catch (const SgfError& e) {
            log_printf("Game %d not loaded: %s\n", g + 1, e.what());
            log_printf("GENETIC moving to next game\n");
            continue;
        }
        if (loaded++ == 0) {
            // A folder that cannot be made shows as files that cannot be written.
            for (const char* folder : {WIN_FOLDER, LOSS_FOLDER, DRAW_FOLDER}) {
                std::error_code error;
                std::filesystem::create_directory(folder, error);
            }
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
            const float w = evaluate(game);
            log_printf("Score: %f\n", w);
            if (0.66f < w && w < 0.9f) {
                write_text(position_file_name(WIN_FOLDER, g + 1), sgf_from_game(game));
                log_printf("Dumping WIN\n");
                done = true;
            } else if (0.1f < w && w < 0.34f) {
                write_text(position_file_name(LOSS_FOLDER, g + 1), sgf_from_game(game));
                log_printf("Dumping LOSS\n");
                done = true;
            } else if ((0.34f < w && w < 0.5f) || (0.5f < w && w < 0.66f)) {
                log_printf("Skipping\n");
                done = true;
            }
        }
        log_printf("GENETIC moving to next game\n");
    }
    if (loaded == 0) {
        log_printf("%s\n", NOTHING_TO_SPLIT);
        return false;
    }
    return true;
}
