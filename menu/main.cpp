// TARNBOX: the main menu of the diskette bank, run in the Storage folder.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "menu/mainmenu.h"
#include "platform/program_frame.h"

namespace {

constexpr const char* kUsage =
    R"(Usage: tarnbox
       tarnbox --help | --version

TARNBOX, the diskette bank: stores whole diskettes as archives (NAME.lis) in
the current folder, the Storage, and writes them back onto blank diskettes.
Start it in the Storage folder; it takes no arguments. The Storage folder is
the suite's own: at Quit TARNBOX deletes the disk images (*.img) that its
programs made there during the run, never one that was there before.

Menu keys:
  D  Disk To File  name a new archive, pick the drive, write the notes
                   (tbnotes), read the diskette into the archive (tbimage)
  F  File To Disk  list the archives and restore one onto diskettes (tbclone)
  E  Erase Data    list the archives and erase one (tbpurge)
  Q  Quit
The file name and pattern prompts go back to the menu on the Esc key alone, or
when ESC (in either case) is typed and Enter pressed.

Environment:
  TARNBOX_DRIVE_A     drive A (default /dev/fd0), read by tbimage
  TARNBOX_DRIVE_B     drive B (default /dev/fd1); a regular file at either
                      path is a virtual diskette of the format its size gives
  TARNBOX_TIME_SCALE  factor for every pause and tone (0: no waiting)
  TARNBOX_SOUND=off   no tones
  MOXEN, TMP          default switches and work folder of tbcrush

Exit codes:
  1  after Quit; also when there is no terminal of at least 80 x 25, and for
     an unknown option or any other argument
  0  --help and --version
  128+N  ended by signal N (SIGTERM, SIGHUP, SIGQUIT ...; a program it runs
     gets the signal too), the terminal restored and the notes given back
)";

}  // namespace

int main(int argc, char** argv) {
    tb::ProgramSteps steps;
    // The Storage is the folder TARNBOX starts in: a folder named after it would be passed over,
    // and the diskettes stored in the wrong one.
    steps.checkArguments = [](const std::vector<std::string>& args) -> std::optional<std::string> {
        if (args.empty()) return std::nullopt;
        return "it takes no arguments, not \"" + args.front() +
               "\"; start it in the Storage folder (cd FOLDER && tarnbox)";
    };
    steps.body = [](tb::Terminal& terminal) {
        // The menu gives parked notes their name back when it goes, on every way out.
        tb::menu::Menu menu(terminal);
        const int code = menu.run();
        terminal.shutdown();
        for (const std::string& name : menu.imagesLeft())
            std::fprintf(stderr,
                         "tarnbox: the disk image %s made in this run could not be "
                         "deleted; delete it by hand.\n",
                         name.c_str());
        return code;
    };
    return tb::runProgram({"tarnbox", kUsage, "tarnbox"}, argc, argv, steps);
}
