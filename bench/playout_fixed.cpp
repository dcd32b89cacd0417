// Playout speed with a fixed seed: policy games as the "bench" command plays them, or full
// run_playout calls from the empty board, with a checksum of every move chosen, every score,
// every first-play set and the ownership statistics.  A change that only makes playouts faster
// leaves the checksum as it was; the thread CPU time per move is printed on stderr.  Since the
// work is the same on every run, instruction counts are repeatable on a loaded machine:
//
//     valgrind --tool=callgrind --toggle-collect='*play_games*' bench_playout_fixed bench 9 2000
//
//     bench_playout_fixed [bench|playouts] [size] [games]

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <time.h>

#include "evaluation/matcher.h"
#include "evaluation/ownership.h"
#include "evaluation/playout.h"
#include "evaluation/playout_policy.h"
#include "rules/game.h"
#include "rules/random.h"
#include "rules/zobrist.h"

namespace {

double thread_cpu_seconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

std::uint64_t mix(std::uint64_t h, std::uint64_t x) { return (h ^ x) * 0x100000001b3ull; }

// Policy games on one Game, ended and scored as the "bench" command does.
__attribute__((noinline)) void play_games(int size, int games, std::uint64_t& h, long& moves) {
    Game game;
    game.init(size);
    const int points = size * size;
    PolicyScratch scratch;
    for (int left = games; left > 0;) {
        h = mix(h, static_cast<std::uint64_t>(play_policy_move(game, scratch, game.to_move) + 7));
        moves++;
        const int target = static_cast<int>(game.score_offset());
        const bool over = game.passes > 1 || game.move_number >= 2ull * points ||
                          std::abs(game.stones_on_board[BLACK] - game.stones_on_board[WHITE] - target + 1) >= points / 3;
        if (!over) continue;
        h = mix(h, static_cast<std::uint64_t>(game.quick_score(game.komi) * 2 + 1000));
        game.reset_game();
        left--;
    }
}

// Full playouts from the empty board, every other one with the early stop.
__attribute__((noinline)) void play_playouts(int size, int count, std::uint64_t& h, long& moves) {
    SuperkoPosition start;
    start.init(size, 7.5f);
    for (int i = 0; i < count; i++) {
        Position pos(start);
        PlayoutResult result;
        result.clear();
        run_playout(result, pos, (i & 1) != 0);
        moves += static_cast<long>(pos.move_number);
        h = mix(h, static_cast<std::uint64_t>(result.score * 2 + 1000));
        for (int c = 0; c < 2; c++) {
            for (int v = 0; v < NUM_VERTICES; v++) {
                if (result.played[c].test(v)) h = mix(h, static_cast<std::uint64_t>(v * 2 + c));
            }
        }
        h = mix(h, pos.compute_ko_hash());
    }
    const OwnershipStats* stats = OwnershipStats::get();
    for (int v = 0; v < NUM_VERTICES; v++) {
        h = mix(mix(h, static_cast<std::uint64_t>(stats->black_owned[v].load())),
                static_cast<std::uint64_t>(stats->owner_won[v].load()));
    }
    h = mix(mix(h, static_cast<std::uint64_t>(stats->playouts.load())), static_cast<std::uint64_t>(stats->black_wins.load()));
}

}  // namespace

int main(int argc, char** argv) {
    const char* mode = argc > 1 ? argv[1] : "bench";
    const int size = argc > 2 ? std::atoi(argv[2]) : 9;
    const int count = argc > 3 ? std::atoi(argv[3]) : 2000;
    if (!Board::is_valid_size(size) || count < 1 || (std::strcmp(mode, "bench") && std::strcmp(mode, "playouts"))) {
        std::fprintf(stderr, "usage: bench_playout_fixed [bench|playouts] [size 2-25] [games]\n");
        return 1;
    }
    ZobristTables::init();
    Matcher::get();
    OwnershipStats::get()->reset();
    Rng::get_global().seed(12345);
    std::uint64_t h = 0xcbf29ce484222325ull;
    long moves = 0;
    const double t0 = thread_cpu_seconds();
    if (std::strcmp(mode, "bench") == 0) {
        play_games(size, count, h, moves);
    } else {
        play_playouts(size, count, h, moves);
    }
    const double seconds = thread_cpu_seconds() - t0;
    std::printf("%s %dx%d, %d games: %ld moves, checksum %016llx\n", mode, size, size, count, moves,
                static_cast<unsigned long long>(h));
    std::fprintf(stderr, "%.3f CPU seconds, %.1f ns per move\n", seconds, seconds * 1e9 / static_cast<double>(moves));
    return 0;
}
