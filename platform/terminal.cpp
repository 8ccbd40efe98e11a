// What every terminal shares: DOS-form key reads over the decoder's keys, scaled waits that
// present first and heed termination signals, beeps, standard streams; and the headless one.
#include "platform/terminal.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/signals.h"

namespace tb {

namespace {

// Slices of a long wait, so a termination signal ends it soon.
constexpr int kWaitSliceMs = 50;
// Output written to the standard streams is presented at most this often.
constexpr auto kStreamPresentEvery = std::chrono::milliseconds(30);

}  // namespace

int Terminal::readKey() {
    endOnTermination();
    // The second half of an extended key goes out before anything else, so no other key can come
    // between the 0 and its scan code.
    if (pendingScan_ >= 0) {
        const int s = pendingScan_;
        pendingScan_ = -1;
        return s;
    }
    present();
    int k = peeked_;
    peeked_ = -1;
    // A negative result means no key, even after an endless wait, so the loop asks again once
    // endOnTermination has had its chance to end the program.
    while (k < 0) {
        k = nextKey(-1);
        endOnTermination();
    }
    // For example, kExtended + 72 gives 0 now and leaves 72 for the next call.
    if (k >= kExtended) {
        pendingScan_ = k - kExtended;
        return 0;
    }
    return k;
}

bool Terminal::keyWaiting() {
    endOnTermination();
    // A key already held must not be overwritten by another nextKey; it stays in peeked_,
    // undecoded, until readKey takes it.
    if (pendingScan_ >= 0 || peeked_ >= 0) return true;
    present();
    peeked_ = nextKey(0);
    return peeked_ >= 0;
}

void Terminal::delay(int ms) {
    endOnTermination();
    present();
    const double scale = timeScale();
    if (ms <= 0 || scale <= 0) return;
    using Clock = std::chrono::steady_clock;
    // The end is fixed once, so slices that oversleep do not add up: 200 ms at scale 0.5 is one
    // deadline 100000 microseconds away.
    const auto end =
        Clock::now() + std::chrono::microseconds(static_cast<long long>(ms * scale * 1000));
    for (;;) {
        const auto now = Clock::now();
        if (now >= end) break;
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(end - now);
        ::usleep(static_cast<useconds_t>(std::min<long long>(left.count(), kWaitSliceMs * 1000)));
        endOnTermination();
    }
}

void Terminal::beep(int freq, int ms) {
    present();
    if (soundEnabled() && freq > 0 && ms > 0) tone(freq, ms);
    // The wait follows with or without a tone, so silence keeps a program's timing.
    delay(ms);
}

bool Terminal::writeStream(int fd, std::string_view bytes) {
    if (streamIsTerminal(fd)) {
        // The model takes the bytes on each call; only showing them is held back, until a later
        // present.
        console_.writeStream(bytes);
        const auto now = std::chrono::steady_clock::now();
        if (now - lastStreamPresent_ >= kStreamPresentEvery) {
            present();
            lastStreamPresent_ = now;
        }
        return true;
    }
    while (!bytes.empty()) {
        // write may take only part of the bytes; the rest goes round again.
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// --- HeadlessTerminal ---

HeadlessTerminal::HeadlessTerminal(std::deque<int> keys, bool streamsToModel)
    : keys_(std::move(keys)), streamsToModel_(streamsToModel) {}

void HeadlessTerminal::pushText(std::string_view text) {
    // With a signed char, 0x84 would become -124, which readKey takes for no key.
    for (char c : text) keys_.push_back(static_cast<std::uint8_t>(c));
}

int HeadlessTerminal::nextKey(int timeoutMs) {
    if (keys_.empty()) {
        // A poll does not count towards the limit; any other timeout gets its Esc at once, and the
        // 1001st throws.
        if (timeoutMs == 0) return -1;
        if (++escAfterScript_ > kEscAfterScript) {
            throw std::runtime_error("headless terminal: the key script is used up");
        }
        return kEsc;
    }
    const int k = keys_.front();
    keys_.pop_front();
    return k;
}

}  // namespace tb
