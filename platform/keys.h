// Key decoding: a pure state machine that turns the bytes a terminal sends, and the passing of
// time, into the DOS key codes the programs use. No reads and no clock inside.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace tb {

// DOS scan codes of the extended keys (delivered as 0 followed by the scan code).
namespace scan {
constexpr int Up = 72, Down = 80, Left = 75, Right = 77, Home = 71, End = 79, PageUp = 73,
              PageDown = 81, Insert = 82, Delete = 83, F1 = 59, F10 = 68, F11 = 133, F12 = 134;
}  // namespace scan

// Key codes as readKey() hands them out: 0..255 a plain byte (code page 437), and an extended
// key as kExtended + scan code before it is split into the DOS pair (0, scan).
constexpr int kExtended = 0x100;
constexpr int kEsc = 27, kEnter = 13, kBackspace = 8;
// The code of Ctrl with a letter: its low five bits (ctrlKey('Z') is 26, ctrlKey('c') is 3).
constexpr int ctrlKey(char letter) { return letter & 0x1F; }

// What it understands: plain bytes (127 as Backspace 8, 0 as the extended key 3 of Ctrl+@);
// CSI and SS3 sequences of xterm, VT220, rxvt, the Linux console, tmux and screen for the
// cursor and editing keys and F1..F12, Ctrl with the cursor keys as the PC's own codes
// (Ctrl+Left 115, Ctrl+Right 116, Ctrl+End 117, Ctrl+PgDn 118, Ctrl+Home 119, Ctrl+PgUp 132,
// Ctrl+Up 141, Ctrl+Down 145), Shift/Ctrl/Alt with F1..F10 as 84../94../104.., Shift+Tab as 15;
// the application keypad as the bytes it stands for. Unknown sequences are dropped whole.
// Alt: a terminal sends Alt with a key as ESC and that key, so ESC followed within the timeout
// by a key other than ESC, '[' or 'O' is one key, the PC's extended Alt code: the letters
// (Alt+Q 16 .. Alt+P 25, Alt+A 30 .. Alt+L 38, Alt+Z 44 .. Alt+M 50, either case), the digits
// (Alt+1 120 .. Alt+0 129, Alt+- 130, Alt+= 131, shifted too), [ ] ; ' ` \ , . / (26, 27, 39,
// 40, 41, 43, 51, 52, 53), Backspace 14, Enter 28, Tab 165. Alt with a key the PC has no code
// for (a control key, a blank, a character above 127) gives no key. "ESC [" and "ESC O" that
// go no further within the timeout are Alt+[ and Alt+O. ESC and ESC is Esc, then the second
// one decoded on its own. UTF-8 characters give their code page 437 byte when it is 0x80 or
// above; others, broken sequences and stray bytes are dropped.
class KeyDecoder {
public:
    // Milliseconds after a lone ESC (or an unfinished sequence) before it counts as Esc alone.
    static constexpr int kEscTimeoutMs = 50;

    // Feeds one byte from the terminal. Completed keys become available through take().
    void feed(std::uint8_t byte);
    // Tells the decoder that ms milliseconds passed without input; may complete a pending ESC.
    void elapse(int ms);
    // The end of input: whatever is pending is flushed, then Esc is reported (so no loop spins).
    void endOfInput();
    bool pending() const { return !buffer_.empty(); }

    bool hasKey() const { return !keys_.empty(); }
    // Next completed key: a byte 0..255, or kExtended + scan code.
    int take();

private:
    // What one decoding step did: took a key (or dropped bytes), needs more input, or gave up a
    // timed-out escape sequence (its Esc taken, the bytes after it left as typed keys).
    enum class Step { Taken, NeedMore, GaveUp };
    void decode(bool timedOut);
    Step decodeEscape(bool timedOut);
    Step giveUpEscape();
    // Hands a decoded key out, as its Alt form when an ESC came just before it.
    void push(int key);
    Step decodeUtf8(bool timedOut);
    static int sequenceKey(char kind, std::string_view params, char final);
    std::string buffer_;  // bytes of an unfinished sequence or UTF-8 character
    int waitedMs_ = 0;
    bool altNext_ = false;  // an ESC was taken as Alt: the next key gets its Alt form
    std::deque<int> keys_;
};

}  // namespace tb
