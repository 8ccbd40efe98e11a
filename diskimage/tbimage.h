// tbimage's command line: which mode, drive, archive and copies it asks for, and the run of
// that mode on a terminal and a drive.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "diskimage/transfer.h"

namespace tb::diskimage {

enum class Mode { Capture, Restore };

struct Invocation {
    Mode mode = Mode::Capture;
    int drive = 0;            // 0 = A, 1 = B
    std::string archiveName;  // empty when not given
    int copies = 0;           // restore only
};

// Reads the arguments (without the program name):
//   capture: drive-letter archive-name   (the first argument is at most one character)
//   restore: archive-name drive-letter copies
// The drive letter and the archive name are taken without regard to case; a missing copies
// argument means 0 copies, and copies are read as a decimal number, leading blanks and a sign
// allowed, stopping at the first other character (values beyond 99,999 are taken as 99,999).
// None when there is no argument (error stays empty: the usage line says it) or when the drive
// letter is not A or B (error then says what is wrong, for the usage line of the program).
std::optional<Invocation> parseCommandLine(const std::vector<std::string>& args,
                                           std::string& error);

// Runs the mode on the terminal with the drive; the exit code of tbimage.
int runTbimage(Terminal& t, DisketteDrive& drive, const Invocation& invocation,
               const CommandRunner& runCommand);

}  // namespace tb::diskimage
