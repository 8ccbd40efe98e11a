// What both modes of tbimage share on the screen and around it: the title screen, text at a
// position, the progress ruler and bar, the keyboard check during a transfer, and the names
// and command line derived from the archive name.
#pragma once

#include <string>
#include <string_view>

namespace tb {
class Terminal;
}

namespace tb::diskimage {

// Colours of the transfer screens.
constexpr int kBrown = 6, kYellow = 14, kWhite = 15, kGreen = 2, kLightGreen = 10;

// The title screen: a blue panel over the whole screen filled with a banner line, a red panel
// (12, 5, 38, 12) with two title lines, a green panel (20, 9, 75, 16) with five lines of art.
void showTitleScreen(Terminal& t);

// Cursor to (column, row) of the current window, then the bytes written through the console
// (7, 8, 10 and 13 act as the console makes them act).
void showAt(Terminal& t, int column, int row, std::string_view text);
// Sets the current attribute from a foreground and a background colour.
void useColours(Terminal& t, int foreground, int background);

// printf into a string (the formats of the screens are fixed texts of this program).
std::string printfText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The ruler at column 30 of screen row 11 in white on green: "\xC4\xC5" 18 times, then "\xB4".
void drawRuler(Terminal& t);
// The bar over it: `cells` full blocks (0xDB) in light green from column 30 of row 11, cut at
// the screen's right edge. Cells drawn earlier stay.
void drawBar(Terminal& t, int cells);
// Bar lengths after track `track` (from 0) of a pass over tracks 0..lastTrack (lastTrack > 0),
// in 32-bit arithmetic: the capture's floor(t * 38 / lastTrack) and the restore's
// floor(2t * 38 / (lastTrack + t)).
int captureBarCells(int track, int lastTrack);
int restoreBarCells(int track, int lastTrack);

// The end of a run that failed after showing its message: the message stays for the 2-second
// pause (the caller, TARNBOX or tbclone, draws its own screen at once when tbimage has ended),
// then the normal cursor. Returns exitCode.
int endAfterPause(Terminal& t, int exitCode);

enum class KeyCheck { Go, Abort };
// Reads every waiting key. Esc (27) or Ctrl+C (3), or a termination signal, writes
// "\r\n  Aborting\r\n" at the cursor and answers Abort; other keys are discarded.
KeyCheck checkKeyboard(Terminal& t);

bool beginsWithLetter(std::string_view text);
// The archive name up to its first ".", then ".img", in lower case: "MyDisk.lis" -> "mydisk.img".
std::string imageNameFor(std::string_view archiveName);
// "tbcrush a " + archive + " " + image, both in lower case; a name that begins with '-' is
// given as "./" + name, so that the archiver cannot take it for a switch.
std::string archiverCommand(std::string_view archiveName, std::string_view imageName);

}  // namespace tb::diskimage
