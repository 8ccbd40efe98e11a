// Waiting by the time-of-day clock, over a clock that moves one hundredth per tick; and the
// reading of TARNBOX_TIME_SCALE and TARNBOX_SOUND.
#include "platform/clock.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace tb {
namespace {

// Ticks taken by waitClockSeconds(n) from a start of 12:00:07 and the given hundredths.
long ticksToWait(int n, int startHundredths) {
    // The time is kept as hundredths since midnight. It moves only in the tick callback, so the
    // number of ticks is exactly the simulated time waited.
    long now = (12L * 3600 + 7) * 100 + startHundredths;
    long ticks = 0;
    waitClockSeconds(
        n,
        [&] {
            const long s = now / 100;
            return TimeOfDay{static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60),
                             static_cast<int>(s % 60), static_cast<int>(now % 100)};
        },
        [&] {
            ++now;
            ++ticks;
        });
    return ticks;
}

TEST(WaitClockSeconds, CountsSecondChangesThenTheHundredths) {
    // The wait counts n changes of the second and then runs until the hundredths reach their
    // starting value, or 90 if that was higher. From .95 with n = 2 this takes 5 + 100 + 90 = 195
    // ticks, and from .99 with n = 1 it takes 1 + 90 = 91. Zero and negative counts return without
    // a tick.
    struct Case {
        int n, start;
        long ticks;
    } cases[] = {
        {2, 0, 200}, {2, 50, 200}, {1, 99, 91}, {2, 95, 195}, {1, 90, 100}, {0, 40, 0}, {-1, 40, 0},
    };
    for (auto c : cases)
        EXPECT_EQ(ticksToWait(c.n, c.start), c.ticks) << c.n << " from ." << c.start;
}

TEST(WaitClockSeconds, GivesUpOnAClockThatStandsStill) {
    long ticks = 0;
    waitClockSeconds(
        1,
        [] {
            return TimeOfDay{1, 2, 3, 50};
        },
        [&] { ++ticks; });
    // The second never changes here, so only the limit on ticks ends the wait; without it this
    // test would hang.
    EXPECT_EQ(ticks, 3 * 400);
}

TEST(Environment, ReadsTheTimeScaleAndTheSoundSwitch) {
    struct Case {
        const char* value;
        double scale;
    } scales[] = {{"0", 0},    {"0.25", 0.25}, {"3", 3},     {"", 1},
                  {"fast", 1}, {"-2", 1},      {"1e9", 1000}};
    // Text that is not a number and negative values fall back to 1, while 0 is valid and huge
    // values are capped at 1000.
    for (auto c : scales) {
        ::setenv("TARNBOX_TIME_SCALE", c.value, 1);
        EXPECT_DOUBLE_EQ(timeScale(), c.scale) << c.value;
    }
    ::setenv("TARNBOX_TIME_SCALE", "0", 1);
    ::setenv("TARNBOX_SOUND", "OFF", 1);
    // The word is compared without regard to case: capitals switch the sound off too.
    EXPECT_FALSE(soundEnabled());
    ::setenv("TARNBOX_SOUND", "on", 1);
    EXPECT_TRUE(soundEnabled());
    ::setenv("TARNBOX_SOUND", "off", 1);
}

}  // namespace
}  // namespace tb
