// TARNBOX in a real terminal (tmux, 80 x 25): the main screen cell by cell where it matters,
// a refused file name with its message and the prompt again, and Quit.
#include <gtest/gtest.h>

#include <string>

#include "tests/screen/harness.h"
#include "tests/support/program_run.h"

namespace tb::screen {
namespace {

// PC colours.
constexpr int Black = 0, Blue = 1, Green = 2, Red = 4, Brown = 6, LightGrey = 7, DarkGrey = 8,
              LightBlue = 9, LightGreen = 10, LightRed = 12, Yellow = 14, White = 15;

struct Colours {
    int fg, bg;
};

void expectColours(const Screen& s, int column, int row, Colours c, const char* what) {
    EXPECT_EQ(s.foreground(column, row), c.fg) << what << " at " << column << "," << row;
    EXPECT_EQ(s.background(column, row), c.bg) << what << " at " << column << "," << row;
}

// The frame of a panel: its four corners and one cell of each edge, in the frame colours.
struct Frame {
    int left, top, right, bottom;
    bool topRightVisible, bottomRightVisible;  // not covered by a panel drawn later
};

void expectFrame(const Screen& s, const Frame& f, Colours c, const char* what) {
    EXPECT_EQ(s.glyph(f.left, f.top), "╔") << what;
    EXPECT_EQ(s.glyph(f.left, f.bottom), "╚") << what;
    EXPECT_EQ(s.glyph(f.left + 1, f.top), "═") << what;
    EXPECT_EQ(s.glyph(f.left, f.top + 1), "║") << what;
    expectColours(s, f.left, f.top, c, what);
    expectColours(s, f.left, f.bottom, c, what);
    if (f.topRightVisible) {
        EXPECT_EQ(s.glyph(f.right, f.top), "╗") << what;
        EXPECT_EQ(s.glyph(f.right, f.top + 1), "║") << what;
        expectColours(s, f.right, f.top, c, what);
    }
    if (f.bottomRightVisible) {
        EXPECT_EQ(s.glyph(f.right, f.bottom), "╝") << what;
        EXPECT_EQ(s.glyph(f.right - 1, f.bottom), "═") << what;
    }
}

TEST(TarnboxScreen, MainScreenShowsBannerTitleBarAndThreePanels) {
    testing::TempDir dir;
    ScreenSession s(LaunchOptions("tarnbox", dir.path()));
    ASSERT_TRUE(s.waitForText("(Q) uit")) << s.capture().text();
    Screen scr = s.capture();

    // Title bar: row 1 black on light grey, the text from column 25.
    EXPECT_EQ(scr.text(1, 25, 55), "Disk  <=>  File   Usage  Center");
    EXPECT_EQ(scr.text(1, 1, 24), std::string(24, ' '));
    for (int column : {1, 25, 80}) expectColours(scr, column, 1, {Black, LightGrey}, "title bar");

    // The tiled banner, light blue on blue, from row 2 to the last row.
    EXPECT_NE(scr.rowText(2).find("Floppy Bank"), std::string::npos) << scr.rowText(2);
    EXPECT_NE(scr.rowText(25).find("Floppy Bank"), std::string::npos) << scr.rowText(25);
    expectColours(scr, 1, 2, {LightBlue, Blue}, "banner");
    expectColours(scr, 80, 25, {LightBlue, Blue}, "banner");

    // Title panel (12,5)-(38,12), red; the logo panel covers its lower right corner.
    expectFrame(scr, {12, 5, 38, 12, true, false}, {LightRed, Red}, "title panel");
    EXPECT_EQ(scr.text(6, 17, 32), "TARNBOX Diskette");
    EXPECT_EQ(scr.text(7, 18, 32), "Store & Restore");
    expectColours(scr, 17, 6, {Yellow, Red}, "title text");
    EXPECT_EQ(scr.glyph(20, 12), "║");  // the logo panel's left edge over the title panel

    // Logo panel (20,9)-(75,16), green, white line art and the version line.
    expectFrame(scr, {20, 9, 75, 16, true, true}, {LightGreen, Green}, "logo panel");
    EXPECT_EQ(scr.glyph(23, 10), "█");
    expectColours(scr, 23, 10, {White, Green}, "logo art");
    EXPECT_EQ(scr.text(15, 64, 72), "Ver. 1.03");
    expectColours(scr, 64, 15, {White, Green}, "version");

    // Menu panel (28,13)-(60,21), brown, over the lower middle of the logo panel.
    expectFrame(scr, {28, 13, 60, 21, true, true}, {Yellow, Brown}, "menu panel");
    const char* menuRows[] = {"         MAIN MENU             ", "       =============           ",
                              "      (D) isk To File          ", "      (F) ile To Disk          ",
                              "      (E) rase Data            ", "      (Q) uit                  ",
                              "                               "};
    for (int r = 0; r < 7; ++r) EXPECT_EQ(scr.text(14 + r, 29, 59), menuRows[r]) << 14 + r;
    expectColours(scr, 31, 14, {Yellow, Brown}, "menu text");
    expectColours(scr, 35, 16, {Yellow, Brown}, "menu text");

    // Shadows: dark grey on black, keeping what lay beneath (the banner's characters).
    for (auto [column, row] : {std::pair{61, 14},
                               {62, 22},
                               {29, 22},
                               {76, 10},
                               {77, 17},
                               {21, 17},
                               {39, 6},
                               {40, 8},
                               {13, 13}}) {
        expectColours(scr, column, row, {DarkGrey, Black}, "shadow");
    }
    expectColours(scr, 63, 22, {LightBlue, Blue}, "beyond the menu shadow");
    expectColours(scr, 28, 22, {LightBlue, Blue}, "beyond the menu shadow");

    s.sendText("q");
    EXPECT_EQ(s.waitForExit(), 1);
}

TEST(TarnboxScreen, RefusedNameShowsItsMessageThenThePromptAgain) {
    testing::TempDir dir;
    LaunchOptions o("tarnbox", dir.path());
    o.env["TARNBOX_TIME_SCALE"] = "1";  // the two-second pause, so the message can be seen
    ScreenSession s(o);
    ASSERT_TRUE(s.waitForText("(Q) uit")) << s.capture().text();
    s.sendText("d");
    ASSERT_TRUE(s.waitForText("Disk File Name:")) << s.capture().text();
    Screen prompt = s.capture();
    EXPECT_EQ(prompt.text(16, 29, 59), "  Disk File Name:              ");
    EXPECT_EQ(prompt.text(18, 29, 59), "  press ENTER to confirm       ");
    EXPECT_EQ(prompt.text(19, 29, 59), "  type ESC + ENTER to Exit     ");

    s.sendText("a&b");
    ASSERT_TRUE(s.waitForText("Disk File Name: a&b")) << s.capture().text();
    s.sendKey("Enter");
    ASSERT_TRUE(s.waitForText("Invalid filename")) << s.capture().text();
    Screen refused = s.capture();
    EXPECT_EQ(refused.text(18, 29, 59),
              "       Invalid filename        ");  // 23 characters from column 2
    EXPECT_EQ(refused.text(19, 29, 59), std::string(31, ' '));
    expectColours(refused, 35, 18, {Yellow, Brown}, "message");

    ASSERT_TRUE(s.waitFor([](const Screen& x) {
        return x.text(18, 29, 59) == "  press ENTER to confirm       ";
    })) << s.capture().text();
    Screen again = s.capture();
    EXPECT_EQ(again.text(16, 29, 59), "  Disk File Name:              ");
    EXPECT_EQ(again.text(19, 29, 59), "  type ESC + ENTER to Exit     ");

    s.sendText("esc");
    s.sendKey("Enter");
    ASSERT_TRUE(s.waitForText("(Q) uit")) << s.capture().text();
    s.sendText("Q");
    EXPECT_EQ(s.waitForExit(), 1);
}

TEST(TarnboxScreen, AltWithALetterIsNoCommandInTheMenuOrAPrompt) {
    testing::TempDir dir;
    ScreenSession s(LaunchOptions("tarnbox", dir.path()));
    ASSERT_TRUE(s.waitForText("(Q) uit")) << s.capture().text();
    // Alt+Q and Alt+D are neither Esc nor the letters Q and D.
    s.sendKey("M-q");
    s.sendKey("M-d");
    s.sendText("d");
    ASSERT_TRUE(s.waitForText("Disk File Name:")) << s.capture().text();
    EXPECT_TRUE(s.running());
    // In a prompt, Alt+X types nothing and ends nothing.
    s.sendText("ab");
    s.sendKey("M-x");
    s.sendText("c");
    ASSERT_TRUE(s.waitForText("Disk File Name: abc")) << s.capture().text();
    for (int i = 0; i < 3; ++i) s.sendKey("BSpace");
    s.sendText("esc");
    s.sendKey("Enter");
    ASSERT_TRUE(s.waitForText("(Q) uit")) << s.capture().text();
    s.sendText("Q");
    EXPECT_EQ(s.waitForExit(), 1);
}

TEST(TarnboxScreen, TooSmallATerminalIsNamedAndEndsWithOne) {
    testing::TempDir dir;
    LaunchOptions o("tarnbox", dir.path());
    o.columns = 70;
    ScreenSession s(o);
    EXPECT_EQ(s.waitForExit(), 1);
    EXPECT_TRUE(s.capture().contains("tarnbox: ")) << s.capture().text();
    EXPECT_TRUE(s.capture().contains("80 x 25")) << s.capture().text();
}

}  // namespace
}  // namespace tb::screen
