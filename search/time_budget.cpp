// The move budget and the clock charge.
#include "search/time_budget.h"

#include <algorithm>
#include <cstdint>

// Computed in 64 bits, so that any values the time commands accept give a sound budget; a
// moves-left estimate of 0 (2x2 boards) counts as 1.  The result is never negative and never
// more than a non-negative remaining time, and in a Japanese byo-yomi period it keeps the
// reserve in hand as the other clocks do.  With no time limit the move is budgeted as on
// NO_TIME_LIMIT_MAIN_TIME, so that it still ends.  A player whose main time is spent before the
// clock has put it into byo-yomi (controllers report that as "time_left c 0 0") thinks as on
// the first move of byo-yomi, with a whole period to come.
int move_budget(const GameClock& clock, int colour) {
    const int64_t reserve = TIME_RESERVE;
    const int64_t r = clock.remaining[colour];
    const int64_t byo = clock.byo_time;
    const int64_t st = clock.byo_stones;
    const int64_t pl = clock.periods_left[colour];
    const int64_t ml = std::max(clock.moves_left, 1);
    const bool in_byo = clock.in_byo[colour];
    int64_t budget;
    if (byo == 0) {
        budget = (r - reserve) / ml;
    } else if (st == 0 && clock.byo_periods == 0) {
        return static_cast<int>((NO_TIME_LIMIT_MAIN_TIME - reserve) / ml);
    } else if (!in_byo && r <= 0) {
        budget = st > 0 ? (byo - reserve) / st : byo - reserve;
        return static_cast<int>(std::min(std::max<int64_t>(budget, 0), byo));
    } else if (in_byo) {
        // Canadian: divided by the stones of a full period, not the stones left.
        budget = st > 0 ? (r - reserve) / st : byo + (byo * (pl - 1) - reserve) / ml - reserve;
    } else if (st > 0) {
        const int64_t a = byo / st;
        budget = a + (a + r - reserve) / ml - reserve;
    } else {
        budget = byo + (byo * (pl - 1) + r - reserve) / ml - reserve;
    }
    // A Japanese period ends the move 2 s before its end, whatever share of the later periods
    // the budget counts on: a move that runs over loses the period (the last one, the game).
    // A period of 2 s or less keeps no reserve, except the last.
    const bool japanese = in_byo && st == 0;
    const bool keep_reserve = japanese && (pl <= 1 || byo > reserve);
    const int64_t most = keep_reserve ? r - reserve : r;
    budget = std::min(std::max<int64_t>(budget, 0), std::max<int64_t>(most, 0));
    return static_cast<int>(budget);
}

// A Canadian period starts afresh once its stones are played; a Japanese move costs at most one
// period however long it took; running out of main time enters byo-yomi with a full period
// (the overrun is not carried over).
void charge_move(GameClock& clock, int colour) {
    const int elapsed = TimeStamp::diff_centiseconds(clock.turn_start[colour], TimeStamp());
    clock.remaining[colour] = saturate_to_int(int64_t(clock.remaining[colour]) - elapsed);
    if (clock.in_byo[colour]) {
        if (clock.byo_stones > 0) {
            if (--clock.stones_left[colour] <= 0) {
                clock.stones_left[colour] = clock.byo_stones;
                clock.remaining[colour] = clock.byo_time;
            }
        } else {
            if (clock.byo_periods > 0 && elapsed > clock.byo_time) clock.periods_left[colour] -= 1;
            if (clock.byo_periods > 0) clock.remaining[colour] = clock.byo_time;
        }
    } else if (clock.remaining[colour] <= 0) {
        clock.remaining[colour] = clock.byo_time;
        clock.stones_left[colour] = clock.byo_stones;
        clock.periods_left[colour] = clock.byo_periods;
        clock.in_byo[colour] = true;
    }
}
