// The title screen, progress ruler and bar, keyboard check and names that both modes of
// tbimage share.
#include "diskimage/screen.h"

#include <array>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "panels/panels.h"
#include "platform/ascii.h"
#include "platform/keys.h"
#include "platform/signals.h"
#include "platform/suite_names.h"
#include "platform/terminal.h"

namespace tb::diskimage {

namespace {

// Draws the shared screens and supplies small text and keyboard helpers, keeping no state of its
// own beyond what the terminal holds. A transfer draws the ruler once, then lengthens the bar over
// it from the same column and row after each track, with the length taken from one of the two bar
// functions. Between tracks the keyboard check tells the caller whether to stop, and a failed run
// leaves its message standing through the closing pause.
constexpr int kBarColumn = 30, kBarRow = 11;

// 80 characters, repeated on every row of the blue background panel.
constexpr std::string_view kBanner =
    "   TARNBOX   \xFA     TARNBOX   \xFA     TARNBOX   \xFA     TARNBOX   \xFA     TARNBOX   \xFA "
    " ";
// Each escape is one byte and one screen cell, so this length is the width of a full row. An edit
// that shifts the banner fails to compile.
static_assert(kBanner.size() == 80);

// Five lines of 51 characters: a diskette, the tracks flowing both ways, the Storage.
constexpr std::array<std::string_view, 5> kArt{{
    " \xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF                             "
    "\xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF ",
    " \xB3 \xDB\xDB\xDB\xDB\xDB\xDB \xB3 track by track, side by side\xB3  .LIS  \xB3 ",
    " \xB3  \xDA\xC4\xC4\xBF  \xB3 "
    "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\x10 \xB3 STORAGE\xB3 ",
    " \xB3  \xC0\xC4\xC4\xD9  \xB3 "
    "\x11\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
    "\xC4\xC4\xC4\xC4 \xB3  .IMG  \xB3 ",
    " \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9                             "
    "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9 ",
}};
// Guards the alignment of the art. A hex escape takes in every hex digit that follows, so a letter
// from A to F placed right after one would change the byte; splitting the literal there avoids
// that.
static_assert(kArt[0].size() == 51 && kArt[1].size() == 51 && kArt[2].size() == 51 &&
              kArt[3].size() == 51 && kArt[4].size() == 51);

}  // namespace

void showTitleScreen(Terminal& t) {
    drawPanel(t, 1, 1, 80, 25, 1);
    useColours(t, 9, 1);
    for (int row = 1; row <= 24; ++row) panelLine(t, kBanner, row);
    // The panels are drawn from back to front, since each one covers part of what lies beneath it.
    // panelLine then writes into the panel drawn last.
    drawPanel(t, 12, 5, 38, 12, 4);
    useColours(t, kYellow, 4);
    panelLine(t, "T A R N B O X", 1);
    panelLine(t, "Disk Image Transfer", 3);
    drawPanel(t, 20, 9, 75, 16, kGreen);
    useColours(t, kWhite, kGreen);
    for (int i = 0; i < 5; ++i) panelLine(t, kArt[static_cast<std::size_t>(i)], i + 1);
}

void showAt(Terminal& t, int column, int row, std::string_view text) {
    t.console().gotoXY(column, row);
    t.console().write(text);
}

void useColours(Terminal& t, int foreground, int background) {
    t.console().setForeground(foreground);
    t.console().setBackground(background);
}

std::string printfText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring call uses up args, so the second call needs a copy taken beforehand.
    va_copy(again, args);
    int length = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    std::string text;
    // An empty result or a formatting error (negative length) gives an empty string. Otherwise the
    // buffer has one byte more for the terminating zero, which is not copied into the text.
    if (length > 0) {
        std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, again);
        text.assign(buffer.data(), static_cast<std::size_t>(length));
    }
    va_end(again);
    return text;
}

void drawRuler(Terminal& t) {
    std::string ruler;
    for (int i = 0; i < 18; ++i) ruler += "\xC4\xC5";
    ruler += '\xB4';
    useColours(t, kWhite, kGreen);
    showAt(t, kBarColumn, kBarRow, ruler);
}

void drawBar(Terminal& t, int cells) {
    Console& c = t.console();
    const std::uint8_t attr = makeAttribute(kLightGreen, kGreen);
    // Draws the whole bar again from its start, so the length passed must not shrink between
    // calls. A length of 0 draws nothing.
    for (int i = 0; i < cells && kBarColumn + i <= Console::kColumns; ++i)
        c.setCell(kBarColumn + i, kBarRow, Cell{0xDB, attr});
}

int captureBarCells(int track, int lastTrack) {
    // Keeps a disk with a single track from dividing by zero. With lastTrack 79, track 39 gives
    // 1482 / 79, so 18 cells, and track 79 gives the full 38.
    if (lastTrack <= 0) return 0;
    return static_cast<int>(static_cast<std::uint32_t>(track) * 38u /
                            static_cast<std::uint32_t>(lastTrack));
}

int restoreBarCells(int track, int lastTrack) {
    // The divisor is 0 only for track 0 of a single track. With lastTrack 79, track 39 gives 2964
    // / 118, so 25 cells: the bar runs ahead of an even pace, yet ends at the same 38 on the last
    // track.
    if (lastTrack + track <= 0) return 0;
    return static_cast<int>(2u * static_cast<std::uint32_t>(track) * 38u /
                            static_cast<std::uint32_t>(lastTrack + track));
}

int endAfterPause(Terminal& t, int exitCode) {
    pauseSeconds(t, 2);
    setCursor(t, CursorShape::Normal);
    return exitCode;
}

KeyCheck checkKeyboard(Terminal& t) {
    // A pending termination signal decides the answer at once, and no key is read.
    bool abort = terminationRequested();
    while (!abort && t.keyWaiting()) {
        int key = t.readKey();
        if (key == 0) {  // an extended key: its scan code is no command here
            // The second code must be consumed with the first, or a scan code of 3 would pass for
            // Ctrl+C. The test keeps a lone 0 from blocking the transfer in readKey.
            if (t.keyWaiting()) t.readKey();
            continue;
        }
        // The loop ends at the first abort key, so anything typed after it stays waiting.
        abort = key == kEsc || key == 3;
    }
    if (!abort) return KeyCheck::Go;
    t.console().write("\r\n  Aborting\r\n");
    t.present();
    return KeyCheck::Abort;
}

bool beginsWithLetter(std::string_view text) {
    // Compares plain ASCII ranges, so the locale has no say and accented letters are refused, as
    // is an empty name.
    return !text.empty() &&
           ((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z'));
}

std::string imageNameFor(std::string_view archiveName) { return suite::imageNameFor(archiveName); }

std::string archiverCommand(std::string_view archiveName, std::string_view imageName) {
    // Lower case comes first, so the archive name is changed to match the case of the image name,
    // which is already in lower case.
    auto word = [](std::string_view name) { return suite::archiverWord(asciiLower(name)); };
    return "tbcrush a " + word(archiveName) + " " + word(imageName);
}

}  // namespace tb::diskimage
