#pragma once
// The time decision of a move: how long the next move of a colour may think, from the game
// clock, and what the move then costs on that clock.  Times in centiseconds.

#include "rules/clock.h"

// The time every budget keeps in hand for the way to the controller and back, on each clock
// that loses the game or a period when it runs out: absolute time, a Canadian period and every
// Japanese period.
constexpr int TIME_RESERVE = 200;

// With no time limit (byo-yomi time with neither stones nor periods) a move thinks as it would
// with this much absolute time left: the clock of a new game.
constexpr int NO_TIME_LIMIT_MAIN_TIME = GameClock::DEFAULT_MAIN_TIME;

// The budget of colour's next move, from the clock's state and its moves-left estimate; never
// negative.
int move_budget(const GameClock& clock, int colour);

// Charges the time since colour's turn-start stamp to its clock, and moves it into or along
// byo-yomi.
void charge_move(GameClock& clock, int colour);
