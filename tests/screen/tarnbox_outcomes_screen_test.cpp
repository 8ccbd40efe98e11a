// TARNBOX with the real tbimage and tbcrush beside it, in tmux: the Esc key leaves the prompts
// that say "type ESC", a capture's count of failed track sides stays readable before the menu
// returns, and Quit deletes the images the run made (a partial one too) but none of the user's.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

#include "tests/screen/harness.h"
#include "tests/support/program_run.h"

namespace tb::screen {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::writeFile;

class TarnboxOutcomes : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(storage());
        fs::create_directories(drives());
        // 80 tracks of 9 sectors; drive A fails on head 1 of two tracks.
        writeFile(drives() / "a.img", std::string(737'280, 'a'));
        writeFile(drives() / "a.img.faults", "3 1 0x10\n7 1 0x10\n");
        writeFile(drives() / "b.img", std::string(737'280, 'b'));
        // The user's own images, kept in the Storage before TARNBOX starts.
        writeFile(storage() / "backup.img", "the user's backup");
        writeFile(storage() / "DISK1.IMG", "another image of the user's");
    }
    fs::path storage() const { return dir_ / "storage"; }
    fs::path drives() const { return dir_ / "drives"; }

    LaunchOptions options() const {
        LaunchOptions o((testing::binDir() / "tarnbox").string(), storage());
        o.env["TARNBOX_DRIVE_A"] = (drives() / "a.img").string();
        o.env["TARNBOX_DRIVE_B"] = (drives() / "b.img").string();
        o.env["TARNBOX_TIME_SCALE"] = "0.5";  // the 2-second pauses last one second
        return o;
    }

    static bool menuBack(ScreenSession& s, const char* gone) {
        return s.waitFor([&](const Screen& scr) {
            return scr.contains("(Q) uit") && scr.contains("MAIN MENU") && !scr.contains(gone);
        });
    }

    // Disk To File through its prompts: the name and the drive answer.
    static void toNotes(ScreenSession& s, const char* name, const char* drive) {
        s.sendText("d");
        ASSERT_TRUE(s.waitForText("Disk File Name:")) << s.capture().text();
        s.sendText(name);
        s.sendKey("Enter");
        ASSERT_TRUE(s.waitForText("Drive A or B")) << s.capture().text();
        s.sendText(drive);
        s.sendKey("Enter");
    }
    // ... and the notes left as they are.
    static void toPrompt(ScreenSession& s, const char* name, const char* drive) {
        ASSERT_NO_FATAL_FAILURE(toNotes(s, name, drive));
        // The notes editor comes first; leaving it unchanged writes no notes.
        ASSERT_TRUE(s.waitForText("New file")) << s.capture().text();
        s.sendKey("C-z");
    }
    // ... up to tbimage's operation panel.
    static void toOperationPanel(ScreenSession& s, const char* name, const char* drive) {
        ASSERT_NO_FATAL_FAILURE(toPrompt(s, name, drive));
        ASSERT_TRUE(s.waitForText("OPERATION PANEL")) << s.capture().text();
    }

    testing::TempDir dir_;
};

TEST_F(TarnboxOutcomes, EscLeavesThePromptsThatSayTypeEsc) {
    ScreenSession s(options());
    ASSERT_TRUE(s.waitForText("(Q) uit")) << s.capture().text();
    struct Prompt {
        const char* key;
        const char* shows;
    };
    for (const Prompt& p :
         {Prompt{"d", "Disk File Name:"}, Prompt{"f", "List What ?"}, Prompt{"e", "List What ?"}}) {
        SCOPED_TRACE(p.key);
        s.sendText(p.key);
        ASSERT_TRUE(s.waitForText(p.shows)) << s.capture().text();
        s.sendKey("Escape");  // the key alone, no Enter needed
        EXPECT_TRUE(menuBack(s, p.shows)) << s.capture().text();
    }
    s.sendText("q");
    EXPECT_EQ(s.waitForExit(), 1);
}

TEST_F(TarnboxOutcomes, DriveThatCannotBeUsedIsSaidBeforeTheMenuReturns) {
    LaunchOptions o = options();
    o.env["TARNBOX_DRIVE_A"] = drives().string();  // a folder is no drive
    ScreenSession s(o);
    ASSERT_TRUE(s.waitForText("(Q) uit")) << s.capture().text();
    ASSERT_NO_FATAL_FAILURE(toPrompt(s, "mydisk", ""));
    EXPECT_TRUE(s.waitForText("drive A cannot be used")) << s.capture().text();
    EXPECT_TRUE(menuBack(s, "cannot be used")) << s.capture().text();
    s.sendText("q");
    EXPECT_EQ(s.waitForExit(), 1);
}

// tbnotes refuses notes it could not save back; run from the menu, it says so on the screen
// before the next step draws over it.
TEST_F(TarnboxOutcomes, NotesThatCannotBeEditedAreSaidBeforeTheNextStep) {
    fs::create_directories(storage() / "logofile");  // a folder is no notes file
    ScreenSession s(options());
    ASSERT_TRUE(s.waitForText("(Q) uit")) << s.capture().text();
    ASSERT_NO_FATAL_FAILURE(toNotes(s, "mydisk", ""));
    const char* refusal = "tbnotes: logofile: it is a folder, not a file.";
    ASSERT_TRUE(s.waitForText(refusal)) << s.capture().text();
    // It stays for the pause (1.5 s here), not only for the moment before tbimage draws.
    std::this_thread::sleep_for(500ms);
    EXPECT_TRUE(s.capture().contains(refusal)) << s.capture().text();
    ASSERT_TRUE(s.waitForText("OPERATION PANEL")) << s.capture().text();
    s.sendKey("Escape");
    ASSERT_TRUE(menuBack(s, "OPERATION PANEL")) << s.capture().text();
    s.sendText("q");
    EXPECT_EQ(s.waitForExit(), 1);
    EXPECT_TRUE(fs::is_directory(storage() / "logofile"));
}

TEST_F(TarnboxOutcomes, ErrorCountIsSeenAndQuitKeepsTheUsersImages) {
    ScreenSession s(options());
    ASSERT_TRUE(s.waitForText("(Q) uit")) << s.capture().text();

    // Disk To File from drive A: two track sides fail.
    ASSERT_NO_FATAL_FAILURE(toOperationPanel(s, "mydisk", ""));
    s.sendKey("Enter");
    ASSERT_TRUE(s.waitForText("Copy Completed with 2 errors")) << s.capture().text();
    ASSERT_TRUE(menuBack(s, "OPERATION PANEL")) << s.capture().text();
    EXPECT_GE(fs::file_size(storage() / "mydisk.lis"), 1200u);
    EXPECT_FALSE(fs::exists(storage() / "mydisk.img"));

    // Drive B, stopped with Ctrl+C after the first track (both keys arrive at once): the
    // partial image stays until Quit.
    ASSERT_NO_FATAL_FAILURE(toOperationPanel(s, "other", "b"));
    s.sendText("\r\x03");
    ASSERT_TRUE(s.waitForText("Aborting")) << s.capture().text();
    ASSERT_TRUE(menuBack(s, "Aborting")) << s.capture().text();
    EXPECT_TRUE(fs::exists(storage() / "other.img"));

    s.sendText("q");
    EXPECT_EQ(s.waitForExit(), 1);
    EXPECT_FALSE(fs::exists(storage() / "other.img"));
    EXPECT_EQ(readFile(storage() / "backup.img"), "the user's backup");
    EXPECT_EQ(readFile(storage() / "DISK1.IMG"), "another image of the user's");
    EXPECT_TRUE(fs::exists(storage() / "mydisk.lis"));
}

}  // namespace
}  // namespace tb::screen
