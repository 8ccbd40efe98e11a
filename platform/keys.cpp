// The key decoder: terminal byte sequences (xterm, VT220, the Linux console, rxvt, tmux and
// screen) and UTF-8 characters turned into DOS key codes.
#include "platform/keys.h"

#include "platform/ascii.h"
#include "platform/console.h"

namespace tb {

namespace {

constexpr int kCtrlLeft = 115, kCtrlRight = 116, kCtrlEnd = 117, kCtrlPageDown = 118,
              kCtrlHome = 119, kCtrlPageUp = 132, kCtrlUp = 141, kCtrlDown = 145, kShiftTab = 15;

// The PC's scan codes of Alt with a key, by the key's unshifted character: the letters by their
// place on the keyboard, the digits 120..129, and the keys around them.
constexpr std::string_view kAltLetters = "qwertyuiop....asdfghjkl.....zxcvbnm";  // from 16
constexpr std::string_view kAltDigits = "1234567890-=";                          // from 120
constexpr std::string_view kShifted = "!@#$%^&*()_+{}:\"~|<>?";
constexpr std::string_view kUnshifted = "1234567890-=[];'`\\,./";
constexpr std::string_view kAltPunctuation = "[];'`\\,./";
constexpr int kAltPunctuationScans[] = {26, 27, 39, 40, 41, 43, 51, 52, 53};

// Alt with the key that gives code c: kExtended + its scan code, or -1 when the PC has none
// (Alt with a control key, a blank or a character above 127).
int altForm(int c) {
    switch (c) {
        case kBackspace:
            return kExtended + 14;
        case kEnter:
            return kExtended + 28;
        case '\t':
            return kExtended + 165;
        default:
            break;
    }
    if (c <= ' ' || c > '~') return -1;
    char key = asciiLower(static_cast<char>(c));
    if (const std::size_t i = kShifted.find(key); i != std::string_view::npos) key = kUnshifted[i];
    if (key >= 'a' && key <= 'z') return kExtended + 16 + static_cast<int>(kAltLetters.find(key));
    if (const std::size_t i = kAltDigits.find(key); i != std::string_view::npos)
        return kExtended + 120 + static_cast<int>(i);
    if (const std::size_t i = kAltPunctuation.find(key); i != std::string_view::npos)
        return kExtended + kAltPunctuationScans[i];
    return -1;
}

// xterm modifier parameter: 1 + (shift 1, alt 2, ctrl 4).
enum class Modifier { None, Shift, Alt, Ctrl };

Modifier modifierOf(int param) {
    if (param < 2) return Modifier::None;
    int bits = param - 1;
    if (bits & 4) return Modifier::Ctrl;
    if (bits & 2) return Modifier::Alt;
    if (bits & 1) return Modifier::Shift;
    return Modifier::None;
}

// Scan code of an editing or cursor key with a modifier (DOS gives Ctrl its own codes).
int withModifier(int scanCode, Modifier m) {
    if (m != Modifier::Ctrl) return scanCode;
    switch (scanCode) {
        case scan::Up:
            return kCtrlUp;
        case scan::Down:
            return kCtrlDown;
        case scan::Left:
            return kCtrlLeft;
        case scan::Right:
            return kCtrlRight;
        case scan::Home:
            return kCtrlHome;
        case scan::End:
            return kCtrlEnd;
        case scan::PageUp:
            return kCtrlPageUp;
        case scan::PageDown:
            return kCtrlPageDown;
        default:
            return scanCode;
    }
}

// Function key n (1..12) with a modifier: F1..F10 59..68, Shift 84.., Ctrl 94.., Alt 104..;
// F11/F12 133/134, Shift 135/136, Ctrl 137/138, Alt 139/140.
int functionKey(int n, Modifier m) {
    const int shift = m == Modifier::Shift  ? 1
                      : m == Modifier::Ctrl ? 2
                      : m == Modifier::Alt  ? 3
                                            : 0;
    if (n <= 10) return (shift == 0 ? scan::F1 : 84 + (shift - 1) * 10) + n - 1;
    return scan::F11 + (n - 11) + shift * 2;
}

// Final byte of "ESC [ params final" or "ESC O final" -> scan code, 0 when unknown.
int csiLetter(char final, Modifier m) {
    switch (final) {
        case 'A':
            return withModifier(scan::Up, m);
        case 'B':
            return withModifier(scan::Down, m);
        case 'C':
            return withModifier(scan::Right, m);
        case 'D':
            return withModifier(scan::Left, m);
        case 'H':
            return withModifier(scan::Home, m);
        case 'F':
            return withModifier(scan::End, m);
        case 'P':
            return functionKey(1, m);
        case 'Q':
            return functionKey(2, m);
        case 'R':
            return functionKey(3, m);
        case 'S':
            return functionKey(4, m);
        case 'Z':
            return kShiftTab;
        default:
            return 0;
    }
}

// "ESC [ n ~" -> scan code, 0 when unknown.
int csiTilde(int n, Modifier m) {
    switch (n) {
        case 1:
        case 7:
            return withModifier(scan::Home, m);
        case 2:
            return scan::Insert;
        case 3:
            return scan::Delete;
        case 4:
        case 8:
            return withModifier(scan::End, m);
        case 5:
            return withModifier(scan::PageUp, m);
        case 6:
            return withModifier(scan::PageDown, m);
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return functionKey(n - 10, m);
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return functionKey(n - 11, m);
        case 23:
        case 24:
            return functionKey(n - 12, m);
        default:
            return 0;
    }
}

// Application keypad ("ESC O p" .. "ESC O y" and friends) -> the byte it stands for, or -1.
int keypadByte(char c) {
    if (c >= 'p' && c <= 'y') return '0' + (c - 'p');
    switch (c) {
        case 'M':
            return kEnter;
        case 'j':
            return '*';
        case 'k':
            return '+';
        case 'm':
            return '-';
        case 'n':
            return '.';
        case 'o':
            return '/';
        default:
            return -1;
    }
}

int utf8Length(std::uint8_t lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;  // not a lead byte
}

}  // namespace

void KeyDecoder::feed(std::uint8_t byte) {
    waitedMs_ = 0;
    buffer_.push_back(static_cast<char>(byte));
    decode(false);
}

void KeyDecoder::elapse(int ms) {
    if (buffer_.empty()) return;
    waitedMs_ += ms;
    if (waitedMs_ >= kEscTimeoutMs) decode(true);
}

void KeyDecoder::endOfInput() {
    if (!buffer_.empty()) decode(true);
    keys_.push_back(kEsc);
}

int KeyDecoder::take() {
    if (keys_.empty()) return -1;
    int k = keys_.front();
    keys_.pop_front();
    return k;
}

// Consumes complete keys from the front of buffer_, one step per key: an escape sequence, a
// plain byte or a UTF-8 character. With timedOut, an unfinished sequence is given up: a lone ESC
// becomes Esc and the bytes after it count as typed; an unfinished UTF-8 character is dropped.
void KeyDecoder::decode(bool timedOut) {
    while (!buffer_.empty()) {
        const auto b0 = static_cast<std::uint8_t>(buffer_[0]);
        Step step;
        if (b0 == kEsc) {
            step = decodeEscape(timedOut);
        } else if (b0 < 0x80) {
            push(b0 == 127 ? kBackspace : b0 == 0 ? kExtended + 3 : b0);
            buffer_.erase(0, 1);  // 127 is Backspace; Ctrl+@ is 0, 3 on the PC
            step = Step::Taken;
        } else {
            step = decodeUtf8(timedOut);
        }
        if (step == Step::NeedMore) return;
        // A sequence given up on a timeout leaves typed bytes behind; they are complete keys.
        if (step == Step::GaveUp) timedOut = false;
    }
}

// buffer_ starts with ESC.
KeyDecoder::Step KeyDecoder::decodeEscape(bool timedOut) {
    if (buffer_.size() == 1) {
        if (!timedOut) return Step::NeedMore;
        keys_.push_back(kEsc);
        buffer_.clear();
        return Step::Taken;
    }
    const char kind = buffer_[1];
    if (kind == kEsc) {
        // Esc and Esc: the first stands alone (a held Esc repeats faster than the timeout).
        keys_.push_back(kEsc);
        buffer_.erase(0, 1);
        return Step::Taken;
    }
    if (kind != '[' && kind != 'O') {
        // Esc followed by another key within the timeout: the two are Alt with that key.
        altNext_ = true;
        buffer_.erase(0, 1);
        return Step::Taken;
    }
    if (kind == '[' && buffer_.size() > 2 && buffer_[2] == '[') {
        // Linux console F1..F5: ESC [ [ A..E. Timed out after "ESC [ [", the second '[' is
        // taken as the final byte of an unknown sequence below.
        if (buffer_.size() < 4 && !timedOut) return Step::NeedMore;
        if (buffer_.size() >= 4) {
            const char f = buffer_[3];
            if (f >= 'A' && f <= 'E')
                keys_.push_back(kExtended + functionKey(f - 'A' + 1, Modifier::None));
            buffer_.erase(0, 4);
            return Step::Taken;
        }
    }
    // Find the final byte (0x40..0x7E) after the parameters.
    std::size_t i = 2;
    while (i < buffer_.size() && kind == '[' &&
           (static_cast<std::uint8_t>(buffer_[i]) < 0x40 ||
            static_cast<std::uint8_t>(buffer_[i]) > 0x7E)) {
        if (static_cast<std::uint8_t>(buffer_[i]) < 0x20 || i > 32) break;  // not a sequence
        ++i;
    }
    if (i >= buffer_.size()) return timedOut ? giveUpEscape() : Step::NeedMore;
    const auto final = static_cast<std::uint8_t>(buffer_[i]);
    if (final < 0x40 || final > 0x7E) {
        keys_.push_back(kEsc);
        buffer_.erase(0, 1);
        return Step::Taken;
    }
    const int key =
        sequenceKey(kind, std::string_view(buffer_).substr(2, i - 2), static_cast<char>(final));
    if (key >= 0) keys_.push_back(key);  // unknown sequences vanish
    buffer_.erase(0, i + 1);
    return Step::Taken;
}

// A sequence that never completed: Esc, and the rest as typed keys. "ESC [" or "ESC O" alone
// was Alt with [ or O.
KeyDecoder::Step KeyDecoder::giveUpEscape() {
    if (buffer_.size() == 2) {
        altNext_ = true;
    } else {
        keys_.push_back(kEsc);
    }
    buffer_.erase(0, 1);
    return Step::GaveUp;
}

void KeyDecoder::push(int key) {
    if (altNext_) {
        altNext_ = false;
        key = altForm(key);
        if (key < 0) return;  // no Alt form: the PC gives no key either
    }
    keys_.push_back(key);
}

// The key of "ESC [ params final" or "ESC O final", or -1 when unknown. The parameters are
// "n" or "n;m"; the second is the modifier.
int KeyDecoder::sequenceKey(char kind, std::string_view params, char final) {
    int values[2] = {0, 0};
    int count = 0;
    for (const char c : params) {
        if (count >= 2) break;
        if (c >= '0' && c <= '9') {
            if (values[count] < 1000) values[count] = values[count] * 10 + (c - '0');
        } else if (c == ';') {
            ++count;
        }
    }
    int scanCode = 0;
    if (kind == 'O') {
        const int kb = keypadByte(final);
        if (kb >= 0) return kb;
        scanCode = csiLetter(final, Modifier::None);
    } else if (final == '~') {
        scanCode = csiTilde(values[0], modifierOf(values[1]));
    } else {
        scanCode = csiLetter(final, modifierOf(values[1]));
    }
    return scanCode ? kExtended + scanCode : -1;
}

// buffer_ starts with a byte of 0x80 or above: a character that has a code page 437 byte at or
// above 0x80 is that key.
KeyDecoder::Step KeyDecoder::decodeUtf8(bool timedOut) {
    const int len = utf8Length(static_cast<std::uint8_t>(buffer_[0]));
    if (len == 0) {
        buffer_.erase(0, 1);  // a stray continuation or invalid byte
        altNext_ = false;
        return Step::Taken;
    }
    std::size_t have = 1;
    while (have < buffer_.size() && have < static_cast<std::size_t>(len) &&
           (static_cast<std::uint8_t>(buffer_[have]) & 0xC0) == 0x80) {
        ++have;
    }
    if (have < static_cast<std::size_t>(len)) {
        if (have == buffer_.size() && !timedOut) return Step::NeedMore;  // wait for the rest
        buffer_.erase(0, have);                                          // broken: drop it
        altNext_ = false;
        return Step::Taken;
    }
    char32_t u = static_cast<std::uint8_t>(buffer_[0]) & (0x7F >> len);
    for (std::size_t k = 1; k < have; ++k)
        u = (u << 6) | (static_cast<std::uint8_t>(buffer_[k]) & 0x3F);
    buffer_.erase(0, have);
    const int c = unicodeToCp437(u);
    if (c >= 0x80) {
        push(c);
    } else {
        altNext_ = false;
    }
    return Step::Taken;
}

}  // namespace tb
