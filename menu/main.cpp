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
        if (error.empty()) error = "tarnbox needs a terminal of at least 80 x 25 to run in";
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    tb::installSignalFlags();
    tb::menu::Menu menu(*terminal);
    int code = menu.run();
    terminal->shutdown();
    return code;
}
