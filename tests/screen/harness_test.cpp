// The screen-test harness itself: SGR parsing of captures, and a real tmux session running a
// shell one-liner (keys typed, colours read back, exit code collected).
#include "tests/screen/harness.h"

#include <gtest/gtest.h>
#include <signal.h>

#include "tests/support/program_run.h"

namespace tb::screen {
namespace {

// The expected colours are PC numbers, after pcColour, with -1 for the terminal's default.
struct SgrCase {
    const char* captured;
    int fg, bg;
    bool blink;
};

TEST(ScreenParse, TurnsSgrSequencesIntoPcColours) {
    // In the palette case, 14 is hue 6 plus 8, which gives PC 3 + 8 = 11, and 6 alone gives 3.
    const SgrCase cases[] = {
        {"X", -1, -1, false},
        {"\x1b[34;43mX", 1, 6, false},  // terminal blue/yellow = PC blue/brown
        {"\x1b[1;34mX", 9, -1, false},  // bold lifts to the bright colour
        {"\x1b[94;41mX", 9, 4, false},  // aixterm bright foreground
        {"\x1b[38;5;14m\x1b[48;5;6mX", 11, 3, false},
        {"\x1b[5;30;47mX", 0, 7, true},
        {"\x1b[31m\x1b[0mX", -1, -1, false},  // reset
        {"\x1b[7;32;40mX", 0, 2, false},      // reverse swaps
        {"\x1b[31;5m\x1b[25;39mX", -1, -1, false},
        {"\x1b[2;37;40mX", 8, 0, false},  // dim light grey is dark grey
    };
    for (const auto& c : cases) {
        Screen s = Screen::parse(c.captured, 80, 25);
        // The + 1 skips the ESC byte, so a failure message prints the sequence as text and does
        // not colour the output.
        EXPECT_EQ(s.glyph(1, 1), "X") << c.captured + 1;
        EXPECT_EQ(s.foreground(1, 1), c.fg) << c.captured + 1;
        EXPECT_EQ(s.background(1, 1), c.bg) << c.captured + 1;
        EXPECT_EQ(s.blink(1, 1), c.blink) << c.captured + 1;
    }
}

TEST(ScreenParse, PlacesUtf8GlyphsByColumnAndRow) {
    // The literal is split before b because a hex escape takes in every hex digit that follows,
    // and b is one.
    Screen s = Screen::parse(
        "a\xe2\x95\x94"
        "b\n\x1b[44m \xc3\xa9\n",
        5, 3);
    EXPECT_EQ(s.rowText(1), "a╔b  ");
    EXPECT_EQ(s.glyph(2, 2), "é");
    // Row 2 starts with a blue blank, so a space carries the pen's background too.
    EXPECT_EQ(s.background(1, 2), 1);
    EXPECT_EQ(s.background(3, 2), -1);  // missing cells stay default
    EXPECT_EQ(s.text(2, 2, 3), "é ");
    EXPECT_TRUE(s.contains("╔b"));
    EXPECT_FALSE(s.contains("b\n"));
    EXPECT_THROW(s.at(6, 1), std::out_of_range);
}

// Each read holds the shell until Enter: the first lets the colours be checked while it runs, the
// second keeps it alive until "got:" has been seen.
TEST(ScreenSessionRun, TypesKeysReadsColoursAndCollectsTheExitCode) {
    testing::TempDir dir;
    LaunchOptions o("/bin/sh", dir.path(),
                    {"-c",
                     "printf '\\033[1;34;43mready\\033[0m %s\\n' \"$PROBE\"; pwd; read a; "
                     "echo \"got:$a\"; read b; exit 3"});
    o.env["PROBE"] = "probe-value";
    ScreenSession s(o);
    ASSERT_TRUE(s.waitForText("ready probe-value")) << s.capture().text();
    Screen screen = s.capture();
    EXPECT_EQ(screen.foreground(1, 1), 9);
    EXPECT_EQ(screen.background(1, 1), 6);
    // Position 0 means that the path starts in column 1.
    EXPECT_EQ(screen.rowText(2).find(dir.path().string()), 0u) << screen.rowText(2);
    EXPECT_TRUE(s.running());
    s.sendText("a b");
    s.sendKey("Enter");
    EXPECT_TRUE(s.waitForText("got:a b")) << s.capture().text();
    s.sendKey("Enter");
    EXPECT_EQ(s.waitForExit(), 3);
    EXPECT_FALSE(s.running());
}

TEST(ScreenSessionRun, ReportsASignalAs128Plus) {
    testing::TempDir dir;
    // exec puts sleep in the shell's own process, so the signal ends the very pid that was
    // recorded: 128 + 15 = 143.
    ScreenSession s(LaunchOptions("/bin/sh", dir.path(), {"-c", "echo up; exec sleep 30"}));
    // Seeing "up" proves that the shell is running before it is signalled.
    ASSERT_TRUE(s.waitForText("up"));
    ASSERT_TRUE(s.signal(SIGTERM));
    EXPECT_EQ(s.waitForExit(), 128 + SIGTERM);
}

}  // namespace
}  // namespace tb::screen
