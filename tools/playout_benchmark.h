#pragma once
// The playout benchmark behind GTP "bench": 100,000 quick policy games on the game itself.

#include "rules/game.h"

constexpr int PLAYOUT_BENCHMARK_GAMES = 100000;

// Plays PLAYOUT_BENCHMARK_GAMES games with the playout policy directly on game (no copies, no
// history, no hashes), each ended by two passes, the move limit or a settled stone difference
// and scored with the quick area count; logs the time, games per second, mean length and mean
// score.  Leaves game as Game::reset_game leaves it.  Main thread only; the games do not add to
// OwnershipStats.  games is for tests and tools that want a shorter run.
void playout_benchmark(Game& game, int games = PLAYOUT_BENCHMARK_GAMES);
