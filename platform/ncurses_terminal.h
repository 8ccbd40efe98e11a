// The real terminal: the console model shown through ncursesw on /dev/tty (library
// tb_terminal, the only one that links ncurses). The programs open it through their frame
// (platform/program_frame.h).
#pragma once

#include <memory>
#include <string>

#include "platform/terminal.h"

namespace tb {

enum class KeysNeeded { Yes, No };

// Opens the real terminal on /dev/tty. Returns nullptr and sets `error` when there is none
// or it is smaller than 80 x 25 (error then holds the message to print; the programs print it
// and end with exit code 1). With KeysNeeded::No a headless terminal is returned instead in
// both cases (tbcrush in scripts, or in a small window), its standard streams going to their
// fds unchanged.
//
// The real terminal: ncursesw on /dev/tty (not standard output), raw keys for KeysNeeded::Yes
// (Ctrl+C is the byte 3), cbreak keys for KeysNeeded::No (Ctrl+C stays SIGINT). It installs
// the signal table (platform/signals.h: a SIGPIPE of its own writes is a write error that
// writeStream reports) and restores the terminal on every way out: shutdown() or its
// destructor, which also runs when a signal ends the program (ProgramEnd). It draws on the
// terminal's alternate screen where there is one, and clears that before leaving it, so the
// normal screen comes back as it was; then the rows of the screen down to the cursor row are
// printed there as plain text, at its cursor, so what a program wrote stays visible in the
// terminal afterwards, as it did on the PC (not when kRunByCallerVariable is set). While the
// terminal is smaller than 80 x 25, every present shows one line that asks for a larger window
// instead and waits until the size is back (keys stay unread meanwhile; a terminating signal
// ends the wait), then draws the whole screen. At the end of input it reads Esc; after 1000 of
// those it throws ProgramEnd{1}.
// Only one real terminal is open at a time; a second openTerminal fails with a message.
std::unique_ptr<Terminal> openTerminal(KeysNeeded keys, std::string& error);

}  // namespace tb
