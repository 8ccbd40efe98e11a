// tbimage: reads a whole diskette into a disk image and hands it to the archiver, or writes a
// disk image onto one or more diskettes.
#include <cstdio>
#include <string>
#include <vector>

#include "diskimage/tbimage.h"
#include "platform/diskette.h"
#include "platform/shell.h"
#include "platform/signals.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
    using namespace tb;
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    std::optional<diskimage::Invocation> invocation = diskimage::parseCommandLine(args, error);
    if (!invocation) {
        if (!error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
        return diskimage::kExitFailed;
    }
    std::string problem = driveAccessProblem(drivePath(invocation->drive));
    if (!problem.empty()) {
        std::fprintf(stderr, "tbimage: drive %c cannot be used: %s\n",
                     invocation->drive == 1 ? 'B' : 'A', problem.c_str());
        return diskimage::kExitFailed;
    }
    installSignalFlags();
    std::unique_ptr<Terminal> terminal = openTerminal(KeysNeeded::Yes, error);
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
