// tb_panel_demo: draws TARNBOX's main screen (the tiled banner, the title bar and the three
// title panels), reads a line in the menu panel, shows it, and after one more key ends with
// the typed count as its exit code, writing "typed: <line>" to standard output.
// With the argument "colours" it shows a chart of all 16 x 8 colours, blinking too, instead.
// It exists to prove the console, the renderer and the screen-test harness.
#include <cstdio>
#include <memory>
#include <string>

#include "menu/mainmenu.h"
#include "panels/panels.h"
#include "platform/ncurses_terminal.h"
#include "platform/signals.h"

namespace {

// Row 2 + background: "A".."P" in foregrounds 0..15, three columns each; row 11 the same on
// black with the blink bit.
void drawColourChart(tb::Terminal& t) {
    tb::Console& c = t.console();
    for (int bg = 0; bg < 8; ++bg) {
        for (int fg = 0; fg < 16; ++fg) {
            c.setCell(1 + fg * 3, 2 + bg,
                      tb::Cell{static_cast<std::uint8_t>('A' + fg), tb::makeAttribute(fg, bg)});
        }
    }
    for (int fg = 0; fg < 16; ++fg) {
        c.setCell(1 + fg * 3, 11,
                  tb::Cell{static_cast<std::uint8_t>('A' + fg),
                           static_cast<std::uint8_t>(tb::makeAttribute(fg, 0) | 0x80)});
    }
    c.gotoXY(1, 13);
    c.write("press a key");
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    std::unique_ptr<tb::Terminal> t = tb::openTerminal(tb::KeysNeeded::Yes, error);
    if (!t) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    try {
        if (argc > 1 && std::string(argv[1]) == "colours") {
            drawColourChart(*t);
            t->readKey();
            return 0;
        }
        tb::menu::Menu(*t).drawMainScreen();
        tb::panelLine(*t, "  Disk File Name:              ", 3);
        tb::panelLine(*t, "  press ENTER to confirm       ", 5);
        tb::panelLine(*t, "", 6);
        tb::setCursor(*t, tb::CursorShape::Normal);
        t->console().gotoXY(19, 3);
        tb::LineInput line = tb::readLine(*t, 15);
        tb::setCursor(*t, tb::CursorShape::None);
        tb::panelLine(*t, "  read: '" + line.text + "'", 5);
        tb::panelLine(*t, "  typed: " + std::to_string(line.typed) + ", press a key", 6);
        t->readKey();

        tb::resetConsole(*t);
        t->console().clearWindow();
        tb::setCursor(*t, tb::CursorShape::Normal);
        if (!t->writeStream(1, "typed: " + line.text + "\n")) {
            t->shutdown();
            std::perror("tb_panel_demo: standard output");
            return 1;
        }
        t->shutdown();
        return line.typed;
    } catch (const tb::ProgramEnd& end) {
        return end.code;
    }
}
