// Games for the search tests, built from ASCII diagrams.
#pragma once

#include <string>

#include "rules/game.h"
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

}  // namespace search_fixture
