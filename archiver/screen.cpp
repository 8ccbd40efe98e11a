// Drawing the archiver's picture, its message window and its progress line.
#include "archiver/screen.h"

#include <string>

#include "platform/signals.h"

namespace tb::archiver {

namespace {
// Draws the framed picture cell by cell, writes messages into its message window and shows the
// progress of a coding operation. ProgressDisplay::begin lays out a row of dots and puts the
// cursor back on the first, so that each showTick overwrites one with '0'. begin has to come
// first, since it decides whether ticks are shown; between ticks the display remembers where the
// last one left the cursor.
constexpr std::uint8_t kTopLeft = 0xC9, kTopRight = 0xBB, kBottomLeft = 0xC8, kBottomRight = 0xBC,
                       kHorizontal = 0xCD, kVertical = 0xBA;
}  // namespace

void Screen::drawBox(const Rect& box) {
    Console& c = console();
    for (int x = box.left; x <= box.right; ++x) {
        std::uint8_t edge = x == box.left ? kTopLeft : x == box.right ? kTopRight : kHorizontal;
        c.setCell(x, box.top, {edge, kWhiteOnBlue});
        edge = x == box.left ? kBottomLeft : x == box.right ? kBottomRight : kHorizontal;
        c.setCell(x, box.bottom, {edge, kWhiteOnBlue});
    }
    for (int y = box.top + 1; y < box.bottom; ++y) {
        c.setCell(box.left, y, {kVertical, kWhiteOnBlue});
        c.setCell(box.right, y, {kVertical, kWhiteOnBlue});
    }
}

void Screen::drawPicture() {
    Console& c = console();
    c.setWindow(Console::kScreen);
    c.setAttribute(kWhiteOnBlue);
    c.clearWindow();
    for (int y = 1; y <= Console::kRows; ++y)
        for (int x = 1; x <= Console::kColumns; ++x) c.setCell(x, y, {' ', kGreyOnBlue});
    // The boxes come after the fill, which would otherwise blank their frames.
    for (const Rect& box : kPictureBoxes) drawBox(box);
    out("\n");
}

void Screen::selectMessageWindow() {
    Console& c = console();
    if (!(c.window() == kMessageWindow)) c.setWindow(kMessageWindow);
    c.setAttribute(kWhiteOnBlue);
}

void Screen::window(std::string_view text) {
    selectMessageWindow();
    console().write(text);
}

void Screen::showStatus(std::string_view text, std::optional<std::string_view> name) {
    std::string line(text);
    if (name) {
        line += " : '";
        line += *name;
        line += "'";
    }
    line += "\n\r";
    window(line);
}

int progressDots(std::uint32_t size) {
    // Rounds up: 4096 bytes give one dot, 4097 give two, 0 none. The 64-bit sum keeps sizes near 4
    // GB from wrapping.
    std::uint32_t blocks = static_cast<std::uint32_t>((std::uint64_t{size} + 4095) / 4096);
    return blocks < kMaxDots ? static_cast<int>(blocks) : kMaxDots;
}

// The result is in tenths of a percent: each of three steps scales the ratio by ten, so 1 of 3
// becomes 1000 / 3 = 333, that is 33.3%.
std::uint32_t packedPercent(std::uint32_t part, std::uint32_t whole) {
    if (whole == 0) return 0;
    for (int i = 0; i < 3; ++i) {
        // Below this limit ten times part still fits 32 bits; from there on whole is divided
        // instead, at the cost of its last digit.
        if (part < 0x19999999u) {
            part *= 10;
        } else {
            whole /= 10;
        }
    }
    if (whole == 0) return UINT32_MAX;  // part is far above whole: the ratio does not fit
    // Adding half of whole rounds to the nearest value; the sum may exceed 32 bits.
    return static_cast<std::uint32_t>((std::uint64_t{part} + whole / 2) / whole);
}

void ProgressDisplay::begin(engine::CodecContext& ctx, std::uint32_t size, std::string_view label,
                            engine::Ticks ticks) {
    screen_.selectMessageWindow();
    hidden_ = ticks == engine::Ticks::Hidden;
    if (!hidden_) {
        std::string head = "\n\r  " + std::string(label) + "  :";
        screen_.window(head + std::string(static_cast<std::size_t>(progressDots(size)), '.'));
        // Rewriting the same label after the carriage return leaves the cursor on the first dot.
        screen_.window("\r  " + std::string(label) + "  :");
    }
    engine::startProgressCount(ctx, size, ticks);
    Console& c = screen_.console();
    c.setAttribute(kWhiteOnBlue | kBlink);
    c.write("Please wait..");
    c.setAttribute(kWhiteOnBlue);
}

void ProgressDisplay::showTick() {
    if (hidden_) return;
    Console& c = screen_.console();
    // The console keeps its cursor inside the window, where the hardware cursor of a stream
    // write would stand one column past it: a tick written at the last column leaves the
    // cursor "in column 75" until something else moves it.
    bool pastEdge = pastEdge_ && c.screenX() == edgeX_ && c.screenY() == edgeY_;
    // True only if nothing has moved the cursor since the last tick.
    if (pastEdge) {
        const Rect& w = c.window();
        int row = c.screenY() + 1;
        if (row > w.bottom) {
            c.scrollUp();
            row = w.bottom;
        }
        // row and the restart column count from the screen's edge, gotoXY from 1 at the window's
        // edge.
        c.gotoXY(kTickRestartColumn - w.left + 1, row - w.top + 1);
    }
    // Read before the write, which moves the cursor.
    int column = c.screenX();
    screen_.err("0");
    pastEdge_ = screen_.terminal().streamIsTerminal(2) && column == kTickLastColumn;
    edgeX_ = c.screenX();
    edgeY_ = c.screenY();
}

// Tests the same two conditions as Run::checkBreak, but only reports them instead of ending the
// run.
bool ProgressDisplay::interrupted() { return takeInterrupt() || terminationRequested(); }

}  // namespace tb::archiver
