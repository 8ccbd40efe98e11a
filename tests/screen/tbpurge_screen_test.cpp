// tbpurge in a real terminal (tmux, 80 x 25) on a Storage of real archives, with the real
// tbcrush as its child; and the parking of the user's notes by both browsers on every way out.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "tests/browse/storage_fixture.h"
#include "tests/screen/harness.h"

namespace tb::screen {
namespace {

namespace fs = std::filesystem;
using testing::folderNames;
using testing::makeArchive;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// The two texts differ so that reading logofile shows whose notes it holds: those unpacked from an
// archive, or those that lay in the folder before the browser started.
const std::string kNotes = "Stored notes\r\n";
const std::string kUserNotes = "The user's own notes\r\n";

// A test that passes its own list replaces both default arguments, not just the pattern:
// purge(dir, {"*.*"}) starts tbpurge with a single argument.
LaunchOptions purge(const TempDir& dir, std::vector<std::string> args = {"*.lis", "ddd"}) {
    return LaunchOptions("tbpurge", dir.path(), std::move(args));
}

TEST(TbpurgeScreen, TheCounterOfALongListIsShortenedBesideTheFooter) {
    TempDir dir;
    // Counting from 10000 gives every name five digits, d10000.lis to d15000.lis. The files can be
    // empty because this test only lists them and never picks one.
    for (int i = 0; i < 5001; ++i) writeFile(dir / ("d" + std::to_string(10000 + i) + ".lis"), "");
    ScreenSession s(purge(dir, {"*.lis", "nnn"}));
    ASSERT_TRUE(s.waitForText("1/5k")) << s.capture().text();
    // The 27 cells are 21 of footer, one of frame, four of counter and the corner. At the end of
    // the list the counter grows to five cells, "5k/5k", and takes the frame cell, so it starts
    // right behind the footer. Written out, 5001/5001 would need nine cells and run into the
    // footer.
    EXPECT_EQ(s.capture().text(21, 16, 42), "ENTER=Select,Esc=Exit═1/5k╝");
    s.sendKey("End");
    ASSERT_TRUE(s.waitForText("5k/5k")) << s.capture().text();
    EXPECT_EQ(s.capture().text(21, 16, 42), "ENTER=Select,Esc=Exit5k/5k╝");
    s.sendKey("Escape");
    EXPECT_EQ(s.waitForExit(), 1);
}

TEST(TbpurgeScreen, NoticeWarningListAndErasingToAnEmptyList) {
    TempDir dir;
    makeArchive(dir.path(), "game.lis", 11, &kNotes);
    // Both archives hold the same notes, so "Stored notes" appears whichever entry is picked; the
    // names in the folder tell which archive was erased.
    fs::copy_file(dir / "game.lis", dir / "other.lis");
    writeFile(dir / "logofile", kUserNotes);
    // This file does not match *.lis, so the counter says 1/2 and not 1/3. It has to outlive every
    // pick below, which shows that the clearing up after a pick leaves other images alone.
    writeFile(dir / "backup.img", "the user's own image");
    ScreenSession s(purge(dir));
    ASSERT_TRUE(s.waitForText("1/2")) << s.capture().text();
    Screen scr = s.capture();
    EXPECT_EQ(scr.text(5, 18, 34), " Data In Storage ");
    EXPECT_EQ(scr.text(6, 49, 76), " YOU  ARE  GOING  TO  ERASE ");
    EXPECT_EQ(scr.text(8, 49, 76), "  ONCE ERASED, NO RECOVER!  ");
    EXPECT_EQ(scr.glyph(48, 5), "┌");
    EXPECT_EQ(scr.glyph(77, 9), "┘");
    EXPECT_EQ(scr.foreground(50, 6), 4);
    EXPECT_EQ(scr.background(50, 6), 2);
    EXPECT_EQ(scr.text(20, 46, 77), "   Please remember once ERASED  ");
    EXPECT_EQ(scr.text(21, 46, 77), "   data may NOT be recovered !  ");
    EXPECT_EQ(scr.foreground(50, 21), 14);
    EXPECT_EQ(scr.background(43, 10), 0);  // the list window's shadow
    // The user's notes have left the name logofile before any pick, so the notes unpacked from an
    // archive cannot overwrite them.
    EXPECT_FALSE(fs::exists(dir / "logofile"));
    EXPECT_EQ(readFile(dir / "backfile"), kUserNotes);

    // N: the extracted notes go, the archive stays.
    s.sendKey("Enter");
    ASSERT_TRUE(s.waitForText("ERASE FROM STORAGE ( Y/N )")) << s.capture().text();
    EXPECT_EQ(s.capture().text(3, 3, 14), "Stored notes");
    s.sendKey("n");
    ASSERT_TRUE(s.waitForText("1/2")) << s.capture().text();
    EXPECT_EQ(folderNames(dir.path()),
              (std::vector<std::string>{"backfile", "backup.img", "game.lis", "other.lis"}));

    // Y: the archive and its entry go, the counter shows one less.
    s.sendKey("Enter");
    ASSERT_TRUE(s.waitForText("Stored notes")) << s.capture().text();
    s.sendKey("y");
    ASSERT_TRUE(s.waitForText("1/1")) << s.capture().text();
    // Row 8 is the first row of the list: with GAME.LIS gone, the remaining entry has moved up
    // into it.
    EXPECT_EQ(s.capture().text(8, 12, 20), "OTHER.LIS");
    EXPECT_EQ(folderNames(dir.path()),
              (std::vector<std::string>{"backfile", "backup.img", "other.lis"}));

    s.sendKey("Enter");
    ASSERT_TRUE(s.waitForText("Stored notes")) << s.capture().text();
    s.sendKey("Y");
    ASSERT_TRUE(s.waitForText("0/0")) << s.capture().text();
    EXPECT_EQ(s.capture().text(8, 12, 40), std::string(29, ' '));
    s.sendKey("Enter");  // nothing to pick: the list runs on
    s.sendKey("Down");
    ASSERT_TRUE(s.waitForText("0/0")) << s.capture().text();
    EXPECT_TRUE(s.running());
    // Esc ends tbpurge with 1, also when the list is empty. The folder check then shows backfile
    // gone and logofile back, with both archives erased.
    s.sendKey("Escape");
    EXPECT_EQ(s.waitForExit(), 1);
    EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"backup.img", "logofile"}));
    EXPECT_EQ(readFile(dir / "logofile"), kUserNotes);
}

TEST(TbpurgeScreen, AnArchiveThatCannotBeDeletedKeepsItsEntry) {
    TempDir dir;
    makeArchive(dir.path(), "keep.lis", 12, &kNotes);
    // The two calls leave only read permission for the owner, so the notes can still be unpacked
    // and shown. POSIX lets a file be unlinked when its folder is writable, whatever the file's
    // own mode, so the refusal expected here depends on a check beyond the delete call itself.
    fs::permissions(dir / "keep.lis", fs::perms::all, fs::perm_options::remove);
    fs::permissions(dir / "keep.lis", fs::perms::owner_read, fs::perm_options::add);
    // Slow enough to read the reason during its pause.
    LaunchOptions options = purge(dir);
    options.env["TARNBOX_TIME_SCALE"] = "0.5";
    ScreenSession s(options);
    ASSERT_TRUE(s.waitForText("1/1")) << s.capture().text();
    s.sendKey("Enter");
    ASSERT_TRUE(s.waitForText("Stored notes")) << s.capture().text();
    s.sendKey("y");
    ASSERT_TRUE(s.waitForText("keep.lis is not erased: Permission denied")) << s.capture().text();
    ASSERT_TRUE(s.waitForText("1/1")) << s.capture().text();
    EXPECT_EQ(s.capture().text(8, 12, 19), "KEEP.LIS");
    // The unpacked notes are cleared away even though the erasing was refused. No backfile appears
    // because this folder had no logofile to park.
    EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"keep.lis"}));
    s.sendKey("Escape");
    EXPECT_EQ(s.waitForExit(), 1);
}

TEST(TbpurgeScreen, AnArchiveInAFolderWithoutWritePermissionKeepsItsEntry) {
    if (::geteuid() == 0) GTEST_SKIP() << "root deletes in folders without write permission";
    TempDir dir;
    makeArchive(dir.path(), "keep.lis", 12, &kNotes);
    ScreenSession s(purge(dir));
    ASSERT_TRUE(s.waitForText("1/1")) << s.capture().text();
    s.sendKey("Enter");
    ASSERT_TRUE(s.waitForText("Stored notes")) << s.capture().text();
    // Write permission goes only now, with the notes on the screen, because unpacking them needs a
    // writable folder.
    fs::permissions(dir.path(), fs::perms::owner_write, fs::perm_options::remove);
    s.sendKey("y");
    ASSERT_TRUE(s.waitForText("1/1")) << s.capture().text();
    s.sendKey("Escape");
    EXPECT_EQ(s.waitForExit(), 1);
    // Without write permission nothing in the folder can be deleted, so it is given back before
    // the temporary folder is cleared.
    fs::permissions(dir.path(), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_TRUE(fs::exists(dir / "keep.lis"));
}

TEST(TbpurgeScreen, TheParkedNotesAreNeverListed) {
    TempDir dir;
    makeArchive(dir.path(), "game.lis", 15, &kNotes);
    writeFile(dir / "logofile", kUserNotes);
    ScreenSession s(purge(dir, {"*.*"}));
    ASSERT_TRUE(s.waitForText("1/1")) << s.capture().text();
    EXPECT_FALSE(s.capture().contains("BACKFILE"));
    s.sendKey("Escape");
    EXPECT_EQ(s.waitForExit(), 1);
    // This pattern fits the name backfile but not game.lis. The browser ends by itself with 1, as
    // it does when no file matches. The first session has to be over by then, so that logofile is
    // back under its own name.
    ScreenSession only(purge(dir, {"back*"}));
    EXPECT_EQ(only.waitForExit(), 1);
    EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"game.lis", "logofile"}));
    EXPECT_EQ(readFile(dir / "logofile"), kUserNotes);
}

// Every way out of both browsers gives the user's notes their name back: Esc, no matching
// file, SIGTERM and SIGHUP, with "backfile" free or taken.
TEST(BrowserParking, TheUsersNotesGetTheirNameBackOnEveryWayOut) {
    // The trace prints the way as a number: 0 is Esc, 1 no match, 2 SIGTERM and 3 SIGHUP.
    enum class Way { Esc, NoMatch, Term, Hangup };
    struct Case {
        const char* program;
        Way way;
        bool backfileTaken;
    };
    // Each program goes through all four ways. Every way also runs with backfile free and with it
    // taken, though not always for the same program.
    const Case cases[] = {
        {"tbpurge", Way::Esc, false},    {"tbpurge", Way::NoMatch, false},
        {"tbpurge", Way::Term, false},   {"tbpurge", Way::Hangup, true},
        {"tbpurge", Way::Esc, true},     {"tbclone", Way::Esc, false},
        {"tbclone", Way::NoMatch, true}, {"tbclone", Way::Term, true},
        {"tbclone", Way::Hangup, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " way " + std::to_string(static_cast<int>(c.way)) +
                     (c.backfileTaken ? " backfile taken" : ""));
        TempDir dir;
        makeArchive(dir.path(), "game.lis", 13, &kNotes);
        writeFile(dir / "logofile", kUserNotes);
        if (c.backfileTaken) writeFile(dir / "backfile", "older");
        std::vector<std::string> args{"*.lis"};
        if (c.way == Way::NoMatch) args = {"*.xyz"};
        // tbclone takes an argument before the pattern, so its list becomes {"a", "*.lis"} or
        // {"a", "*.xyz"}.
        if (std::string(c.program) == "tbclone") args.insert(args.begin(), "a");
        ScreenSession s(LaunchOptions(c.program, dir.path(), args));
        if (c.way == Way::NoMatch) {
            EXPECT_EQ(s.waitForExit(), 1);
        } else {
            // Waiting for the counter makes sure that the list is up and the notes are parked
            // before the key or signal arrives.
            ASSERT_TRUE(s.waitForText("1/1")) << s.capture().text();
            EXPECT_FALSE(fs::exists(dir / "logofile"));
            if (c.way == Way::Esc) s.sendKey("Escape");
            if (c.way == Way::Term) s.signal(SIGTERM);
            if (c.way == Way::Hangup) s.signal(SIGHUP);
            // A signal gives 128 plus its number, 143 for SIGTERM and 129 for SIGHUP. Only Esc
            // differs between the programs: 0 from tbclone, 1 from tbpurge. One side is made a
            // std::string because == on two char pointers would compare addresses.
            const int code = c.way == Way::Term                    ? 128 + SIGTERM
                             : c.way == Way::Hangup                ? 128 + SIGHUP
                             : c.program == std::string("tbclone") ? 0
                                                                   : 1;
            EXPECT_EQ(s.waitForExit(), code);
        }
        EXPECT_EQ(readFile(dir / "logofile"), kUserNotes);
        std::vector<std::string> left{"game.lis", "logofile"};
        if (c.backfileTaken) left.insert(left.begin(), "backfile");
        EXPECT_EQ(folderNames(dir.path()), left);
        // A backfile that was there first keeps its contents, and the exact folder list above
        // rules out parked notes left under some other name.
        if (c.backfileTaken) {
            EXPECT_EQ(readFile(dir / "backfile"), "older");
        }
    }
}

TEST(BrowserParking, ASignalDuringAPickLeavesNothingOfThePick) {
    TempDir dir;
    makeArchive(dir.path(), "game.lis", 14, &kNotes);
    writeFile(dir / "logofile", kUserNotes);
    ScreenSession s(LaunchOptions("tbclone", dir.path(), {"a", "*.lis"}));
    ASSERT_TRUE(s.waitForText("1/1")) << s.capture().text();
    s.sendKey("Enter");
    ASSERT_TRUE(s.waitForText("Stored notes")) << s.capture().text();
    s.sendKey("y");
    ASSERT_TRUE(s.waitForText("How many copies:")) << s.capture().text();
    // The image shows that the pick has already put something into the folder, so the folder check
    // after the signal really tests its removal.
    EXPECT_TRUE(fs::exists(dir / "game.img"));
    s.signal(SIGTERM);
    EXPECT_EQ(s.waitForExit(), 128 + SIGTERM);
    EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"game.lis", "logofile"}));
    EXPECT_EQ(readFile(dir / "logofile"), kUserNotes);
}

}  // namespace
}  // namespace tb::screen
