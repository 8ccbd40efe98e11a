// The frame both browsers' main functions share: the program frame (platform/program_frame.h)
// with the user's notes parked for the run; on every way out (Esc, no match, SIGTERM, SIGHUP and
// the other signals of the table) the terminal restored and the notes given back.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/program_frame.h"

namespace tb::browse {

// Runs the flow inside the program frame, told the name the user's notes are parked under (""
// when none), and returns its exit code; the frame's usage exit code when checkArguments
// refuses the arguments; 1 when the notes cannot be parked or there is no terminal (each said
// on standard error), 128 + signal when a signal ended the run. Notes that cannot get their
// name back (a "logofile" in the way) are named on standard error.
int browserMain(const ProgramFrame& frame, int argc, char** argv,
                const std::function<std::optional<std::string>(const std::vector<std::string>&)>&
                    checkArguments,
                const std::function<int(Terminal&, const std::string& parkedNotes)>& flow);

}  // namespace tb::browse
