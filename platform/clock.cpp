// Scaled sleeping and the time-of-day clock.
#include "platform/clock.h"

#include <strings.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <thread>

namespace tb {

double timeScale() {
    const char* s = std::getenv("TARNBOX_TIME_SCALE");
    if (!s || !*s) return 1.0;
    char* end = nullptr;
    double v = std::strtod(s, &end);
    if (end == s || *end != '\0' || !std::isfinite(v) || v < 0)
        return 1.0;  // unreadable: real time
    return v > 1000 ? 1000 : v;
}

void sleepScaled(int ms) {
    if (ms <= 0) return;
    double scaled = ms * timeScale();
    if (scaled <= 0) return;
    std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long long>(scaled * 1000)));
}

TimeOfDay timeOfDay() {
    timespec ts{};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    std::tm local{};
    ::localtime_r(&ts.tv_sec, &local);
    return TimeOfDay{local.tm_hour, local.tm_min, local.tm_sec,
                     static_cast<int>(ts.tv_nsec / 10'000'000)};
}

void waitClockSeconds(int n, const std::function<TimeOfDay()>& now,
                      const std::function<void()>& tick) {
    if (n <= 0) return;
    TimeOfDay start = now();
    const int target = start.hundredths > 90 ? 90 : start.hundredths;
    int last = start.seconds;
    // A clock that stands still must not hold the program for ever: give up after n + 2 s
    // worth of ticks of at least 10 ms.
    long budget = (static_cast<long>(n) + 2) * 100 * 4;
    for (int changes = 0; changes < n && budget > 0; --budget) {
        tick();
        TimeOfDay t = now();
        if (t.seconds != last) {
            ++changes;
            last = t.seconds;
        }
    }
    while (budget-- > 0 && now().hundredths < target) tick();
}

bool soundEnabled() {
    const char* s = std::getenv("TARNBOX_SOUND");
    return !(s && ::strcasecmp(s, "off") == 0);
}

}  // namespace tb
