#pragma once
// Wall-clock time stamps and the game clock (all times in centiseconds).

#include <cstdint>

// A wall-clock reading.  Linux: seconds and microseconds from gettimeofday; Windows: the
// millisecond tick count.  The difference of two stamps is taken in centiseconds as an
// absolute value (truncated on Linux, rounded to the nearest centisecond on Windows).
class TimeStamp {
public:
    TimeStamp();  // now
#ifdef _WIN32
    explicit TimeStamp(std::uint32_t ticks_ms) : ticks(ticks_ms) {}
    std::uint32_t ticks;
#else
    TimeStamp(std::int64_t s, std::int64_t us) : seconds(s), microseconds(us) {}
    std::int64_t seconds;
    std::int64_t microseconds;
#endif
    // |b - a| in centiseconds.
    static int diff_centiseconds(const TimeStamp& a, const TimeStamp& b);
};

// The two differences, usable on any build (TimeStamp::diff_centiseconds uses the one of
// its build).  Microsecond stamps: |(sb - sa) * 100 + (usb - usa) / 10000| truncated, taken
// as a 32-bit int.  Millisecond ticks: |(b - a + 5) / 10| in 32-bit int arithmetic.
int centiseconds_between(std::int64_t seconds_a, std::int64_t microseconds_a,
                         std::int64_t seconds_b, std::int64_t microseconds_b);
int centiseconds_between_ticks(std::uint32_t ticks_a, std::uint32_t ticks_b);

// A clock value computed in 64 bits, brought back into the range of an int: the clock's sums
// and differences saturate instead of overflowing.
inline int saturate_to_int(std::int64_t value) {
    return value > INT32_MAX ? INT32_MAX : value < INT32_MIN ? INT32_MIN : static_cast<int>(value);
}

// The estimate of the moves still to be played in a game on a board of the size, which the
// budgets of absolute time and of main time divide by (0 on 2x2, where they divide by 1).
constexpr int moves_left_estimate(int board_size) { return board_size * board_size / 5; }

// Time settings and both players' clocks; index 0 BLACK, 1 WHITE.
class GameClock {
public:
    // The main time of a new game: ten minutes, absolute time.
    static constexpr int DEFAULT_MAIN_TIME = 60000;

    int main_time = DEFAULT_MAIN_TIME;  // main time per player
    int byo_time = 0;       // time of one byo-yomi period or block of stones
    int byo_stones = 25;    // stones per byo-yomi block (Canadian); 0 if not Canadian
    int byo_periods = 0;    // byo-yomi periods (Japanese); 0 if not Japanese
    int moves_left = moves_left_estimate(19);  // of the game's board
    int remaining[2] = {DEFAULT_MAIN_TIME, DEFAULT_MAIN_TIME};
    int stones_left[2] = {25, 25};
    int periods_left[2] = {0, 0};
    bool in_byo[2] = {false, false};
    TimeStamp turn_start[2];  // when each player's current turn started

    // Resets both players from the settings (remaining, in_byo, stones, periods); the
    // settings and the turn stamps do not change.
    void reset_players();
    // What a controller reports of a player's clock ("time_left"): the time left and the stones
    // or periods left.  A count other than 0 puts the player in byo-yomi (0 leaves the flag as it
    // is); the count is the stones left with Canadian settings, the periods left with Japanese
    // ones, and is not kept on absolute time.  The turn's start stamp is not touched.
    void set_time_left(int colour, int time, int count);
    // Prints both clocks on the log stream.
    void display() const;
};
