// Time for the suite: scaled sleeping and the time-of-day clock.
#pragma once

namespace tb {

// TARNBOX_TIME_SCALE as a factor (default 1; 0 means no waiting). Read once.
double timeScale();
// Sleeps ms * timeScale() milliseconds.
void sleepScaled(int ms);

struct TimeOfDay {
    int hours = 0, minutes = 0, seconds = 0, hundredths = 0;
};
// The wall clock now (local time).
TimeOfDay timeOfDay();

// False when TARNBOX_SOUND=off.
bool soundEnabled();

}  // namespace tb
