// The panel demo in a real terminal (tmux, 80 x 25): banner, title bar and the three panels
// with their frames, shadows and colours, the line read, standard output, the colour chart,
// a terminal too small, and the terminal restored after SIGTERM and SIGHUP.
#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "tests/screen/harness.h"
#include "tests/support/program_run.h"

namespace tb::screen {
namespace {

const std::string kBanner = "Floppy Bank";

// The banner character the tiling leaves at (column, row), row 2 or below (see TileBanner's
// unit test: the top row before the final insertion began at character 7040 of the tiling).
char bannerAt(int column, int row) {
    const std::string tile = "  " + kBanner + "  ";
    return tile[static_cast<std::size_t>((7040 + (row - 2) * 80 + column - 1) % 15)];
}

struct Corner {
    int x, y;
    const char* glyph;
};

void expectFrame(const Screen& s, int left, int top, int right, int bottom, int fg, int bg) {
    const Corner corners[] = {
        {left, top, "╔"}, {right, top, "╗"}, {left, bottom, "╚"}, {right, bottom, "╝"}};
    for (const auto& c : corners) {
        EXPECT_EQ(s.glyph(c.x, c.y), c.glyph) << c.x << "," << c.y;
        EXPECT_EQ(s.foreground(c.x, c.y), fg) << c.x << "," << c.y;
        EXPECT_EQ(s.background(c.x, c.y), bg) << c.x << "," << c.y;
    }
    EXPECT_EQ(s.glyph(left + 1, top), "═");
    EXPECT_EQ(s.glyph(right - 1, bottom), "═");
    EXPECT_EQ(s.glyph(left, top + 1), "║");
    EXPECT_EQ(s.glyph(right, bottom - 1), "║");
}

TEST(PanelDemo, DrawsTheTitlePanelsAndReadsALine) {
    testing::TempDir dir;
    ScreenSession s(LaunchOptions("tb_panel_demo", dir.path()));
    ASSERT_TRUE(s.waitForText("Disk File Name:")) << s.capture().text();
    const Screen scr = s.capture();

    // Title bar: black on light grey, the 31-character text from column 25.
    EXPECT_EQ(scr.text(1, 25, 55), "Disk  <=>  File   Usage  Center");
    for (int x : {1, 25, 80}) {
        EXPECT_EQ(scr.foreground(x, 1), 0);
        EXPECT_EQ(scr.background(x, 1), 7);
    }
    // Banner: light blue on blue, tiled from row 2.
    for (int x = 1; x <= 80; ++x) ASSERT_EQ(scr.glyph(x, 25), std::string(1, bannerAt(x, 25))) << x;
    EXPECT_EQ(scr.foreground(1, 2), 9);
    EXPECT_EQ(scr.background(1, 2), 1);

    // The three panels, each frame bright on its colour.
    expectFrame(scr, 28, 13, 60, 21, 14, 6);
    EXPECT_EQ(scr.glyph(12, 5), "╔");
    EXPECT_EQ(scr.foreground(12, 5), 12);
    EXPECT_EQ(scr.background(12, 5), 4);
    EXPECT_EQ(scr.glyph(75, 9), "╗");
    EXPECT_EQ(scr.foreground(75, 9), 10);
    EXPECT_EQ(scr.background(75, 9), 2);
    EXPECT_EQ(scr.text(6, 13, 37).find("TARNBOX Diskette"), 4u) << scr.rowText(6);
    EXPECT_EQ(scr.foreground(17, 6), 14);  // title text yellow on red
    EXPECT_EQ(scr.glyph(25, 10), "█");     // logo art white on green
    EXPECT_EQ(scr.foreground(25, 10), 15);
    EXPECT_EQ(scr.background(25, 10), 2);
    EXPECT_EQ(scr.text(14, 29, 59),
              "  " + std::string("       MAIN MENU     ") + std::string(8, ' '));
    EXPECT_EQ(scr.foreground(36, 14), 14);
    EXPECT_EQ(scr.background(36, 14), 6);

    // The menu panel's shadow: columns 61 and 62 of rows 14 to 22 and row 22 from column 29,
    // dark grey on black over what was there.
    for (int y = 14; y <= 22; ++y) {
        for (int x : {61, 62}) {
            EXPECT_EQ(scr.foreground(x, y), 8) << x << "," << y;
            EXPECT_EQ(scr.background(x, y), 0) << x << "," << y;
        }
    }
    for (int x = 29; x <= 62; ++x) {
        EXPECT_EQ(scr.foreground(x, 22), 8) << x;
        EXPECT_EQ(scr.glyph(x, 22), std::string(1, bannerAt(x, 22))) << x;
    }
    EXPECT_EQ(scr.background(28, 22), 1);  // left of the shadow row: the banner
    EXPECT_EQ(scr.background(63, 22), 1);
    EXPECT_EQ(scr.background(61, 13), 2);  // above the strip: the logo panel

    // The line: Left and Backspace remove, an extended key is ignored.
    s.sendText("My Diskxy");
    s.sendKey("Left");
    s.sendKey("BSpace");
    s.sendKey("F5");
    s.sendKey("Enter");
    ASSERT_TRUE(s.waitForText("read: 'My Disk'")) << s.capture().text();
    EXPECT_TRUE(s.capture().contains("typed: 7"));
    s.sendKey("q");
    EXPECT_EQ(s.waitForExit(), 7);
    // Standard output went into the screen at the cursor, and stays there after the end.
    EXPECT_EQ(s.capture().rowText(1).substr(0, 14), "typed: My Disk") << s.capture().text();
}

TEST(PanelDemo, StopsStoringAtFifteenCharacters) {
    testing::TempDir dir;
    ScreenSession s(LaunchOptions("tb_panel_demo", dir.path()));
    ASSERT_TRUE(s.waitForText("Disk File Name:"));
    s.sendText("abcdefghijklmnopqrs");
    s.sendKey("Enter");
    ASSERT_TRUE(s.waitForText("read: 'abcdefghijklmno'")) << s.capture().text();
    s.sendKey("Enter");
    EXPECT_EQ(s.waitForExit(), 15);
}

TEST(PanelDemo, LeavesRedirectedStandardOutputUnchanged) {
    testing::TempDir dir;
    const std::string demo = (testing::binDir().parent_path() / "tests" / "tb_panel_demo").string();
    ScreenSession s(LaunchOptions("/bin/sh", dir.path(), {"-c", "exec '" + demo + "' > out.txt"}));
    ASSERT_TRUE(s.waitForText("Disk File Name:"));
    s.sendText("é x");  // typed UTF-8 is stored as code page 437
    s.sendKey("Enter");
    ASSERT_TRUE(s.waitForText("read: 'é x'")) << s.capture().text();
    s.sendKey("Enter");
    EXPECT_EQ(s.waitForExit(), 3);
    EXPECT_EQ(testing::readFile(dir / "out.txt"), "typed: \x82 x\n");
    EXPECT_FALSE(s.capture().contains("typed:"));
}

// With 16 colours (tmux-256color) the bright ones are colours 8 to 15; with 8 (screen) they
// are bold, and black on black is drawn as blanks in grey on black.
TEST(PanelDemo, ShowsAllSixteenColoursAndBlink) {
    for (const char* term : {"", "screen"}) {
        testing::TempDir dir;
        LaunchOptions o("tb_panel_demo", dir.path(), {"colours"});
        if (*term) o.env["TERM"] = term;
        ScreenSession s(o);
        ASSERT_TRUE(s.waitForText("press a key")) << term;
        const Screen scr = s.capture();
        for (int bg = 0; bg < 8; ++bg) {
            for (int fg = 0; fg < 16; ++fg) {
                const int x = 1 + fg * 3, y = 2 + bg;
                if (*term && fg == 0 && bg == 0) {
                    EXPECT_EQ(scr.glyph(x, y), " ");
                    EXPECT_EQ(scr.background(x, y), 0);
                    continue;
                }
                EXPECT_EQ(scr.glyph(x, y), std::string(1, static_cast<char>('A' + fg)));
                EXPECT_EQ(scr.foreground(x, y), fg) << term << " fg " << fg << " bg " << bg;
                EXPECT_EQ(scr.background(x, y), bg) << term << " fg " << fg << " bg " << bg;
                EXPECT_FALSE(scr.blink(x, y));
            }
        }
        for (int fg = 1; fg < 16; ++fg) {
            EXPECT_TRUE(scr.blink(1 + fg * 3, 11)) << term << " " << fg;
            EXPECT_EQ(scr.foreground(1 + fg * 3, 11), fg) << term;
        }
        s.sendKey("Escape");
        EXPECT_EQ(s.waitForExit(), 0);
    }
}

TEST(PanelDemo, RefusesATerminalSmallerThan80x25) {
    testing::TempDir dir;
    LaunchOptions o("tb_panel_demo", dir.path());
    o.columns = 79;
    o.rows = 25;
    ScreenSession s(o);
    EXPECT_EQ(s.waitForExit(), 1);
    EXPECT_TRUE(s.capture().contains("at least 80 x 25")) << s.capture().text();
    EXPECT_TRUE(s.capture().contains("79 x 25"));
}

TEST(PanelDemo, RestoresTheTerminalOnTerminationSignals) {
    for (int sig : {SIGTERM, SIGHUP}) {
        testing::TempDir dir;
        ScreenSession s(LaunchOptions("tb_panel_demo", dir.path()));
        ASSERT_TRUE(s.waitForText("Disk File Name:"));
        s.sendText("ab");
        ASSERT_TRUE(s.waitForText("Disk File Name: ab"));
        ASSERT_TRUE(s.signal(sig));
        EXPECT_EQ(s.waitForExit(), 128 + sig) << sig;
        // Back on the normal screen: the last picture printed as plain text, no colours left.
        const Screen after = s.capture();
        EXPECT_TRUE(after.contains("Disk File Name: ab")) << after.text();
        EXPECT_EQ(after.background(30, 16), -1) << after.text();
    }
}

}  // namespace
}  // namespace tb::screen
