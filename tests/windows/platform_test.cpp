// The Windows platform services: processor count, tick count and the rounding of time stamps.

#include <gtest/gtest.h>

#include <windows.h>

#include "rules/clock.h"
#include "rules/platform.h"

TEST(WindowsPlatform, ProcessorCountIsTheSystemInformation) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    EXPECT_GE(processor_count(), 1);
    EXPECT_EQ(processor_count(), static_cast<int>(info.dwNumberOfProcessors));
}

TEST(WindowsPlatform, StampsAreMillisecondTicksRoundedToCentiseconds) {
    struct Case {
        std::uint32_t a, b;
        int cs;
    };
    // Reversed stamps round the other way, since the absolute value is taken last.
    const Case cases[] = {{1000, 1004, 0}, {1000, 1005, 1}, {1000, 1014, 1}, {1000, 1015, 2},
                          {1000, 1000, 0}, {1015, 1000, 1}, {5000, 1000, 399}};
    for (const Case& c : cases) {
        EXPECT_EQ(TimeStamp::diff_centiseconds(TimeStamp(c.a), TimeStamp(c.b)), c.cs)
            << c.a << " -> " << c.b;
    }

    // A stamp is the tick count of its making; a busy machine may hold the thread back between
    // two calls, or after a sleep, for a while, never for seconds.
    const DWORD before = GetTickCount();
    const TimeStamp start;
    EXPECT_LE(start.ticks - before, 500u);
    Sleep(150);
    const TimeStamp end;
    const int cs = TimeStamp::diff_centiseconds(start, end);
    EXPECT_GE(cs, 13);
    EXPECT_LE(cs, 300);
}
