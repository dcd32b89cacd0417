// The move budget and the clock charge of the game clock, which belong to the move decision.
#include <algorithm>
#include <cstdint>

#include "rules/clock.h"

// Computed in 64 bits, so that any values the time commands accept give a sound budget; a
// moves-left estimate of 0 (2x2 boards) counts as 1.  The result is never negative and never
// more than a non-negative remaining time, and in the last byo-yomi period it keeps the 2 s
// reserve in hand as the other clocks do, since running over there loses the game.  Byo-yomi
// time with neither stones nor periods means no limit: the move is budgeted as on the default
// clock of a new game, so that it still ends.  A player whose main time is spent before the clock has put
// it into byo-yomi (controllers report that as "time_left c 0 0") thinks as on the first move
// of byo-yomi, with a whole period to come.
int GameClock::move_budget(int colour) const {
    const int64_t r = remaining[colour];
    const int64_t byo = byo_time;
    const int64_t st = byo_stones;
    const int64_t pl = periods_left[colour];
    const int64_t ml = std::max(moves_left, 1);
    int64_t budget;
    if (byo == 0) {
        budget = (r - 200) / ml;
    } else if (st == 0 && byo_periods == 0) {
        return static_cast<int>((int64_t(DEFAULT_MAIN_TIME) - 200) / ml);
    } else if (!in_byo[colour] && r <= 0) {
        budget = st > 0 ? (byo - 200) / st : byo - 200;
        return static_cast<int>(std::min(std::max<int64_t>(budget, 0), byo));
    } else if (in_byo[colour]) {
        // Canadian: divided by the stones of a full period, not the stones left.
        budget = st > 0 ? (r - 200) / st : byo + (byo * (pl - 1) - 200) / ml - 200;
    } else if (st > 0) {
        const int64_t a = byo / st;
        budget = a + (a + r - 200) / ml - 200;
    } else {
        budget = byo + (byo * (pl - 1) + r - 200) / ml - 200;
    }
    const bool last_period = in_byo[colour] && st == 0 && pl <= 1;
    const int64_t most = last_period ? r - 200 : r;
    budget = std::min(std::max<int64_t>(budget, 0), std::max<int64_t>(most, 0));
    return static_cast<int>(budget);
}

// A Canadian period starts afresh once its stones are played; a Japanese move costs at most one
// period however long it took; running out of main time enters byo-yomi with a full period
// (the overrun is not carried over).
void GameClock::charge_move(int colour) {
    const int elapsed = TimeStamp::diff_centiseconds(turn_start[colour], TimeStamp());
    remaining[colour] = saturate_to_int(int64_t(remaining[colour]) - elapsed);
    if (in_byo[colour]) {
        if (byo_stones > 0) {
            if (--stones_left[colour] <= 0) {
                stones_left[colour] = byo_stones;
                remaining[colour] = byo_time;
            }
        } else {
            if (byo_periods > 0 && elapsed > byo_time) periods_left[colour] -= 1;
            if (byo_periods > 0) remaining[colour] = byo_time;
        }
    } else if (remaining[colour] <= 0) {
        remaining[colour] = byo_time;
        stones_left[colour] = byo_stones;
        periods_left[colour] = byo_periods;
        in_byo[colour] = true;
    }
}
