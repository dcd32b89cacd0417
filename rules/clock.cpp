/*
 * Measures the time between two stamps and keeps both players' clocks, in centiseconds. The build
 * selects what a TimeStamp holds, and its diff_centiseconds passes those fields to the matching
 * free function. The GameClock methods copy settings to the players, overwrite one player's values
 * or print them; none of them counts time down.
 */
#include "rules/clock.h"

#include <cstdlib>

#include "rules/log.h"
#include "rules/platform.h"

int centiseconds_between(std::int64_t seconds_a, std::int64_t microseconds_a,
                         std::int64_t seconds_b, std::int64_t microseconds_b) {
    // The microsecond part may be negative: from 1 s 900000 us to 2 s 100000 us gives 100 - 80 =
    // 20.
    const std::int64_t cs = (seconds_b - seconds_a) * 100 + (microseconds_b - microseconds_a) / 10000;
    const std::int32_t narrow = static_cast<std::int32_t>(cs);
    // The absolute value of the most negative int is not representable; it cannot come
    // from real stamps, but keep the result defined.
    return narrow == INT32_MIN ? INT32_MAX : std::abs(narrow);
}

int centiseconds_between_ticks(std::uint32_t ticks_a, std::uint32_t ticks_b) {
    // Unsigned subtraction wraps, so a counter that rolled over still gives the short distance:
    // from 4294967290 to 4 is 10 ticks.
    const std::int32_t delta = static_cast<std::int32_t>(ticks_b - ticks_a);
    // Widened before adding 5, which could overflow 32 bits; 14 ticks give 1 and 15 give 2.
    const std::int32_t rounded = static_cast<std::int32_t>((static_cast<std::int64_t>(delta) + 5) / 10);
    return std::abs(rounded);
}

#ifdef _WIN32
TimeStamp::TimeStamp() : ticks(platform_tick_count()) {}

int TimeStamp::diff_centiseconds(const TimeStamp& a, const TimeStamp& b) {
    return centiseconds_between_ticks(a.ticks, b.ticks);
}
#else
TimeStamp::TimeStamp() { platform_wall_time(&seconds, &microseconds); }

int TimeStamp::diff_centiseconds(const TimeStamp& a, const TimeStamp& b) {
    return centiseconds_between(a.seconds, a.microseconds, b.seconds, b.microseconds);
}
#endif

void GameClock::reset_players() {
    for (int c = 0; c < 2; c++) {
        remaining[c] = main_time;
        in_byo[c] = main_time <= 0;
        stones_left[c] = byo_stones;
        periods_left[c] = byo_periods;
    }
}

void GameClock::set_time_left(int colour, int time, int count) {
    remaining[colour] = time;
    if (count != 0) {
        in_byo[colour] = true;
    }
    // Stones take precedence if both settings are nonzero, here and in display.
    if (byo_stones != 0) {
        stones_left[colour] = count;
    } else if (byo_periods != 0) {
        periods_left[colour] = count;
    }
}

void GameClock::display() const {
    for (int c = 0; c < 2; c++) {
        // Fractions of a second are dropped: 372599 becomes 3725 seconds, shown as 01:02:05.
        const int t = remaining[c] / 100;
        const int h = t / 3600;
        const int m = (t - 3600 * h) / 60;
        const int s = (t - 3600 * h) % 60;
        log_printf(c == 0 ? "Black time: %02d:%02d:%02d" : "White time: %02d:%02d:%02d", h, m, s);
        if (in_byo[c]) {
            if (byo_stones != 0) {
                log_printf(", %d stones left", stones_left[c]);
            } else if (byo_periods != 0) {
                log_printf(", %d period(s) of %d seconds left", periods_left[c], byo_time / 100);
            }
        }
        log_printf("\n");
    }
    log_printf("\n");
}
