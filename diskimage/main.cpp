// tbimage: reads a whole diskette into a disk image and hands it to the archiver, or writes a
// disk image onto one or more diskettes.
#include <cstdio>
#include <string>
#include <vector>

#include "diskimage/tbimage.h"
#include "panels/panels.h"
#include "platform/diskette.h"
#include "platform/program_info.h"
#include "platform/shell.h"
#include "platform/signals.h"
#include "platform/terminal.h"

namespace {

constexpr const char* kUsage =
    R"(Usage: tbimage a|b ARCHIVE          read drive A or B into ARCHIVE
       tbimage ARCHIVE a|b COPIES   write ARCHIVE's image onto diskettes
       tbimage --help | --version

Reading waits for Enter with a diskette in the drive, finds its tracks and
sectors, reads every track side into NAME.img (NAME is ARCHIVE up to its
first dot), runs "tbcrush a ARCHIVE NAME.img" and deletes the image.
Writing needs NAME.img (tbclone extracts it with "tbcrush x ARCHIVE"); its
size gives the format. Each copy asks for a diskette large enough for it;
the image is deleted at the end.
Keys: Enter confirms a diskette, other keys stop; Esc or Ctrl+C stops a
transfer.

Environment:
  TARNBOX_DRIVE_A     drive A (default /dev/fd0)
  TARNBOX_DRIVE_B     drive B (default /dev/fd1); a regular file at either
                      path is a virtual diskette of the format its size gives
  TARNBOX_TIME_SCALE  factor for every pause and tone (0: no waiting)
  TARNBOX_SOUND=off   no tones

Exit codes:
  3    finished (every copy done or given up)
  1    refused or stopped by the user; a drive, file or geometry that cannot
       be used; no terminal
  2    the image file could not be written (reading) or read (writing)
  254  too many failed track sides, or a bad-sector or bad-track flag; the
       image is deleted
)";

}  // namespace

int main(int argc, char** argv) {
    using namespace tb;
    if (std::optional<int> answered = answerInfoRequest(argc, argv, "tbimage", kUsage))
        return *answered;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    std::optional<diskimage::Invocation> invocation = diskimage::parseCommandLine(args, error);
    if (!invocation) {
        if (!error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
        return diskimage::kExitFailed;
    }
    const std::string problem = driveAccessProblem(drivePath(invocation->drive));
    installSignalFlags();
    std::unique_ptr<Terminal> terminal = openTerminal(KeysNeeded::Yes, error);
    if (!problem.empty()) {
        const std::string message = std::string("tbimage: drive ") +
                                    (invocation->drive == 1 ? 'B' : 'A') +
                                    " cannot be used: " + problem + "\n";
        if (!terminal) {
            std::fputs(message.c_str(), stderr);
            return diskimage::kExitFailed;
        }
        // Shown on the screen for the pause, so that it can be read before the caller (TARNBOX,
        // tbclone) draws its own screen again; it stays in the terminal afterwards.
        try {
            terminal->writeStream(2, message);
            pauseSeconds(*terminal, 2);
        } catch (const ProgramEnd&) {
        }
        terminal->shutdown();
        return diskimage::kExitFailed;
    }
    if (!terminal) {
        std::fprintf(stderr, "tbimage: %s\n", error.c_str());
        return diskimage::kExitFailed;
    }
    try {
        std::unique_ptr<DisketteDrive> drive = openDrive(invocation->drive);
        const int code = diskimage::runTbimage(*terminal, *drive, *invocation, runCommandLine);
        terminal->shutdown();
        return code;
    } catch (const ProgramEnd& end) {
        return end.code;
    }
}
