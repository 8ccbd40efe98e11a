// TARNBOX: the main menu of the diskette bank, run in the Storage folder.
#include <cstdio>
#include <string>

#include "menu/mainmenu.h"
#include "platform/signals.h"
#include "platform/terminal.h"

int main() {
    std::string error;
    auto terminal = tb::openTerminal(tb::KeysNeeded::Yes, error);
    if (!terminal) {
        if (error.empty()) error = "A terminal of at least 80 x 25 is needed to run in.";
        std::fprintf(stderr, "tarnbox: %s\n", error.c_str());
        return 1;
    }
    tb::installSignalFlags();
    try {
        // The menu gives parked notes their name back when it goes, on every way out.
        tb::menu::Menu menu(*terminal);
        const int code = menu.run();
        terminal->shutdown();
        return code;
    } catch (const tb::ProgramEnd& end) {
        return end.code;
    }
}
