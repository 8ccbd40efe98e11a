// The frame both browsers' main functions share: signals as flags from the first moment, the
// user's notes parked for the run, the terminal opened, the flow run, and on every way out
// (Esc, no match, SIGTERM, SIGHUP) the terminal restored and the notes given back.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace tb {
class Terminal;
}

namespace tb::browse {

// Runs the flow, told the name the user's notes are parked under ("" when none), and returns
// its exit code; 1 when the notes cannot be parked or there is no
// terminal (each said on standard error), 128 + signal when a signal ended the run. Notes
// that cannot get their name back (a "logofile" in the way) are named on standard error.
int browserMain(std::string_view program,
                const std::function<int(Terminal&, const std::string& parkedNotes)>& flow);

}  // namespace tb::browse
