// TARNBOX: the main menu of the diskette bank, run in the Storage folder.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "menu/mainmenu.h"
#include "platform/signals.h"
#include "platform/terminal.h"

namespace {

// The menu while it runs, for the exit handler: SIGTERM or SIGHUP end the program from inside
// a wait (std::exit), and notes parked around tbclone must get their name back even then.
tb::menu::Menu* runningMenu = nullptr;

void giveBackNotesOnExit() {
    if (runningMenu) runningMenu->giveBackNotes();
}

}  // namespace

int main() {
    std::string error;
    auto terminal = tb::openTerminal(tb::KeysNeeded::Yes, error);
    if (!terminal) {
        if (error.empty()) error = "A terminal of at least 80 x 25 is needed to run in.";
        std::fprintf(stderr, "tarnbox: %s\n", error.c_str());
        return 1;
    }
    tb::installSignalFlags();
    tb::menu::Menu menu(*terminal);
    runningMenu = &menu;
    std::atexit(giveBackNotesOnExit);
    int code = menu.run();
    runningMenu = nullptr;
    terminal->shutdown();
    return code;
}
