// A key press read straight from the controlling terminal while a program has handed the
// terminal over (Terminal::suspend), so that what a child printed stays on the screen until the
// user has read it.
#pragma once

#include <string_view>

namespace tb {

// Writes prompt to /dev/tty, then waits for one key press there with the terminal in raw mode
// (the bytes of an escape sequence that follow at once are taken with it), and puts the
// terminal's mode back. Ctrl+C while waiting counts as a key. Returns 0, or the errno when
// /dev/tty cannot be used (nothing is waited for then). Throws ProgramEnd (platform/signals.h)
// when SIGTERM or SIGHUP arrives while waiting, the terminal's mode restored first.
int waitForKeyOnTerminal(std::string_view prompt);

}  // namespace tb
