// TARNBOX's Disk To File with the real children: tbnotes runs on "logofile" from the menu, the
// notes typed there end up in the storage archive beside the diskette's image (read back with
// tbcrush), and "logofile" stays for the next diskette.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/screen/harness.h"
#include "tests/support/program_run.h"

namespace tb::screen {
namespace {

namespace fs = std::filesystem;
using testing::fixtureDir;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

TEST(TbnotesDiskToFile, TheNotesTypedAreStoredInTheArchive) {
    TempDir dir;
    writeFile(dir / "drive-a.img", readFile(fixtureDir() / "fd-360.img"));
    writeFile(dir / "logofile", "notes of the last diskette\r\n");
    LaunchOptions options("tarnbox", dir.path());
    options.env["TARNBOX_DRIVE_A"] = (dir / "drive-a.img").string();
    ScreenSession s(options);
    ASSERT_TRUE(s.waitForText("(Q) uit")) << s.capture().text();
    s.sendText("d");
    ASSERT_TRUE(s.waitForText("Disk File Name:")) << s.capture().text();
    s.sendText("games");
    s.sendKey("Enter");
    ASSERT_TRUE(s.waitForText("Drive A or B")) << s.capture().text();
    s.sendText("a");
    s.sendKey("Enter");

    // The editor starts from the previous notes.
    ASSERT_TRUE(s.waitForText("notes of the last diskette")) << s.capture().text();
    EXPECT_EQ(s.capture().text(2, 2, 9), "logofile");
    s.sendKey("C-y");
    s.sendText("Games of 1990, disk 1");
    s.sendKey("Enter");
    s.sendText("chess and go");
    s.sendKey("C-z");
    ASSERT_TRUE(s.waitForText("Save file (yes/no/editing):")) << s.capture().text();
    s.sendText("y");

    ASSERT_TRUE(s.waitForText("OPERATION PANEL", std::chrono::seconds(20))) << s.capture().text();
    s.sendKey("Enter");
    ASSERT_TRUE(s.waitFor(
        [](const Screen& scr) { return scr.contains("MAIN MENU") && scr.contains("(Q) uit"); },
        std::chrono::seconds(60)))
        << s.capture().text();

    const std::string notes = "Games of 1990, disk 1\r\nchess and go\r\n";
    EXPECT_EQ(readFile(dir / "logofile"), notes);
    ASSERT_TRUE(fs::exists(dir / "games.lis"));
    TempDir out;
    fs::copy_file(dir / "games.lis", out / "games.lis");
    testing::RunOptions run;
    run.cwd = out.path();
    const testing::RunResult r = testing::runProgram("tbcrush", {"e", "games.lis"}, run);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(readFile(out / "logofile"), notes);
    EXPECT_EQ(readFile(out / "games.img"), readFile(dir / "drive-a.img"));

    s.sendText("q");
    EXPECT_EQ(s.waitForExit(), 1);
    EXPECT_EQ(readFile(dir / "logofile"), notes);
}

}  // namespace
}  // namespace tb::screen
