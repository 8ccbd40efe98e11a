// The archiver's main flow: start-up, the command line and the environment, the choice of the
// archive or archives, the dispatch of the command letter, and the end-of-run report.
#pragma once

#include <string>
#include <vector>

#include "platform/terminal.h"

namespace tb::archiver {

// Runs tbcrush with the arguments (without the program name) on the given terminal, reading TMP
// and MOXEN from the environment. Returns the exit code: 0 normal end, 1 a CRC error or a name
// that selected nothing, 2 a fatal error, 3 a fatal error during the copy back.
int runArchiver(Terminal& terminal, const std::vector<std::string>& args);

}  // namespace tb::archiver
