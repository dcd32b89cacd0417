// The playout benchmark (GTP "bench").

#include "tools/playout_benchmark.h"

#include <cstdlib>

#include "evaluation/playout_policy.h"
#include "rules/clock.h"
#include "rules/log.h"

void playout_benchmark(Game& game, int games) {
    const int points = game.board_size * game.board_size;
    const int settle = points / 3;
    const std::uint64_t move_limit = 2 * static_cast<std::uint64_t>(points);
    const TimeStamp start;
    float length_sum = 0.0f;
    float score_sum = 0.0f;

    // One scratch for all the games, as one playout's: carried points may pass from one game
    // into the next, where they count only if they still fit the board.
    PolicyScratch scratch;
    for (int left = games; left > 0;) {
        play_policy_move(game, scratch, game.to_move);
        const int target = static_cast<int>(game.score_offset());
        const bool over =
            game.passes > 1 || game.move_number >= move_limit ||
            std::abs(game.stones_on_board[BLACK] - game.stones_on_board[WHITE] - target + 1) >= settle;
        if (!over) continue;
        length_sum += static_cast<float>(game.move_number);
        score_sum += game.quick_score(game.score_offset());
        game.reset_game();
        left--;
    }

    const int elapsed = TimeStamp::diff_centiseconds(start, TimeStamp());
    // A run shorter than one centisecond has no measurable rate; report 0 rather than divide.
    const int rate = elapsed > 0 ? static_cast<int>(static_cast<double>(games) * 100.0 / elapsed) : 0;
    log_printf("%d games in %5.2f seconds -> %d g/s\n", games, elapsed * 0.01, rate);
    const double per_game = 1.0 / games;  // 0.00001 for the full run
    log_printf("Avg Len: %5.2f Score: %f\n", length_sum * per_game, score_sum * per_game);
}
