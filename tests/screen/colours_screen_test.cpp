// The colours a terminal is sent for TARNBOX's main screen, as tmux records them: on 256 colours
// the palette entries nearest the PC's values (brown as brown), on 16 and 8 colours the ANSI
// colours of the same names.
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

TEST(ColoursScreen, MainScreenColoursByTheTerminalsColourCount) {
    struct Case {
        const char* term;
        Shown menu;      // yellow on brown
        Shown titleBar;  // black on light grey
        Shown banner;    // light blue on blue
        Shown logo;      // white on green
    };
    const Case cases[] = {
        {"tmux-256color", {227, 130, false}, {16, 248, false}, {63, 19, false}, {231, 34, false}},
        {"rxvt-unicode", {11, 3, false}, {0, 7, false}, {12, 4, false}, {15, 2, false}},  // 88
        {"screen", {3, 3, true}, {0, 7, false}, {4, 4, true}, {7, 2, true}},  // 8: bright = bold
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        testing::TempDir dir;
        LaunchOptions options("tarnbox", dir.path());
        options.env["TERM"] = c.term;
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
