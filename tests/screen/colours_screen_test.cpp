// The colours a terminal is sent for TARNBOX's main screen, as tmux records them: on a terminal
// of direct colours the PC's own values, on 256 colours the palette entries nearest them (brown
// as brown either way), on 16 and 8 colours the ANSI colours of the same names.
#include <gtest/gtest.h>

#include <string>

#include "tests/screen/harness.h"
#include "tests/support/program_run.h"

namespace tb::screen {
namespace {

struct Shown {
    int fg, bg;
    bool bold;
};

constexpr int rgb(int value) { return kDirectColour | value; }

// A terminal description of direct colours (the RGB flag, colour numbers as 0xRRGGBB, those
// below 8 the ANSI colours), compiled into the folder for the TERMINFO of the program.
constexpr const char* kDirectTerminal =
    "tb-direct|tmux with direct colours,\n"
    "\tRGB, colors#0x1000000, pairs#0x10000,\n"
    "\tsetab=\\E[%?%p1%{8}%<%t4%p1%d%e48;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;"
    "%p1%{255}%&%d%;m,\n"
    "\tsetaf=\\E[%?%p1%{8}%<%t3%p1%d%e38;2;%p1%{65536}%/%d;%p1%{256}%/%{255}%&%d;"
    "%p1%{255}%&%d%;m,\n"
    "\tuse=tmux-256color,\n";

TEST(ColoursScreen, MainScreenColoursByTheTerminalsColourCount) {
    struct Case {
        const char* term;
        Shown menu;      // yellow on brown
        Shown titleBar;  // black on light grey
        Shown banner;    // light blue on blue
        Shown logo;      // white on green
    };
    const Case cases[] = {
        // The PC's black is the terminal's black 0: numbers below 8 are its ANSI colours.
        {"tb-direct",
         {rgb(0xFFFF55), rgb(0xAA5500), false},
         {0, rgb(0xAAAAAA), false},
         {rgb(0x5555FF), rgb(0x0000AA), false},
         {rgb(0xFFFFFF), rgb(0x00AA00), false}},
        {"tmux-256color", {227, 130, false}, {16, 248, false}, {63, 19, false}, {231, 34, false}},
        {"rxvt-unicode", {11, 3, false}, {0, 7, false}, {12, 4, false}, {15, 2, false}},  // 88
        {"screen", {3, 3, true}, {0, 7, false}, {4, 4, true}, {7, 2, true}},  // 8: bright = bold
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        testing::TempDir dir;
        LaunchOptions options("tarnbox", dir.path());
        options.env["TERM"] = c.term;
        const testing::TempDir terminfo;
        if (std::string(c.term) == "tb-direct") {
            testing::writeFile(terminfo / "tb-direct.src", kDirectTerminal);
            testing::RunOptions run;
            run.cwd = terminfo.path();
            const testing::RunResult made = testing::runProgram(
                "/usr/bin/tic", {"-x", "-o", terminfo.path().string(), "tb-direct.src"}, run);
            ASSERT_EQ(made.exitCode, 0) << made.out << made.err;
            options.env["TERMINFO"] = terminfo.path().string();
        }
        ScreenSession s(options);
        ASSERT_TRUE(s.waitForText("(Q) uit")) << s.capture().text();
        Screen scr = s.capture();
        auto expect = [&](int column, int row, Shown want, const char* what) {
            const ScreenCell& cell = scr.at(column, row);
            EXPECT_EQ(cell.fg, want.fg) << what;
            EXPECT_EQ(cell.bg, want.bg) << what;
            EXPECT_EQ(cell.bold, want.bold) << what;
        };
        expect(35, 16, c.menu, "menu text");
        expect(28, 13, c.menu, "menu frame");
        expect(30, 1, c.titleBar, "title bar");
        expect(1, 2, c.banner, "banner");
        expect(23, 10, c.logo, "logo art");
        s.sendText("q");
        EXPECT_EQ(s.waitForExit(), 1);
    }
}

}  // namespace
}  // namespace tb::screen
