// The terminal a program draws on and reads keys from: the console model, its renderer and the
// keyboard. Two kinds: the real one (ncursesw on /dev/tty, platform/ncurses_terminal.h) and a
// headless one for tests and for tbcrush without a terminal. Every wait goes through here, so
// the screen is shown before it.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

#include "platform/console.h"

namespace tb {

class Terminal {
public:
    virtual ~Terminal() = default;

    Console& console() { return console_; }
    const Console& console() const { return console_; }

    // Shows the model (a no-op when headless).
    virtual void present() = 0;

    // One key without echo in DOS form: a byte, or 0 and then the scan code on the next call.
    // Presents first. The end of input reads as Esc. Like every wait here, it ends the program
    // (endOnTermination, platform/signals.h) once a terminating signal has arrived.
    int readKey();
    // True when a key (or the second half of an extended key) is waiting; never blocks.
    bool keyWaiting();

    // Waits ms milliseconds (scaled by TARNBOX_TIME_SCALE), presenting first; ms <= 0 only
    // presents.
    void delay(int ms);
    // A tone of freq Hz for ms milliseconds (TARNBOX_SOUND=off silences it), then the wait of
    // ms. On a Linux virtual console a real tone, elsewhere the terminal bell.
    void beep(int freq, int ms);

    // Writes bytes a program sends to its standard output (fd 1) or error (fd 2): into the model
    // at the cursor, DOS fashion (Console::writeStream), when that stream is this terminal, and
    // presented at most every 30 ms; otherwise to the fd unchanged. Returns false (errno set)
    // when writing to the fd fails; the model never fails.
    bool writeStream(int fd, std::string_view bytes);
    // True when the given standard stream is shown on this terminal.
    virtual bool streamIsTerminal(int fd) const = 0;

    // Around a child program: hand the terminal over, then take it back and repaint in full.
    virtual void suspend() = 0;
    virtual void resume() = 0;
    // Restores the terminal for good (also done by the destructor and on fatal signals).
    virtual void shutdown() = 0;

    // True for the real terminal.
    virtual bool interactive() const = 0;

    // The attribute in force when the program started (for resetConsole).
    std::uint8_t startAttribute() const { return startAttr_; }

protected:
    // Next key as the decoder gives it (byte or kExtended + scan); blocks up to timeoutMs
    // (-1 forever). Returns -1 when nothing came in time.
    virtual int nextKey(int timeoutMs) = 0;
    virtual void tone(int freq, int ms) = 0;

    Console console_;
    std::uint8_t startAttr_ = 0x07;

private:
    int pendingScan_ = -1;
    int peeked_ = -1;
    std::chrono::steady_clock::time_point lastStreamPresent_{};
};

// Set to "1" by the command runner (platform/shell.h) for the suite's programs it starts: their
// caller draws its own screen again afterwards, so they leave no text on the normal screen.
inline constexpr const char* kRunByCallerVariable = "TARNBOX_RUN_BY_CALLER";

// A headless terminal: keys come from the script (bytes; extended keys as kExtended + scan).
// When the script is used up, keyWaiting() is false and readKey() gives Esc, up to
// kEscAfterScript times; a read after that throws std::runtime_error, so a test whose key loop
// never ends fails instead of hanging. Standard streams written through writeStream go to
// the model when streamsToModel is true, else to their fds.
class HeadlessTerminal : public Terminal {
public:
    static constexpr int kEscAfterScript = 1000;
    explicit HeadlessTerminal(std::deque<int> keys = {}, bool streamsToModel = true);
    void pushKey(int key) { keys_.push_back(key); }
    void pushText(std::string_view text);
    // True while keys of the script are left.
    bool keysLeft() const { return !keys_.empty(); }
    void present() override {}
    bool streamIsTerminal(int) const override { return streamsToModel_; }
    void suspend() override {}
    void resume() override {}
    void shutdown() override {}
    bool interactive() const override { return false; }

protected:
    int nextKey(int timeoutMs) override;
    void tone(int, int) override {}  // no sound here: tests see the frames a beep presents

private:
    std::deque<int> keys_;
    bool streamsToModel_;
    int escAfterScript_ = 0;
};

}  // namespace tb
