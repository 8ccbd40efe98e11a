// Time for the suite: scaled sleeping and the time-of-day clock.
#pragma once

#include <functional>

namespace tb {

// TARNBOX_TIME_SCALE as a factor (default 1; 0 means no waiting). Read at every call; a value
// that is not a number or is negative counts as 1, one above 1000 as 1000.
double timeScale();
// Sleeps ms * timeScale() milliseconds.
void sleepScaled(int ms);

struct TimeOfDay {
    int hours = 0, minutes = 0, seconds = 0, hundredths = 0;
};
// The wall clock now (local time).
TimeOfDay timeOfDay();

// Waits n seconds by a time-of-day clock the PC way: n changes of its seconds value, then until
// its hundredths reach their start value (a start above 90 counts as 90). `now` reads the clock,
// `tick` lets a little time pass between readings (it sleeps, presents, checks signals).
// n <= 0 returns at once. A clock that stands still ends the wait after (n + 2) * 400 ticks.
void waitClockSeconds(int n, const std::function<TimeOfDay()>& now,
                      const std::function<void()>& tick);

// False when TARNBOX_SOUND=off (any case); read at every call.
bool soundEnabled();

}  // namespace tb
