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
// screen cells (left+1, top+1)..(right+2, bottom+1). A rectangle beyond the screen gets none.
// When the shadow buffer cannot be had: "Not enough memory to allocate buffer\n" on standard
// output and exit code 1.
void drawShadow(Terminal& t, int left, int top, int right, int bottom);

// Shadow, then the frame in (colour + 8, or 7 for colour 0) on colour, opening downwards one
// row at a time (presented once per row); ends with the interior as the text window, yellow
// on the panel colour, cleared.
void drawPanel(Terminal& t, int left, int top, int right, int bottom, int colour);

// Clears row `row` of the current window and writes text centred for a width of 26
// (column 13 - len/2, or 1 when that is below 1).
void panelLine(Terminal& t, std::string_view text, int row);

// Row 1 of the screen in the colours, text starting at column 40 - len/2.
void titleBar(Terminal& t, std::string_view text, int background, int foreground);

// Fills the screen with "  text  " repeated 100 * (80/len - 1) times, then a blank row 1.
void tileBanner(Terminal& t, std::string_view text, int background, int foreground);

struct LineInput {
    std::string text;   // the stored characters (code page 437 bytes)
    int typed = 0;      // how many were stored
};
// Reads a line at the cursor without echo of Enter; Backspace and Left remove the last
// character (backspace, blank, backspace on screen); other extended keys are ignored; at most
// `limit` characters are stored and echoed.
LineInput readLine(Terminal& t, int limit);

// Removes every character of code 9..13 or 32, in place.
void squeezeBlanks(std::string& text);

void setCursor(Terminal& t, CursorShape shape);
void beep(Terminal& t, int frequency, int ms);
// Waits n seconds by the time-of-day clock (n changes of its seconds, then until the
// hundredths reach their start value, capped at 90); scaled by TARNBOX_TIME_SCALE.
void pauseSeconds(Terminal& t, int n);
// Whole screen as the window, the start-up attribute; the screen keeps its content.
void resetConsole(Terminal& t);

}  // namespace tb
