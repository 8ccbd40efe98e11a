// Screen panels and prompts shared by TARNBOX, tbimage, the browsers and the editor:
// shadowed double-framed panels that open downwards, centred panel lines, the title bar, the
// tiled banner, single-line input, the beep and the pause.
#pragma once

#include <string>
#include <string_view>

#include "platform/console.h"

namespace tb {

class Terminal;

// Darkens (attribute 8) the cells one column right of and one row below the rectangle:
// screen cells (left+1, top+1)..(right+2, bottom+1), characters kept. A shadow rectangle that
// reaches beyond the screen, or holds more than the buffer's 1000 cells, is not drawn.
// When the 2000-byte shadow buffer cannot be had: "Not enough memory to allocate buffer\n" on
// standard output (Terminal::writeStream) and ProgramEnd{1} thrown; the objects up the stack
// then restore what they own.
void drawShadow(Terminal& t, int left, int top, int right, int bottom);

// Shadow, then the frame (0xC9 0xBB 0xC8 0xBC, 0xCD across, 0xBA down) in (colour + 8, or 7
// for colour 0) on colour, opening downwards one row at a time: each row is presented, with a
// wait of 8 ms (scaled by TARNBOX_TIME_SCALE). Ends with the interior as the text window,
// yellow on the panel colour, cleared, cursor at its (1, 1). A panel that reaches beyond the
// screen, or is less than 2 columns wide or 3 rows high, gets its shadow only and changes
// neither the window nor the colours.
void drawPanel(Terminal& t, int left, int top, int right, int bottom, int colour);

// Clears row `row` of the current window (from column 1 to its right edge, in the current
// attribute) and writes text centred for a width of 26: from column 13 - len/2, or from column 1
// when that is below 1. Text beyond the window's right edge goes on in the next row. A row
// outside the window is ignored as a position, as the console ignores it.
void panelLine(Terminal& t, std::string_view text, int row);

// Makes the whole screen the window and fills row 1 with the colours (foreground 0..15,
// background 0..7), the text starting at column 40 - len/2.
void titleBar(Terminal& t, std::string_view text, int background, int foreground);

// In the colours, writes "  text  " 100 * (80/len - 1) times through the current window (which
// scrolls), then inserts a blank row 1, so the tiling starts on row 2. An empty text, or one
// longer than 80, writes nothing but the blank row.
void tileBanner(Terminal& t, std::string_view text, int background, int foreground);

struct LineInput {
    std::string text;  // the stored characters (code page 437 bytes)
    int typed = 0;     // how many were stored
};
// Reads keys until Enter (not stored, not echoed). Backspace (8) and Left remove the last stored
// character, if any, writing backspace, blank, backspace; other extended keys are ignored;
// every other key (Esc too) is stored and echoed at the cursor while fewer than `limit` are
// stored, and ignored after that. typed = the number stored. A limit <= 0 stores nothing.
// With EscKey::EndsLine the Esc key ends the line at once, as Enter does, and is kept (not
// echoed) as the last stored character, also beyond the limit, so the caller can tell it.
enum class EscKey { Stored, EndsLine };
LineInput readLine(Terminal& t, int limit, EscKey esc = EscKey::Stored);

// Removes every character of code 9..13 or 32, in place.
void squeezeBlanks(std::string& text);

// The cursor shape shown from the next presentation on.
void setCursor(Terminal& t, CursorShape shape);
// Terminal::beep: a tone (or the bell) unless TARNBOX_SOUND=off, then a wait of ms (scaled).
void beep(Terminal& t, int frequency, int ms);
// Waits n seconds by the time-of-day clock (n changes of its seconds, then until the
// hundredths reach their start value, capped at 90), presenting first. TARNBOX_TIME_SCALE
// makes the clock run slower or faster (0: no wait). n <= 0 returns at once.
void pauseSeconds(Terminal& t, int n);
// Whole screen as the window, the start-up attribute; the screen keeps its content.
void resetConsole(Terminal& t);

}  // namespace tb
