// The move budget and the clock charge of the game clock (search/time_budget).
#include <gtest/gtest.h>

#include <climits>

#include "rules/clock.h"
#include "rules/game.h"
#include "search/time_budget.h"

namespace {

// Rows put Black's clock in some state and give the budget move_budget must return for it, exact
// to the centisecond. Times are in hundredths of a second, so 60000 is ten minutes. The short rows
// show the reserve of 200 at work: with 300 left in the last period the budget is 100, and with
// 100 left it is 0 rather than -100.
TEST(TimeBudgetTest, BudgetFormulas) {
    struct Case {
        const char* name;
        int size;
        int main_time, byo_time, byo_stones, byo_periods;  // the time settings
        // Kept apart from the settings because a row may start in mid-game: 300 remaining of a
        // 1000 period means that 7 seconds of it are gone.
        int remaining, stones_left, periods_left;           // then the player's clock
        // False with nothing remaining is a state of its own: main time is spent but byo-yomi has
        // not been entered. The budget then comes from the period about to start, for example 2800
        // with a Japanese period of 3000 to come.
        bool in_byo;
        int budget;
    } cases[] = {
        {"absolute 19x19", 19, 60000, 0, 0, 0, 60000, 0, 0, false, 830},
        {"absolute with the default stones", 19, 60000, 0, 25, 0, 60000, 25, 0, false, 830},
        // No time limit: the default clock's move, whatever the time left.
        {"no time limit", 19, 0, 3000, 0, 0, 17, 0, 0, true, 830},
        {"no time limit, 9x9", 9, 0, 3000, 0, 0, 0, 0, 0, true, 3737},
        {"no time limit, time overrun", 19, 0, 3000, 0, 0, -90000, 0, 0, true, 830},
        {"Canadian in byo-yomi, one stone left", 19, 0, 30000, 25, 0, 30000, 1, 0, true, 1192},
        {"Canadian in main time", 19, 60000, 30000, 25, 0, 60000, 25, 0, false, 1847},
        {"Japanese in byo-yomi", 19, 0, 3000, 0, 5, 3000, 0, 5, true, 2800},  // 2963 planned
        {"Japanese in main time", 19, 60000, 3000, 0, 5, 60000, 0, 5, false, 3797},
        {"no time left", 19, 60000, 0, 0, 0, 0, 0, 0, false, 0},
        {"negative time", 19, 60000, 0, 0, 0, -500, 0, 0, false, 0},
        {"less than the reserve", 9, 100, 0, 0, 0, 100, 0, 0, false, 0},  // time_settings 1 0 0
        {"never more than the time left", 19, 0, 3000, 0, 5, 1000, 0, 5, true, 800},
        // Every Japanese period ends the move 2 s before its end, as absolute and Canadian
        // time do, the share of the later periods included; a period of 2 s or less keeps no
        // reserve unless it is the last.
        {"Japanese 9x9, 10-s periods", 9, 0, 1000, 0, 5, 1000, 0, 5, true, 800},  // 1037 planned
        {"Japanese 9x9, 10-s periods, main time spent", 9, 0, 1000, 0, 5, 0, 0, 5, false, 800},
        {"many 2-s periods", 19, 0, 200, 0, 100, 200, 0, 100, true, 200},
        {"last 5-s period, 1 s left", 19, 30000, 500, 0, 3, 100, 0, 1, true, 0},
        {"last 10-s period, 3 s left", 19, 30000, 1000, 0, 3, 300, 0, 1, true, 100},
        {"last 10-s period, whole", 19, 30000, 1000, 0, 3, 1000, 0, 1, true, 798},
        {"no period left", 19, 30000, 1000, 0, 3, 300, 0, 0, true, 100},
        {"two 10-s periods, 3 s left", 19, 30000, 1000, 0, 3, 300, 0, 2, true, 100},
        {"2x2: no moves-left estimate", 2, 60000, 0, 0, 0, 60000, 0, 0, false, 59800},
        {"3x3", 3, 60000, 0, 0, 0, 60000, 0, 0, false, 59800},
        {"huge Japanese settings", 19, INT_MAX / 100 * 100, INT_MAX / 100 * 100, 0, INT_MAX, INT_MAX / 100 * 100, 0, INT_MAX, false, INT_MAX / 100 * 100},
        {"huge Japanese, in byo-yomi", 19, 0, INT_MAX / 100 * 100, 0, INT_MAX, INT_MAX / 100 * 100, 0, INT_MAX, true, INT_MAX / 100 * 100 - 200},
        // Main time spent before the clock entered byo-yomi: the first move of byo-yomi.
        {"main time spent, Canadian to come", 19, 6000, 500, 1, 0, 0, 1, 0, false, 300},
        {"main time spent, 25 stones to come", 19, 6000, 30000, 25, 0, 0, 25, 0, false, 1192},
        {"main time overrun, Canadian", 19, 6000, 30000, 25, 0, -700, 25, 0, false, 1192},
        {"main time spent, Japanese to come", 19, 6000, 3000, 0, 5, 0, 0, 5, false, 2800},
        {"main time spent, a period shorter than the reserve", 19, 6000, 100, 0, 5, 0, 0, 5, false, 0},
        {"main time spent, huge Japanese period", 19, 6000, INT_MAX / 100 * 100, 0, 1, 0, 0, 1, false, INT_MAX / 100 * 100 - 200},
        {"huge Canadian in main time", 19, INT_MAX / 100 * 100, INT_MAX / 100 * 100, 1, 0, INT_MAX / 100 * 100, 1, 0, false, INT_MAX / 100 * 100},
    };
    for (const Case& c : cases) {
        // A new game for the row, so that no setting carries over from the one before. The board
        // size matters even where the clock does not differ: without a time limit 19x19 gives 830
        // and 9x9 gives 3737.
        Game game;
        game.init(c.size);
        game.set_time_control(c.main_time, c.byo_time, c.byo_stones, c.byo_periods);
        // A reference, so the assignments below change the game's own clock. They follow
        // set_time_control so that the row's values stand whatever that call puts in these fields.
        GameClock& clock = game.clock;
        clock.remaining[BLACK] = c.remaining;
        clock.stones_left[BLACK] = c.stones_left;
        clock.periods_left[BLACK] = c.periods_left;
        clock.in_byo[BLACK] = c.in_byo;
        EXPECT_EQ(move_budget(clock, BLACK), c.budget) << c.name;
    }
}

// A turn that started `seconds` ago.
TimeStamp seconds_ago(int seconds) {
    // A default TimeStamp is the current time. Taking whole seconds off and keeping the
    // microseconds makes the turn look that long already, so the test need not sleep.
    const TimeStamp now;
    return TimeStamp(now.seconds - seconds, now.microseconds);
}

// Rows give White's clock before and after a move of known length. Running out of main time starts
// a full period, and the excess is not carried into it: 300 left and 5 seconds used gives 3000,
// not 2800. A Japanese overrun costs a single period however long it is: 10 seconds against a
// period of 3 takes the count from 5 to 4.
TEST(TimeBudgetTest, ChargeMove) {
    struct Case {
        const char* name;
        int byo_time, byo_stones, byo_periods;
        int remaining, stones_left, periods_left;
        bool in_byo;
        // Not in the unit of the clock fields: 5 here takes 500 off, so a Canadian clock of 20000
        // drops to 19500.
        int took;  // seconds
        int remaining_after, stones_after, periods_after;
        bool in_byo_after;
    } cases[] = {
        {"absolute", 0, 0, 0, 60000, 0, 0, false, 5, 59500, 0, 0, false},
        {"main time runs out: a full period", 3000, 25, 0, 300, 0, 0, false, 5, 3000, 25, 0, true},
        {"main time runs out, Japanese", 3000, 0, 5, 300, 0, 0, false, 5, 3000, 0, 5, true},
        {"Canadian stone", 30000, 25, 0, 20000, 3, 0, true, 5, 19500, 2, 0, true},
        {"Canadian period complete", 30000, 25, 0, 20000, 1, 0, true, 5, 30000, 25, 0, true},
        {"Japanese within the period", 1000, 0, 5, 1000, 0, 5, true, 5, 1000, 0, 5, true},
        {"Japanese overrun costs one period", 300, 0, 5, 300, 0, 5, true, 10, 300, 0, 4, true},
        {"overtime without periods: the clock saturates", 0, 0, 0, INT_MIN + 100, 0, 0, true, 5, INT_MIN, 0, 0, true},
    };
    for (const Case& c : cases) {
        GameClock clock;
        clock.byo_time = c.byo_time;
        clock.byo_stones = c.byo_stones;
        clock.byo_periods = c.byo_periods;
        clock.remaining[WHITE] = c.remaining;
        clock.stones_left[WHITE] = c.stones_left;
        clock.periods_left[WHITE] = c.periods_left;
        clock.in_byo[WHITE] = c.in_byo;
        // Set last, just before the charge, because the time the test itself spends from here on
        // is charged to White as well.
        clock.turn_start[WHITE] = seconds_ago(c.took);
        const GameClock before = clock;
        charge_move(clock, WHITE);
        // The tolerance of 5 hundredths absorbs the time that passes between setting turn_start
        // and the charge. The stone and period counts do not depend on it and are compared
        // exactly.
        EXPECT_NEAR(clock.remaining[WHITE], c.remaining_after, 5) << c.name;
        EXPECT_EQ(clock.stones_left[WHITE], c.stones_after) << c.name;
        EXPECT_EQ(clock.periods_left[WHITE], c.periods_after) << c.name;
        EXPECT_EQ(clock.in_byo[WHITE], c.in_byo_after) << c.name;
        // Charging one player must leave the other's time alone, hence the copy taken before the
        // call.
        EXPECT_EQ(clock.remaining[BLACK], before.remaining[BLACK]) << c.name;
    }
}

}  // namespace
