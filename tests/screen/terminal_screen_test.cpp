// The terminal around the programs: leaving one brings the shell's screen back as it was (the
// program's own last text, if any, printed below it; nothing of the children it ran), and a
// window smaller than 80 x 25 while one runs gets a line asking for a larger one, holds the
// keys, and gets the whole screen again once it is large enough.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/browse/storage_fixture.h"
#include "tests/screen/harness.h"

namespace tb::screen {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::writeFile;

// The program started by a shell that has printed two lines first, as after a command or two.
LaunchOptions afterShellLines(const fs::path& cwd, const std::string& program,
                              std::vector<std::string> args = {}) {
    std::vector<std::string> words{"-c", "printf 'shell line 1\\nshell line 2\\n'; exec \"$@\"",
                                   "sh", (testing::binDir() / program).string()};
    words.insert(words.end(), args.begin(), args.end());
    return LaunchOptions("/bin/sh", cwd, words);
}

std::string blankRow() { return std::string(80, ' '); }

TEST(TerminalScreen, LeavingTarnboxAfterAChildKeepsTheShellsScreen) {
    TempDir dir;
    const std::string notes = "Stored notes\r\n";
    testing::makeArchive(dir.path(), "game.lis", 31, &notes);
    ScreenSession s(afterShellLines(dir.path(), "tarnbox"));
    ASSERT_TRUE(s.waitForText("(Q) uit")) << s.capture().text();
    // Erase Data: tbpurge lists the archive, tbcrush extracts its notes for the pick.
    s.sendText("e");
    ASSERT_TRUE(s.waitForText("List What ?")) << s.capture().text();
    s.sendKey("Enter");
    ASSERT_TRUE(s.waitForText("Knock N or D")) << s.capture().text();
    s.sendText("n");
    ASSERT_TRUE(s.waitForText("1/1")) << s.capture().text();
    s.sendKey("Enter");
    ASSERT_TRUE(s.waitForText("ERASE FROM STORAGE ( Y/N )")) << s.capture().text();
    s.sendText("n");
    ASSERT_TRUE(s.waitForText("1/1")) << s.capture().text();
    s.sendKey("Escape");
    ASSERT_TRUE(s.waitForText("(Q) uit")) << s.capture().text();
    s.sendText("q");
    EXPECT_EQ(s.waitForExit(), 1);
    const Screen scr = s.capture();
    EXPECT_EQ(scr.text(1, 1, 12), "shell line 1") << scr.text();
    EXPECT_EQ(scr.text(2, 1, 12), "shell line 2") << scr.text();
    for (int row = 3; row <= 25; ++row) EXPECT_EQ(scr.rowText(row), blankRow()) << scr.text();
}

TEST(TerminalScreen, TbcrushByHandLeavesItsReportBelowTheShellsLines) {
    TempDir dir;
    writeFile(dir / "file.txt", "some text\r\n");
    ScreenSession s(afterShellLines(dir.path(), "tbcrush", {"a", "new.lis", "file.txt"}));
    EXPECT_EQ(s.waitForExit(), 0);
    const Screen scr = s.capture();
    EXPECT_EQ(scr.text(1, 1, 12), "shell line 1") << scr.text();
    EXPECT_EQ(scr.text(2, 1, 12), "shell line 2") << scr.text();
    EXPECT_NE(scr.rowText(3), blankRow()) << scr.text();  // the picture and the report follow
    EXPECT_TRUE(scr.contains("Creating    : 'NEW.LIS'")) << scr.text();
}

TEST(TerminalScreen, AShrunkWindowAsksForRoomHoldsTheKeysAndGetsTheWholeScreenBack) {
    TempDir dir;
    ScreenSession s(LaunchOptions("tarnbox", dir.path()));
    ASSERT_TRUE(s.waitForText("(Q) uit")) << s.capture().text();
    const std::string before = s.capture().text();

    s.resize(60, 20);
    ASSERT_TRUE(s.waitForText("Enlarge the window")) << s.capture().text();
    const Screen small = s.capture();
    EXPECT_EQ(small.text(1, 1, 60), "The terminal has 60 x 20 characters; this program needs at l");
    EXPECT_FALSE(small.contains("MAIN MENU"));
    s.resize(80, 25);
    ASSERT_TRUE(s.waitFor([&](const Screen& scr) { return scr.text() == before; }))
        << s.capture().text();

    // A key typed while the window is small waits: Quit comes only once the menu is back.
    s.resize(70, 25);
    ASSERT_TRUE(s.waitForText("The terminal has 70 x 25 characters")) << s.capture().text();
    s.sendText("q");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_TRUE(s.running());
    EXPECT_TRUE(s.capture().contains("Enlarge the window")) << s.capture().text();
    s.resize(80, 25);
    EXPECT_EQ(s.waitForExit(), 1);
}

}  // namespace
}  // namespace tb::screen
