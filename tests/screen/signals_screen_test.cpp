// The signals of the table as the programs meet them in a real terminal: each one that would
// have ended a program at once takes its SIGTERM path instead (work files removed, the user's
// notes given back, exit code 128 + N), and a signal that reaches TARNBOX while its child runs
// ends the child the same way and starts nothing further.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/browse/storage_fixture.h"
#include "tests/screen/harness.h"

namespace tb::screen {
namespace {

namespace fs = std::filesystem;
using testing::folderNames;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// Sent from this process, so that SIGPIPE and SIGXFSZ count as signals from someone else.
const int kEndingSignals[] = {SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGPIPE, SIGXFSZ, SIGVTALRM};

TEST(SignalsScreen, TbnotesRemovesItsWorkFileAndKeepsTheText) {
    std::string big;
    while (big.size() < 120 * 1024) big += "a line of notes that fills the store\r\n";
    for (int sig : kEndingSignals) {
        SCOPED_TRACE(strsignal(sig));
        TempDir dir;
        writeFile(dir / "notes.txt", big);
        ScreenSession s(LaunchOptions("tbnotes", dir.path(), {"notes.txt"}));
        ASSERT_TRUE(s.waitForText("a line of notes")) << s.capture().text();
        s.sendKey("C-q");
        s.sendText("a");  // the first part goes to the work file
        ASSERT_TRUE(s.waitFor([&](const Screen&) { return fs::exists(dir / "yeaa.aaa"); }));
        ASSERT_TRUE(s.signal(sig));
        EXPECT_EQ(s.waitForExit(), 128 + sig);
        EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"notes.txt"});
        EXPECT_TRUE(readFile(dir / "notes.txt") == big);
    }
}

TEST(SignalsScreen, TbpurgeGivesTheNotesBack) {
    const std::string notes = "Stored notes\r\n";
    for (int sig : {SIGQUIT, SIGALRM, SIGPIPE, SIGRTMIN + 2}) {
        SCOPED_TRACE(sig);
        TempDir dir;
        testing::makeArchive(dir.path(), "game.lis", 21, &notes);
        writeFile(dir / "logofile", "mine\r\n");
        ScreenSession s(LaunchOptions("tbpurge", dir.path(), {"*.lis"}));
        ASSERT_TRUE(s.waitForText("1/1")) << s.capture().text();
        ASSERT_TRUE(fs::exists(dir / "backfile"));
        ASSERT_TRUE(s.signal(sig));
        EXPECT_EQ(s.waitForExit(), 128 + sig);
        EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"game.lis", "logofile"}));
        EXPECT_EQ(readFile(dir / "logofile"), "mine\r\n");
    }
}

// TARNBOX with the real tbnotes beside it; tbimage and tbcrush stand-ins log that they ran.
TEST(SignalsScreen, ASignalDuringTheNotesEndsThemAndTarnboxStartsNoReading) {
    for (int sig : {SIGTERM, SIGHUP, SIGUSR1}) {
        SCOPED_TRACE(strsignal(sig));
        TempDir dir;
        const fs::path bin = dir / "bin", storage = dir / "storage";
        fs::create_directories(bin);
        fs::create_directories(storage);
        for (const char* program : {"tarnbox", "tbnotes"})
            fs::copy_file(testing::binDir() / program, bin / program);
        for (const char* child : {"tbimage", "tbcrush"}) {
            writeFile(bin / child, "#!/bin/sh\necho \"$0 $*\" >> \"$STANDIN_LOG\"\n");
            fs::permissions(bin / child, fs::perms::owner_all);
        }
        writeFile(storage / "logofile", "last notes\r\n");
        LaunchOptions options((bin / "tarnbox").string(), storage);
        options.env["STANDIN_LOG"] = (dir / "children.log").string();
        ScreenSession s(options);
        ASSERT_TRUE(s.waitForText("(Q) uit")) << s.capture().text();
        s.sendText("d");
        ASSERT_TRUE(s.waitForText("Disk File Name:")) << s.capture().text();
        s.sendText("mydisk");
        s.sendKey("Enter");
        ASSERT_TRUE(s.waitForText("Drive A or B")) << s.capture().text();
        s.sendKey("Enter");
        ASSERT_TRUE(s.waitForText("last notes")) << s.capture().text();  // tbnotes runs
        s.sendText("typed ");
        ASSERT_TRUE(s.waitForText("typed last notes")) << s.capture().text();
        ASSERT_TRUE(s.signal(sig));
        EXPECT_EQ(s.waitForExit(), 128 + sig) << s.capture().text();
        EXPECT_FALSE(fs::exists(dir / "children.log")) << readFile(dir / "children.log");
        EXPECT_EQ(readFile(storage / "logofile"), "last notes\r\n");
        EXPECT_EQ(folderNames(storage), std::vector<std::string>{"logofile"});
    }
}

// tbclone while tbimage waits for the diskette to write: both end, the image goes, nothing is
// written, and the user's notes come back.
TEST(SignalsScreen, ASignalWhileTbimageRunsEndsItAndTbcloneTidiesUp) {
    const std::string notes = "Stored notes\r\n";
    TempDir dir, drives;
    testing::makeArchive(dir.path(), "game.lis", 41, &notes);
    writeFile(dir / "logofile", "mine\r\n");
    const std::string blank(737'280, '\xF6');
    writeFile(drives / "drive-a.img", blank);
    LaunchOptions options("tbclone", dir.path(), {"a", "*.lis"});
    options.env["TARNBOX_DRIVE_A"] = (drives / "drive-a.img").string();
    ScreenSession s(options);
    ASSERT_TRUE(s.waitForText("1/1")) << s.capture().text();
    s.sendKey("Enter");
    ASSERT_TRUE(s.waitForText("Stored notes")) << s.capture().text();
    s.sendText("y");
    ASSERT_TRUE(s.waitForText("How many copies:")) << s.capture().text();
    s.sendText("1");
    s.sendKey("Enter");
    ASSERT_TRUE(s.waitForText("Insert a Disk", std::chrono::seconds(20))) << s.capture().text();
    ASSERT_TRUE(s.signal(SIGTERM));
    EXPECT_EQ(s.waitForExit(), 128 + SIGTERM) << s.capture().text();
    EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"game.lis", "logofile"}));
    EXPECT_EQ(readFile(dir / "logofile"), "mine\r\n");
    EXPECT_TRUE(readFile(drives / "drive-a.img") == blank);
}

}  // namespace
}  // namespace tb::screen
