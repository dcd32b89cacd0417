// Clock display, time controls and time stamp differences.

#include <gtest/gtest.h>

#include <string>

#include "rules/clock.h"
#include "rules/game.h"

namespace {

// display writes to stderr, so the text is captured there. Googletest allows one such capture at a
// time, so these calls must not be nested.
std::string display_of(const GameClock& clock) {
    ::testing::internal::CaptureStderr();
    clock.display();
    return ::testing::internal::GetCapturedStderr();
}

TEST(GameClock, DefaultsAndDisplay) {
    Game g;
    // Times are in centiseconds: 60000 is 600 seconds, shown as 00:10:00.
    EXPECT_EQ(g.clock.main_time, 60000);
    EXPECT_EQ(g.clock.byo_time, 0);
    EXPECT_EQ(g.clock.byo_stones, 25);
    EXPECT_EQ(g.clock.byo_periods, 0);
    // The estimate is a fifth of the board's points, rounded down: 361 / 5 gives 72.
    EXPECT_EQ(g.clock.moves_left, 72);
    EXPECT_EQ(display_of(g.clock), "Black time: 00:10:00\nWhite time: 00:10:00\n\n");
}

struct ControlCase {
    int main_time, byo_time, stones, periods;
    const char* display;
};

TEST(GameClock, TimeControls) {
    // The byo-yomi tail appears when the main time is used up and stones or periods are set; 3000
    // centiseconds show as 30 seconds. The fourth row still has 45296 centiseconds, 452 seconds or
    // 7 min 32 s with the 96 hundredths dropped, and so no tail.
    const ControlCase cases[] = {
        {0, 3000, 25, 0, "Black time: 00:00:00, 25 stones left\nWhite time: 00:00:00, 25 stones left\n\n"},
        {0, 3000, 0, 5,
         "Black time: 00:00:00, 5 period(s) of 30 seconds left\nWhite time: 00:00:00, 5 period(s) of 30 seconds left\n\n"},
        {360000, 0, 0, 0, "Black time: 01:00:00\nWhite time: 01:00:00\n\n"},
        {45296, 500, 10, 0, "Black time: 00:07:32\nWhite time: 00:07:32\n\n"},  // not yet in byo-yomi
        {0, 0, 0, 0, "Black time: 00:00:00\nWhite time: 00:00:00\n\n"},
    };
    for (const ControlCase& c : cases) {
        Game g;
        g.init(19);
        const TimeStamp before;
        g.set_time_control(c.main_time, c.byo_time, c.stones, c.periods);
        for (int colour : {BLACK, WHITE}) {
            EXPECT_EQ(g.clock.remaining[colour], c.main_time);
            EXPECT_EQ(g.clock.stones_left[colour], c.stones);
            EXPECT_EQ(g.clock.periods_left[colour], c.periods);
            EXPECT_EQ(g.clock.in_byo[colour], c.main_time <= 0);
            // 100 centiseconds leave one second of slack for a slow run. The difference is
            // absolute, so it bounds turn_start on both sides.
            EXPECT_LE(TimeStamp::diff_centiseconds(before, g.clock.turn_start[colour]), 100);
        }
        EXPECT_EQ(g.clock.moves_left, 72);
        EXPECT_EQ(display_of(g.clock), c.display);
    }
}

TEST(GameClock, NegativeTimeAndResets) {
    Game g;
    g.init(9);
    g.set_time_control(0, 3000, 0, 5);
    g.clock.remaining[BLACK] = -150;
    // With a main time of 0, set_time_control has put both players in byo-yomi. Clearing the flag
    // drops the periods tail, so the line ends right after the time. -150 is -1.5 seconds, cut
    // toward zero to -1, and the prefix is 12 + 8 + 1 = 21 characters long.
    g.clock.in_byo[BLACK] = false;
    EXPECT_EQ(display_of(g.clock).substr(0, 21), "Black time: 00:00:-1\n");
    g.clock.remaining[WHITE] = -366100;  // -1 h, -1 min, -1 s
    EXPECT_NE(display_of(g.clock).find("White time: -1:-1:-1, 5 period(s)"), std::string::npos);
    // New games reset the players from the settings; the settings stay.
    g.reset_game();
    EXPECT_EQ(g.clock.remaining[BLACK], 0);
    EXPECT_TRUE(g.clock.in_byo[BLACK]);
    EXPECT_EQ(g.clock.periods_left[WHITE], 5);
    EXPECT_EQ(g.clock.byo_time, 3000);
    g.clock.moves_left = 1;
    // init computes the estimate anew: 169 / 5 gives 33.
    g.init(13);
    EXPECT_EQ(g.clock.moves_left, 33);
}

// What "time_left" reports: the time, byo-yomi for a count other than 0, and the count as
// stones (Canadian), periods (Japanese) or nothing (absolute); the other player untouched.
TEST(GameClock, TimeLeftAsControllersReportIt) {
    struct Case {
        const char* name;
        int byo_stones, byo_periods;
        bool in_byo_before;
        int time, count;
        bool in_byo;
        int stones_left, periods_left;
    } cases[] = {
        {"Canadian", 25, 0, false, 3000, 7, true, 7, 0},
        {"Canadian, main time", 25, 0, false, 3000, 0, false, 0, 0},
        {"Japanese", 0, 5, false, 1000, 2, true, 0, 2},
        {"Japanese, count 0 keeps the flag", 0, 5, true, 1000, 0, true, 0, 0},
        {"absolute", 0, 0, false, 500, 3, true, 0, 0},
    };
    for (const Case& c : cases) {
        Game g;
        g.init(19);
        g.set_time_control(60000, 3000, c.byo_stones, c.byo_periods);
        // This has to follow set_time_control, which with 60000 of main time clears the flag.
        g.clock.in_byo[WHITE] = c.in_byo_before;
        const TimeStamp start = g.clock.turn_start[WHITE];
        const GameClock before = g.clock;
        g.clock.set_time_left(WHITE, c.time, c.count);
        EXPECT_EQ(g.clock.remaining[WHITE], c.time) << c.name;
        EXPECT_EQ(g.clock.in_byo[WHITE], c.in_byo) << c.name;
        // The count goes into the field whose setting is not 0, and the other field keeps its old
        // value. With both settings 0, the count of 3 sets the byo-yomi flag and is otherwise
        // dropped.
        EXPECT_EQ(g.clock.stones_left[WHITE], c.byo_stones == 0 ? before.stones_left[WHITE] : c.stones_left) << c.name;
        EXPECT_EQ(g.clock.periods_left[WHITE], c.byo_periods == 0 ? before.periods_left[WHITE] : c.periods_left)
            << c.name;
        // A report replaces the time left but does not restart the turn.
        EXPECT_EQ(TimeStamp::diff_centiseconds(g.clock.turn_start[WHITE], start), 0) << c.name;
        EXPECT_EQ(g.clock.remaining[BLACK], before.remaining[BLACK]) << c.name;
        EXPECT_EQ(g.clock.in_byo[BLACK], before.in_byo[BLACK]) << c.name;
    }
}

TEST(TimeStamp, DifferencesInCentiseconds) {
    // The seconds differ by 1 and the microseconds by -800000: 100 - 80 = 20. Swapping the two
    // times gives the same result.
    EXPECT_EQ(centiseconds_between(10, 900000, 11, 100000), 20);
    EXPECT_EQ(centiseconds_between(11, 100000, 10, 900000), 20);
    EXPECT_EQ(centiseconds_between(5, 0, 5, 9999), 0);     // truncated
    EXPECT_EQ(centiseconds_between(5, 0, 5, 10000), 1);
    EXPECT_EQ(centiseconds_between(0, 0, 3600, 0), 360000);
    EXPECT_EQ(centiseconds_between_ticks(1000, 1004), 0);  // rounded
    EXPECT_EQ(centiseconds_between_ticks(1000, 1005), 1);
    EXPECT_EQ(centiseconds_between_ticks(1000, 1014), 1);
    EXPECT_EQ(centiseconds_between_ticks(1000, 1015), 2);
    // Unsigned subtraction gives 0x20, that is 32 ticks, in spite of the wrap. At ten ticks to a
    // centisecond this rounds to 3.
    EXPECT_EQ(centiseconds_between_ticks(0xFFFFFFF0u, 0x10u), 3);  // across the wrap of the tick count
#ifndef _WIN32
    // This constructor from seconds and microseconds is used outside Windows alone, hence the
    // guard.
    const TimeStamp a(10, 900000), b(11, 100000);
    EXPECT_EQ(TimeStamp::diff_centiseconds(a, b), 20);
    EXPECT_EQ(TimeStamp::diff_centiseconds(b, a), 20);
#endif
    const TimeStamp now1;
    const TimeStamp now2;
    EXPECT_LE(TimeStamp::diff_centiseconds(now1, now2), 100);
}

}  // namespace
