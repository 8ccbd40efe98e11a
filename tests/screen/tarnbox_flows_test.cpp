// TARNBOX's flows as a program: a copy of it in a temporary folder with stand-in children
// beside it (scripts that log the words they get), driven by keys in tmux. Shows what the
// children receive, the parking of the notes around tbclone, that Ctrl+C and Ctrl+\ sent to
// TARNBOX while a child runs do not end it, that SIGTERM gives parked notes back, and what
// Quit leaves behind.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/screen/harness.h"
#include "tests/support/program_run.h"

namespace tb::screen {
namespace {

namespace fs = std::filesystem;
using tb::testing::readFile;
using tb::testing::writeFile;

// One script serves as every child: it logs its name and its words, then does the least of
// what the real child leaves in the Storage.
constexpr const char* kStandIn = R"sh(#!/bin/sh
name=$(basename "$0")
{ printf '%s' "$name"; for word in "$@"; do printf ' [%s]' "$word"; done; printf '\n'; } >> "$STANDIN_LOG"
case "$name" in
  tbnotes) printf 'notes of the day\r\n' > "$1" ;;
  tbimage) head -c "$STANDIN_ARCHIVE_BYTES" /dev/zero > "$2"; : > "${2%.lis}.img" ;;
  tbclone)
    [ -e logofile ] && echo "logofile seen by tbclone" >> "$STANDIN_LOG"
    echo "filebakk: $(cat filebakk)" >> "$STANDIN_LOG"
    kill -INT "$PPID"; kill -QUIT "$PPID"; sleep 0.2
    echo "stored notes" > logofile; rm logofile ;;
esac
exit 0
)sh";

class TarnboxFlows : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(bin());
        fs::create_directories(storage());
        fs::copy_file(testing::binDir() / "tarnbox", bin() / "tarnbox");
        for (const char* child : {"tbnotes", "tbimage", "tbcrush", "tbclone", "tbpurge"}) {
            writeFile(bin() / child, kStandIn);
            fs::permissions(bin() / child, fs::perms::owner_all);
        }
    }
    fs::path bin() const { return dir_ / "bin"; }
    fs::path storage() const { return dir_ / "storage"; }
    std::string log() const { return readFile(dir_ / "children.log"); }
    bool present(const char* name) const { return fs::exists(storage() / name); }

    LaunchOptions options(int archiveBytes) const {
        LaunchOptions o((bin() / "tarnbox").string(), storage());
        o.env["STANDIN_LOG"] = (dir_ / "children.log").string();
        o.env["STANDIN_ARCHIVE_BYTES"] = std::to_string(archiveBytes);
        return o;
    }

    // Waits until the log holds `lines` lines and the main screen is back.
    bool mainScreenAfter(ScreenSession& s, int lines) {
        return s.waitFor([&](const Screen& scr) {
            std::string l = log();
            return std::count(l.begin(), l.end(), '\n') >= lines && scr.contains("(Q) uit") &&
                   scr.contains("MAIN MENU");
        });
    }

    // Disk To File from the main screen: the name, then the drive answer ("" for Enter alone).
    void storeDiskette(ScreenSession& s, const char* key, const char* name, const char* drive) {
        s.sendText(key);
        ASSERT_TRUE(s.waitForText("Disk File Name:")) << s.capture().text();
        s.sendText(name);
        s.sendKey("Enter");
        answerDrive(s, drive);
    }
    void answerDrive(ScreenSession& s, const char* drive) {
        ASSERT_TRUE(s.waitForText("Drive A or B")) << s.capture().text();
        if (*drive) s.sendText(drive);
        s.sendKey("Enter");
    }
    // A List What prompt up to the Sort prompt, answered with the pattern and the sort key.
    void listWhat(ScreenSession& s, const char* key, const char* pattern, const char* sort) {
        s.sendText(key);
        ASSERT_TRUE(s.waitForText("List What ?")) << s.capture().text();
        if (*pattern) s.sendText(pattern);
        s.sendKey("Enter");
        ASSERT_TRUE(s.waitForText("Knock N or D")) << s.capture().text();
        s.sendText(sort);
    }

    testing::TempDir dir_;
};

TEST_F(TarnboxFlows, ChildrenGetTheirWordsNotesAreParkedAndQuitTidiesUp) {
    ScreenSession s(options(1300));
    ASSERT_TRUE(s.waitForText("(Q) uit")) << s.capture().text();

    storeDiskette(s, "d", "My Disk", "b");
    ASSERT_TRUE(mainScreenAfter(s, 3)) << log() << s.capture().text();
    EXPECT_EQ(readFile(storage() / "mydisk.lis").size(), 1300u);

    listWhat(s, "f", "", "d");
    answerDrive(s, "");
    ASSERT_TRUE(mainScreenAfter(s, 5)) << log() << s.capture().text();
    EXPECT_TRUE(s.running()) << "Ctrl+C or Ctrl+\\ during tbclone ended TARNBOX";
    EXPECT_EQ(readFile(storage() / "logofile"), "notes of the day\r\n");
    EXPECT_FALSE(present("filebakk"));

    s.sendText("q");
    EXPECT_EQ(s.waitForExit(), 1);
    EXPECT_EQ(log(),
              "tbnotes [logofile]\n"
              "tbimage [b] [mydisk.lis]\n"
              "tbcrush [a] [mydisk.lis] [logofile]\n"
              "tbclone [a] [*.lis] [ddd]\n"
              "filebakk: notes of the day\r\n");
    EXPECT_EQ(readFile(storage() / "logofile"), "notes of the day\r\n");
    EXPECT_FALSE(present("mydisk.img"));
    EXPECT_TRUE(present("mydisk.lis"));
}

TEST_F(TarnboxFlows, NotesParkedForFileToDiskComeBackWhenSigtermEndsTarnbox) {
    writeFile(storage() / "logofile", "mine");
    ScreenSession s(options(1300));
    ASSERT_TRUE(s.waitForText("(Q) uit")) << s.capture().text();
    s.sendText("f");
    ASSERT_TRUE(s.waitForText("List What ?")) << s.capture().text();
    ASSERT_TRUE(present("filebakk"));
    ASSERT_TRUE(s.signal(SIGTERM));
    EXPECT_EQ(s.waitForExit(), 128 + SIGTERM);
    EXPECT_EQ(readFile(storage() / "logofile"), "mine");
    EXPECT_FALSE(present("filebakk"));
}

TEST_F(TarnboxFlows, ASmallArchiveIsDeletedAndEraseDataRunsTbpurge) {
    writeFile(storage() / "old.lis", std::string(2000, 'x'));
    ScreenSession s(options(1199));
    ASSERT_TRUE(s.waitForText("(Q) uit")) << s.capture().text();
    storeDiskette(s, "D", "bad", "");
    ASSERT_TRUE(mainScreenAfter(s, 3)) << log() << s.capture().text();
    EXPECT_FALSE(present("bad.lis"));

    listWhat(s, "e", "*.LIS", "n");
    ASSERT_TRUE(mainScreenAfter(s, 4)) << log() << s.capture().text();
    s.sendText("q");
    EXPECT_EQ(s.waitForExit(), 1);
    EXPECT_EQ(log(),
              "tbnotes [logofile]\n"
              "tbimage [a] [bad.lis]\n"
              "tbcrush [a] [bad.lis] [logofile]\n"
              "tbpurge [*.lis] [nnn]\n");
    EXPECT_FALSE(present("bad.img"));
}

}  // namespace
}  // namespace tb::screen
