// Screen panels and prompts: shadows, framed panels that open downwards, panel lines, the
// title bar, the tiled banner, line input, beep, pause and console reset.
#include "panels/panels.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/signals.h"
#include "platform/terminal.h"

namespace tb {

namespace {

constexpr int kShadowCells = 1000;            // the 2000-byte shadow buffer
constexpr std::uint8_t kShadowAttribute = 8;  // dark grey on black
constexpr int kPanelRowMs = 8;                // the opening of a panel, one row at a time
constexpr int kCentringWidth = 26;
constexpr int kPauseTickMs = 10;

constexpr std::uint8_t kTopLeft = 0xC9, kTopRight = 0xBB, kBottomLeft = 0xC8, kBottomRight = 0xBC,
                       kHorizontal = 0xCD, kVertical = 0xBA;

void putAt(Console& c, int x, int y, std::uint8_t ch) {
    c.gotoXY(x, y);
    c.putChar(ch);
}

}  // namespace

void drawShadow(Terminal& t, int left, int top, int right, int bottom) {
    std::vector<Cell> buffer;
    try {
        buffer.reserve(kShadowCells);
    } catch (const std::bad_alloc&) {
        static const char kMessage[] = "Not enough memory to allocate buffer\n";
        t.writeStream(1, kMessage);
        throw ProgramEnd{1};
    }
    const Rect r{left + 1, top + 1, right + 2, bottom + 1};
    if (r.left > r.right || r.top > r.bottom || r.cells() > kShadowCells) return;
    Console& c = t.console();
    if (!c.readRect(r, buffer)) return;  // beyond the screen: no shadow
    for (Cell& cell : buffer) cell.attr = kShadowAttribute;
    c.writeRect(r, buffer);
}

void drawPanel(Terminal& t, int left, int top, int right, int bottom, int colour) {
    Console& c = t.console();
    const int w = right - left, h = bottom - top;
    drawShadow(t, left, top, right, bottom);
    const Rect panel{left, top, right, bottom};
    if (w < 1 || h < 2 || left < 1 || top < 1 || right > Console::kColumns ||
        bottom > Console::kRows)
        return;
    c.setWindow(panel);
    c.clearWindow();
    c.setBackground(colour);
    c.setForeground(colour == 0 ? 7 : colour + 8);
    c.clearWindow();
    putAt(c, 1, 1, kTopLeft);
    putAt(c, w + 1, 2, kBottomRight);
    putAt(c, w + 1, 1, kTopRight);
    putAt(c, 1, 2, kBottomLeft);
    for (int x = 2; x <= w; ++x) {
        putAt(c, x, 1, kHorizontal);
        putAt(c, x, 2, kHorizontal);
    }
    t.delay(kPanelRowMs);
    for (int i = 0; i < h - 1; ++i) {
        c.gotoXY(1, 2);
        c.insertLine();
        putAt(c, 1, 2, kVertical);
        putAt(c, w + 1, 2, kVertical);
        t.delay(kPanelRowMs);
    }
    c.setWindow(Rect{left + 1, top + 1, right - 1, bottom - 1});
    c.setForeground(14);
    c.clearWindow();
}

void panelLine(Terminal& t, std::string_view text, int row) {
    Console& c = t.console();
    c.gotoXY(1, row);
    c.clearToEndOfRow();
    c.gotoXY(kCentringWidth / 2 - static_cast<int>(text.size() / 2), row);
    c.write(text);
}

void titleBar(Terminal& t, std::string_view text, int background, int foreground) {
    Console& c = t.console();
    c.setWindow(Console::kScreen);
    c.gotoXY(1, 1);
    c.setBackground(background);
    c.setForeground(foreground);
    c.clearToEndOfRow();
    c.gotoXY(40 - static_cast<int>(text.size() / 2), 1);
    c.write(text);
}

void tileBanner(Terminal& t, std::string_view text, int background, int foreground) {
    Console& c = t.console();
    c.setBackground(background);
    c.setForeground(foreground);
    if (!text.empty()) {
        const int n = Console::kColumns / static_cast<int>(text.size());
        for (int i = 0; i < 100 * (n - 1); ++i) {
            c.write("  ");
            c.write(text);
            c.write("  ");
        }
    }
    c.gotoXY(1, 1);
    c.insertLine();
}

LineInput readLine(Terminal& t, int limit, EscKey esc) {
    LineInput line;
    Console& c = t.console();
    for (;;) {
        const int key = t.readKey();
        if (key == kEnter) break;
        if (key == kEsc && esc == EscKey::EndsLine) {
            line.text.push_back(static_cast<char>(kEsc));
            break;
        }
        if (key == 0) {
            if (t.readKey() != scan::Left) continue;  // other extended keys are ignored
        } else if (key != kBackspace) {
            if (static_cast<int>(line.text.size()) < limit) {
                line.text.push_back(static_cast<char>(key));
                c.putChar(static_cast<std::uint8_t>(key));
            }
            continue;
        }
        if (!line.text.empty()) {
            line.text.pop_back();
            c.write("\b \b");
        }
    }
    line.typed = static_cast<int>(line.text.size());
    return line;
}

void squeezeBlanks(std::string& text) {
    std::erase_if(text, [](char ch) {
        const auto u = static_cast<unsigned char>(ch);
        return u == 32 || (u >= 9 && u <= 13);
    });
}

void setCursor(Terminal& t, CursorShape shape) { t.console().setCursorShape(shape); }

void beep(Terminal& t, int frequency, int ms) { t.beep(frequency, ms); }

void pauseSeconds(Terminal& t, int n) {
    t.delay(0);
    if (n <= 0 || timeScale() <= 0) return;
    if (timeScale() == 1.0) {
        waitClockSeconds(n, timeOfDay, [&] { t.delay(kPauseTickMs); });
        return;
    }
    // A clock that runs at the scaled speed: it starts at the time of day and moves on
    // 10 ms with every (scaled) tick.
    const TimeOfDay start = timeOfDay();
    long hundredths =
        ((start.hours * 60L + start.minutes) * 60L + start.seconds) * 100L + start.hundredths;
    auto now = [&] {
        const long s = hundredths / 100;
        return TimeOfDay{static_cast<int>(s / 3600 % 24), static_cast<int>(s / 60 % 60),
                         static_cast<int>(s % 60), static_cast<int>(hundredths % 100)};
    };
    waitClockSeconds(n, now, [&] {
        t.delay(kPauseTickMs);
        hundredths += kPauseTickMs / 10;
    });
}

void resetConsole(Terminal& t) {
    Console& c = t.console();
    c.setWindow(Console::kScreen);
    c.setAttribute(t.startAttribute());
}

}  // namespace tb
