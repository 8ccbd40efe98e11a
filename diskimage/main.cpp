// tbimage: reads a whole diskette into a disk image and hands it to the archiver, or writes a
// disk image onto one or more diskettes.
#include <cstdio>
#include <string>
#include <vector>

#include "diskimage/tbimage.h"
#include "panels/panels.h"
#include "platform/diskette.h"
#include "platform/program_frame.h"
#include "platform/shell.h"

namespace {

// Wires the program's parts to runProgram as four callbacks that share two local variables. The
// argument check fills invocation, the step before the terminal turns its drive into problem, and
// one of the two remaining steps either reports that text or carries out the mode. The steps
// therefore depend on order: the drive is known only after a successful parse.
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
  TARNBOX_VERIFY=off  writes without reading each track side back
  TARNBOX_TIME_SCALE  factor for every pause and tone (0: no waiting)
  TARNBOX_SOUND=off   no tones

Exit codes:
  3    finished (every copy done or given up)
  1    refused or stopped by the user; a drive, file or geometry that cannot
       be used; no terminal; a wrong command line (no arguments, a drive
       other than A or B, no archive name, an unknown option)
  2    the image file could not be written (reading) or read (writing)
  254  too many failed track sides, or a bad-sector or bad-track flag; the
       image is deleted
  128+N  ended by signal N (SIGTERM, SIGHUP ...), the terminal restored
)";

}  // namespace

int main(int argc, char** argv) {
    using namespace tb;
    // The callbacks capture these locals by reference. That holds because runProgram is called
    // from main's own return statement, so they outlive every callback.
    diskimage::Invocation invocation;
    std::string problem;  // why the drive cannot be used, found before the terminal opens
    ProgramSteps steps;
    steps.checkArguments = [&](const std::vector<std::string>& args) {
        std::string error;
        std::optional<diskimage::Invocation> parsed = diskimage::parseCommandLine(args, error);
        // With no arguments the error is empty, but the optional still holds a string. An empty
        // string is thus still a refusal, while the empty optional at the end means the arguments
        // are accepted.
        if (!parsed) return std::optional<std::string>(error);
        // The parser lets "tbimage a" through with no archive name, so it is refused here. Restore
        // needs no such test: its name is an argument of at least two characters.
        if (parsed->mode == diskimage::Mode::Capture && parsed->archiveName.empty())
            return std::optional<std::string>("no archive name given");
        invocation = *parsed;
        return std::optional<std::string>();
    };
    steps.beforeTerminal = [&] {
        // A drive problem does not stop the program here. It is only stored, and the empty
        // optional returned below leaves the report to withoutTerminal or body.
        problem = driveAccessProblem(drivePath(invocation.drive));
        if (!problem.empty())
            problem = std::string("tbimage: drive ") + (invocation.drive == 1 ? 'B' : 'A') +
                      " cannot be used: " + problem + "\n";
        return std::optional<int>();
    };
    steps.withoutTerminal = [&](const std::string& error) {
        // A stored drive problem takes precedence over the terminal's error and already has its
        // prefix and newline. The temporary string behind c_str() lives until fputs has returned.
        std::fputs(problem.empty() ? ("tbimage: " + error + "\n").c_str() : problem.c_str(),
                   stderr);
        return diskimage::kExitFailed;
    };
    steps.body = [&](Terminal& terminal) {
        if (!problem.empty()) {
            // Shown on the screen for the pause, so that it can be read before the caller
            // (TARNBOX, tbclone) draws its own screen again.
            terminal.writeStream(2, problem);
            pauseSeconds(terminal, 2);
            return diskimage::kExitFailed;
        }
        // The drive is opened only once no problem is recorded, and it is owned here for the whole
        // run; runTbimage merely borrows it.
        std::unique_ptr<DisketteDrive> drive = openDrive(invocation.drive);
        return diskimage::runTbimage(terminal, *drive, invocation, runCommandLine);
    };
    return runProgram({"tbimage", kUsage, "tbimage a|b ARCHIVE, or tbimage ARCHIVE a|b COPIES",
                       diskimage::kExitFailed},
                      argc, argv, steps);
}
