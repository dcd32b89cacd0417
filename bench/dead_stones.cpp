// The dead-stone estimate on real games: the time of one final_area_score (as "final_score"
// runs it), and how many stones the estimate judges differently when its playouts are drawn
// from other seeds (the reply itself is seeded from the position, so it never changes; this
// shows how close the calls of a position are).
//
//   bench_dead_stones [file.sgf[@moves]...]
//
// Default: every record under tests/records/games, at its end and at move 120.  The seed
// count is fixed at 20; the time is the mean of the timed scores.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "evaluation/dead_stones.h"
#include "records/sgf_node.h"
#include "rules/game.h"

namespace {

constexpr int SEEDS = 20;
constexpr int TIMED_SCORES = 5;

void report(const std::string& path, int moves) {
    Game game;
    try {
        game = load_sgf_game(path, moves);
    } catch (const std::exception& error) {
        std::printf("%s: %s\n", path.c_str(), error.what());
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    float score = 0.0f;
    for (int k = 0; k < TIMED_SCORES; k++) score = final_area_score(game);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / TIMED_SCORES;

    std::vector<int> dead_count(NUM_VERTICES, 0);
    for (int s = 0; s < SEEDS; s++) {
        const std::vector<bool> dead = find_dead_stones(game, 1000u + 7919u * std::uint32_t(s));
        for (int v = 0; v < game.num_vertices; v++) dead_count[v] += dead[v];
    }
    int stones = 0, changing = 0;
    for (int v = 0; v < game.num_vertices; v++) {
        if (game.squares[v] != BLACK && game.squares[v] != WHITE) continue;
        stones++;
        changing += dead_count[v] != 0 && dead_count[v] != SEEDS;
    }
    const std::string name = std::filesystem::path(path).filename().string();
    std::printf("%-48s move %3llu  %dx%d  score %+6.1f  %7.1f ms  stones %3d, of them changing status over %d seeds %d\n",
                name.c_str(), static_cast<unsigned long long>(game.move_number), game.board_size, game.board_size,
                double(score), ms, stones, SEEDS, changing);
}

}  // namespace

int main(int argc, char** argv) {
    std::printf("%d playouts per estimate\n", DEAD_STONE_PLAYOUTS);
    if (argc > 1) {
        for (int a = 1; a < argc; a++) {
            std::string path = argv[a];
            int moves = 999;
            const std::size_t at = path.rfind('@');
            if (at != std::string::npos) {
                moves = std::atoi(path.c_str() + at + 1);
                path.resize(at);
            }
            report(path, moves);
        }
        return 0;
    }
    std::vector<std::string> paths;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(NORVU_SOURCE_DIR) + "/tests/records/games")) {
        if (entry.path().extension() == ".sgf") paths.push_back(entry.path().string());
    }
    std::sort(paths.begin(), paths.end());
    for (const std::string& path : paths) {
        report(path, 120);
        report(path, 999);
    }
    return 0;
}
