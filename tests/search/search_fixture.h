// Games for the search tests, built from ASCII diagrams.
#pragma once

#include <climits>
#include <string>

#include "rules/game.h"
#include "search/time_budget.h"
#include "tests/support/fixture.h"

namespace search_fixture {

// A game whose current position is the diagram's, with one history entry and the default clock
// (moves left set for the size).
inline Game game_from_text(const std::string& diagram, int to_move = BLACK, float komi = 7.5f) {
    const SuperkoPosition pos = fixture::position_from_text(diagram, to_move, komi);
    Game game;
    game.init(pos.get_board_size());
    static_cast<SuperkoPosition&>(game) = pos;
    game.restart_history();
    return game;
}

// An empty game of the size with Black to move.
inline Game empty_game(int size, float komi = 7.5f) {
    Game game;
    game.init(size);
    game.komi = komi;
    game.restart_history();
    return game;
}

// How long a search may run past its budget on a loaded machine: the estimate, the root
// expansion, the last simulation of each thread, the join and the statistics, each delayed by
// whatever else the processors run (instrumented builds are many times slower).  A search that
// missed its budget would run for minutes.
#ifdef NORVU_SANITIZED
constexpr int OVERRUN_CS = 2000;
#else
constexpr int OVERRUN_CS = 500;
#endif

// The absolute main time that gives the first move on a board of the size a budget of `budget`
// centiseconds: the reserve, and the budget for each move of the moves-left estimate.
inline int main_time_for_budget(int size, int budget) {
    const int moves_left = moves_left_estimate(size) > 0 ? moves_left_estimate(size) : 1;
    return TIME_RESERVE + budget * moves_left;
}

// A clock that never runs out: the most absolute time the clock holds, a budget of weeks, so
// that neither the budget nor the early exit (which waits for half of it) stops a search on
// it and its simulation limit alone decides how much it does.  (The protocol's "no time
// limit" is budgeted as ten minutes of absolute time, which a slow build could reach.)
inline void clock_without_limit(Game& game) { game.set_time_control(INT_MAX, 0, 0, 0); }

}  // namespace search_fixture
