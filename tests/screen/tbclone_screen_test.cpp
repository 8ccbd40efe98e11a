// tbclone in a real terminal (tmux, 80 x 25) on a Storage of real archives, with the real
// tbcrush and tbimage as its children and virtual diskettes as the drives.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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

// The Storage, and a folder of its own for the virtual diskette in drive A.
struct Storage {
    TempDir dir, drives;
    LaunchOptions options(std::vector<std::string> args = {"a", "*.lis", "nnn"}) const {
        LaunchOptions o("tbclone", dir.path(), std::move(args));
        o.env["TARNBOX_DRIVE_A"] = (drives / "drive-a.img").string();
        return o;
    }
};

const std::string kGameNotes = "Game disk\r\nsecond line \xFF end\r\n";

TEST(TbcloneScreen, NoticeListHeaderCounterAndScrollingPastThirteenEntries) {
    Storage s;
    makeArchive(s.dir.path(), "d101.lis", 1, &kGameNotes);
    for (int i = 2; i <= 20; ++i)
        fs::copy_file(s.dir / "d101.lis", s.dir / ("d" + std::to_string(100 + i) + ".lis"));
    for (int i = 1; i <= 20; ++i)
        testing::setDate(s.dir / ("d" + std::to_string(100 + i) + ".lis"),
                         testing::dosDate(1997, 3, 5), testing::dosTime(14, i));
    ScreenSession session(s.options());
    ASSERT_TRUE(session.waitForText("1/20")) << session.capture().text();
    Screen scr = session.capture();
    // The notice panel, yellow on green, with the fill's shadow at column 78 and row 22.
    EXPECT_EQ(scr.text(13, 46, 77), "      ====IMPORTANT=====        ");
    EXPECT_EQ(scr.text(20, 46, 77), " Please remember to change DISK ");
    EXPECT_EQ(scr.text(21, 46, 77), "   after each wanted COPYING !  ");
    EXPECT_EQ(scr.foreground(50, 13), 14);
    EXPECT_EQ(scr.background(50, 13), 2);
    EXPECT_EQ(scr.background(78, 13), 0);
    EXPECT_EQ(scr.foreground(78, 13), 8);
    EXPECT_EQ(scr.background(50, 22), 0);
    // The list window, its header and its first entries.
    EXPECT_EQ(scr.glyph(11, 5), "╔");
    EXPECT_EQ(scr.glyph(42, 21), "╝");
    EXPECT_EQ(scr.text(5, 19, 33), "Data In Storage");
    EXPECT_EQ(scr.text(21, 16, 36), "ENTER=Select,Esc=Exit");
    EXPECT_EQ(scr.text(6, 12, 39), "  FILENAME   │  DATE  │ TIME");
    EXPECT_EQ(scr.glyph(12, 7), "─");
    EXPECT_EQ(scr.glyph(41, 7), "─");
    EXPECT_EQ(scr.foreground(14, 6), 0);
    EXPECT_EQ(scr.text(8, 12, 40), "D101.LIS    │97/03/ 5│ 2:01p ");
    EXPECT_EQ(scr.text(20, 12, 40), "D113.LIS    │97/03/ 5│ 2:13p ");
    EXPECT_EQ(scr.text(21, 38, 41), "1/20");

    for (int i = 0; i < 13; ++i) session.sendKey("Down");
    ASSERT_TRUE(session.waitForText("14/20")) << session.capture().text();
    scr = session.capture();
    EXPECT_EQ(scr.text(21, 37, 41), "14/20");
    EXPECT_EQ(scr.text(8, 12, 20), "D102.LIS ");
    EXPECT_EQ(scr.text(20, 12, 20), "D114.LIS ");
    EXPECT_EQ(scr.background(12, 20), 1);  // the current entry
    EXPECT_EQ(scr.foreground(12, 20), 15);
    EXPECT_EQ(scr.background(12, 19), 3);

    session.sendKey("Escape");
    EXPECT_EQ(session.waitForExit(), 0);
    EXPECT_FALSE(session.capture().contains("Data In Storage"));
    EXPECT_EQ(folderNames(s.dir.path()).size(), 20u);
}

TEST(TbcloneScreen, APickShowsTheNotesAndNLeavesNoFileBehind) {
    Storage s;
    makeArchive(s.dir.path(), "game.lis", 2, &kGameNotes);
    const std::string other = "Other notes\r\n";
    makeArchive(s.dir.path(), "other.lis", 3, &other);
    writeFile(s.dir / "backup.img", "the user's own image");
    ScreenSession session(s.options());
    ASSERT_TRUE(session.waitForText("1/2")) << session.capture().text();
    session.sendKey("Enter");
    ASSERT_TRUE(session.waitForText("COPY TO DISK ( Y/N )")) << session.capture().text();
    Screen scr = session.capture();
    EXPECT_EQ(scr.text(2, 37, 44), "LOGOFILE");
    EXPECT_EQ(scr.text(3, 3, 15), "Game disk    ");
    EXPECT_EQ(scr.text(4, 3, 19), "second line \u00A0 end");  // 0xFF shows, and the text goes on
    EXPECT_EQ(scr.foreground(3, 3), 0);
    EXPECT_EQ(scr.background(3, 3), 3);
    EXPECT_TRUE(fs::exists(s.dir / "logofile"));

    session.sendKey("n");
    ASSERT_TRUE(session.waitForText("Last Checked Data")) << session.capture().text();
    scr = session.capture();
    EXPECT_EQ(scr.text(8, 51, 71), " Last Checked Data...");
    EXPECT_EQ(scr.text(9, 51, 71), "     GAME.LIS        ");
    EXPECT_EQ(scr.background(51, 8), 3);
    EXPECT_TRUE(scr.blink(51, 8));
    EXPECT_EQ(folderNames(s.dir.path()),
              (std::vector<std::string>{"backup.img", "game.lis", "other.lis"}));

    // The label stays; the next pick writes its own name over the last.
    session.sendKey("Down");
    session.sendKey("Enter");
    ASSERT_TRUE(session.waitForText("Other notes")) << session.capture().text();
    session.sendKey("x");
    ASSERT_TRUE(session.waitForText("OTHER.LIS")) << session.capture().text();
    EXPECT_EQ(session.capture().text(9, 51, 71), "     OTHER.LIS       ");
    session.sendKey("Escape");
    EXPECT_EQ(session.waitForExit(), 0);
    EXPECT_EQ(folderNames(s.dir.path()),
              (std::vector<std::string>{"backup.img", "game.lis", "other.lis"}));
}

TEST(TbcloneScreen, YWritesTwoCopiesThatEqualTheStoredImage) {
    Storage s;
    const std::string image = makeArchive(s.dir.path(), "game.lis", 4, &kGameNotes);
    writeFile(s.drives / "drive-a.img", std::string(image.size(), '\xF6'));
    writeFile(s.dir / "backup.img", "the user's own image");
    // Slow enough to see tbimage's "Copy Complete!" between the two copies.
    LaunchOptions options = s.options();
    options.env["TARNBOX_TIME_SCALE"] = "0.25";
    ScreenSession session(options);
    ASSERT_TRUE(session.waitForText("1/1")) << session.capture().text();
    session.sendKey("Enter");
    ASSERT_TRUE(session.waitForText("Game disk")) << session.capture().text();
    session.sendKey("y");
    ASSERT_TRUE(session.waitForText("How many copies:")) << session.capture().text();
    Screen scr = session.capture();
    EXPECT_EQ(scr.text(24, 31, 52), "   How many copies:   ");
    EXPECT_TRUE(scr.blink(35, 24));
    EXPECT_TRUE(fs::exists(s.dir / "game.img"));
    session.sendText("2");
    session.sendKey("Enter");
    ASSERT_TRUE(session.waitForText("Insert a Disk", std::chrono::seconds(20)))
        << session.capture().text();
    session.sendKey("Enter");
    ASSERT_TRUE(session.waitForText("Copy Complete!", std::chrono::seconds(20)))
        << session.capture().text();
    ASSERT_TRUE(session.waitFor(
        [](const Screen& now) {
            return now.contains("Insert a Disk") && !now.contains("Copy Complete!");
        },
        std::chrono::seconds(20)))
        << session.capture().text();
    session.sendKey("Enter");
    ASSERT_TRUE(session.waitForText("Last Checked Data", std::chrono::seconds(30)))
        << session.capture().text();
    EXPECT_TRUE(readFile(s.drives / "drive-a.img") == image);
    EXPECT_EQ(folderNames(s.dir.path()), (std::vector<std::string>{"backup.img", "game.lis"}));
    session.sendKey("Escape");
    EXPECT_EQ(session.waitForExit(), 0);
}

// Picks the one archive listed (its notes begin "Game disk"), answers Y, and waits for text.
::testing::AssertionResult pickAndAnswerY(ScreenSession& session, const std::string& text) {
    if (!session.waitForText("1/1"))
        return ::testing::AssertionFailure() << session.capture().text();
    session.sendKey("Enter");
    if (!session.waitForText("Game disk"))
        return ::testing::AssertionFailure() << session.capture().text();
    session.sendKey("y");
    if (!session.waitForText(text))
        return ::testing::AssertionFailure() << session.capture().text();
    return ::testing::AssertionSuccess();
}

// Picks the one archive, answers Y, and sees the pick refused with message on row 25 (no
// question for the copies), then back at the list.
::testing::AssertionResult refusedOnRow25(ScreenSession& session, const std::string& message) {
    if (::testing::AssertionResult picked = pickAndAnswerY(session, message); !picked)
        return picked;
    const Screen scr = session.capture();
    if (scr.text(25, 1, static_cast<int>(message.size())) != message ||
        scr.contains("How many copies:"))
        return ::testing::AssertionFailure() << scr.text();
    if (!session.waitForText("Last Checked Data"))
        return ::testing::AssertionFailure() << session.capture().text();
    return ::testing::AssertionSuccess();
}

// A disk image of the user's under the name of the stored one would be written in its place
// (the extraction keeps a newer file) and then deleted: the pick says so and touches nothing.
TEST(TbcloneScreen, AnImageOfTheUsersUnderTheStoredNameIsNeitherWrittenNorDeleted) {
    Storage s;
    const std::string image = makeArchive(s.dir.path(), "game.lis", 4, &kGameNotes);
    const std::string blank(image.size(), '\xF6');
    writeFile(s.drives / "drive-a.img", blank);
    writeFile(s.dir / "game.img", "the user's own image");
    LaunchOptions options = s.options();
    options.env["TARNBOX_TIME_SCALE"] = "1";  // the message stays for its two seconds
    ScreenSession session(options);
    ASSERT_TRUE(refusedOnRow25(session, " GAME.IMG is in the way: move it, then pick again "));
    EXPECT_EQ(readFile(s.dir / "game.img"), "the user's own image");
    EXPECT_TRUE(readFile(s.drives / "drive-a.img") == blank);
    EXPECT_EQ(folderNames(s.dir.path()), (std::vector<std::string>{"game.img", "game.lis"}));
    session.sendKey("Escape");
    EXPECT_EQ(session.waitForExit(), 0);
}

TEST(TbcloneScreen, ArchiveWithoutNotesSaysSoAndLettersInTheCopiesRunNothing) {
    Storage s;
    makeArchive(s.dir.path(), "bare.lis", 5, nullptr);
    ScreenSession session(s.options());
    ASSERT_TRUE(session.waitForText("1/1")) << session.capture().text();
    session.sendKey("Enter");
    ASSERT_TRUE(session.waitForText("can't find logofile")) << session.capture().text();
    Screen scr = session.capture();
    EXPECT_EQ(scr.text(17, 27, 47), " can't find logofile ");
    EXPECT_EQ(scr.text(18, 27, 55), " Press N to return to Listing");
    session.sendKey("Y");
    ASSERT_TRUE(session.waitForText("How many copies:")) << session.capture().text();
    session.sendText("3x");
    session.sendKey("Enter");
    ASSERT_TRUE(session.waitForText("Last Checked Data")) << session.capture().text();
    EXPECT_EQ(folderNames(s.dir.path()), (std::vector<std::string>{"bare.lis"}));
    EXPECT_FALSE(fs::exists(s.drives / "drive-a.img"));  // tbimage never ran
    session.sendKey("Escape");
    EXPECT_EQ(session.waitForExit(), 0);
}

// An archive (made in a folder of its own) of the given files, each with its modification time.
void makeArchiveOf(const fs::path& storage, const std::string& archive,
                   const std::vector<std::pair<std::string, std::string>>& files,
                   fs::file_time_type when) {
    TempDir work;
    auto word = [](const std::string& name) { return name[0] == '-' ? "./" + name : name; };
    std::vector<std::string> args{"a", word(archive)};
    for (const auto& [name, bytes] : files) {
        writeFile(work / name, bytes);
        fs::last_write_time(work / name, when);
        args.push_back(word(name));
    }
    testing::RunOptions options;
    options.cwd = work.path();
    const testing::RunResult r = testing::runProgram("tbcrush", args, options);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    fs::copy_file(work / archive, storage / archive);
}

// An archive copied in from elsewhere may hold more than a stored diskette: on Y only its
// image comes out, so the parked notes (backfile) and the other stored diskettes stay as they
// are, however much newer the archive's entries of those names are.
TEST(TbcloneScreen, YExtractsOnlyTheImageOfThePickedArchive) {
    for (const std::string base : {"game"}) {
        Storage s;
        const fs::file_time_type old = fs::file_time_type::clock::now() - std::chrono::hours(48);
        writeFile(s.dir / "backfile", "the user's parked notes\r\n");
        fs::last_write_time(s.dir / "backfile", old);
        writeFile(s.dir / "other.lis", "another stored diskette");
        fs::last_write_time(s.dir / "other.lis", old);
        makeArchiveOf(s.dir.path(), base + ".lis",
                      {{base + ".img", testing::diskImage(8)},
                       {"logofile", kGameNotes},
                       {"backfile", "foreign notes\r\n"},
                       {"other.lis", "a foreign archive"},
                       {"stray.txt", "left behind"}},
                      fs::file_time_type::clock::now());
        const std::string archive = readFile(s.dir / (base + ".lis"));
        ScreenSession session(s.options());
        ASSERT_TRUE(session.waitForText("1/2")) << base << session.capture().text();
        session.sendKey("Enter");
        ASSERT_TRUE(session.waitForText("Game disk")) << base << session.capture().text();
        session.sendKey("y");
        ASSERT_TRUE(session.waitForText("How many copies:")) << base << session.capture().text();
        EXPECT_TRUE(readFile(s.dir / (base + ".img")) == testing::diskImage(8)) << base;
        session.sendText("x");  // a letter: nothing is written
        session.sendKey("Enter");
        ASSERT_TRUE(session.waitForText("Last Checked Data")) << base << session.capture().text();
        std::vector<std::string> kept{"backfile", base + ".lis", "other.lis"};
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(folderNames(s.dir.path()), kept) << base;
        EXPECT_EQ(readFile(s.dir / "backfile"), "the user's parked notes\r\n") << base;
        EXPECT_EQ(readFile(s.dir / "other.lis"), "another stored diskette") << base;
        EXPECT_TRUE(readFile(s.dir / (base + ".lis")) == archive) << base;
        session.sendKey("Escape");
        EXPECT_EQ(session.waitForExit(), 0) << base;
    }
}

// tbimage writes no image whose name does not begin with a letter, and one that begins with '-'
// cannot be named to tbcrush exactly: nothing is extracted, so no other entry (here one that
// "?GAME.IMG" would also match, newer than the user's file of that name) reaches the Storage.
TEST(TbcloneScreen, AnImageWhoseNameBeginsWithADashIsNeitherExtractedNorWritten) {
    Storage s;
    writeFile(s.dir / "xgame.img", "the user's own image");
    fs::last_write_time(s.dir / "xgame.img",
                        fs::file_time_type::clock::now() - std::chrono::hours(48));
    makeArchiveOf(s.dir.path(), "-game.lis",
                  {{"-game.img", testing::diskImage(8)},
                   {"logofile", kGameNotes},
                   {"xgame.img", "a foreign image"}},
                  fs::file_time_type::clock::now());
    const std::string blank(testing::diskImage(8).size(), '\xF6');
    writeFile(s.drives / "drive-a.img", blank);
    LaunchOptions options = s.options();
    options.env["TARNBOX_TIME_SCALE"] = "1";  // the message stays for its two seconds
    ScreenSession session(options);
    ASSERT_TRUE(
        refusedOnRow25(session, " -GAME.IMG does not begin with a letter: nothing to copy "));
    EXPECT_EQ(folderNames(s.dir.path()), (std::vector<std::string>{"-game.lis", "xgame.img"}));
    EXPECT_EQ(readFile(s.dir / "xgame.img"), "the user's own image");
    EXPECT_TRUE(readFile(s.drives / "drive-a.img") == blank);
    session.sendKey("Escape");
    EXPECT_EQ(session.waitForExit(), 0);
}

TEST(TbcloneScreen, AnArchiveWithoutItsImageSaysSoAndTouchesNothing) {
    Storage s;
    makeArchiveOf(s.dir.path(), "game.lis",
                  {{"logofile", kGameNotes}, {"other.img", "another diskette's image"}},
                  fs::file_time_type::clock::now());
    writeFile(s.dir / "backup.img", "the user's own image");
    LaunchOptions options = s.options();
    options.env["TARNBOX_TIME_SCALE"] = "1";  // the message stays for its two seconds
    ScreenSession session(options);
    ASSERT_TRUE(refusedOnRow25(session, " GAME.IMG is not in this archive: nothing to copy "));
    EXPECT_EQ(folderNames(s.dir.path()), (std::vector<std::string>{"backup.img", "game.lis"}));
    EXPECT_EQ(readFile(s.dir / "backup.img"), "the user's own image");
    EXPECT_FALSE(fs::exists(s.drives / "drive-a.img"));  // tbimage never ran
    session.sendKey("Escape");
    EXPECT_EQ(session.waitForExit(), 0);
}

// An image whose CRC fails comes out of the extraction whole, and the extraction ends with 1:
// it is named damaged on row 25 and never written; the pick deletes it as its own.
TEST(TbcloneScreen, ADamagedImageIsNeverWritten) {
    Storage s;
    makeArchiveOf(s.dir.path(), "game.lis",
                  {{"game.img", testing::diskImage(3)}, {"logofile", kGameNotes}},
                  fs::file_time_type::clock::now());
    // The stored CRC of the first entry (GAME.IMG) one off, the header's own sum kept right.
    std::string archive = readFile(s.dir / "game.lis");
    const std::size_t crcAt = static_cast<unsigned char>(archive[0]);
    archive[crcAt] = static_cast<char>(archive[crcAt] + 1);
    archive[1] = static_cast<char>(archive[1] + 1);
    writeFile(s.dir / "game.lis", archive);
    const std::string blank(737'280, '\xF6');
    writeFile(s.drives / "drive-a.img", blank);
    LaunchOptions options = s.options();
    options.env["TARNBOX_TIME_SCALE"] = "1";  // the message stays for its two seconds
    ScreenSession session(options);
    ASSERT_TRUE(refusedOnRow25(session, " GAME.IMG is damaged in this archive: nothing to copy "));
    EXPECT_EQ(folderNames(s.dir.path()), (std::vector<std::string>{"game.lis"}));
    EXPECT_TRUE(readFile(s.drives / "drive-a.img") == blank);
    session.sendKey("Escape");
    EXPECT_EQ(session.waitForExit(), 0);
}

TEST(TbcloneScreen, ANameBeginningWithAMinusIsReadAsAFile) {
    Storage s;
    const std::string notes = "Minus disk\r\n";
    makeArchive(s.dir.path(), "-disk.lis", 6, &notes);
    ScreenSession session(s.options());
    ASSERT_TRUE(session.waitForText("-DISK.LIS")) << session.capture().text();
    session.sendKey("Enter");
    ASSERT_TRUE(session.waitForText("Minus disk")) << session.capture().text();
    session.sendKey("n");
    ASSERT_TRUE(session.waitForText("Last Checked Data")) << session.capture().text();
    EXPECT_EQ(folderNames(s.dir.path()), (std::vector<std::string>{"-disk.lis"}));
    session.sendKey("Escape");
    EXPECT_EQ(session.waitForExit(), 0);
}

TEST(TbcloneScreen, WithoutAPatternOrAMatchItEndsWithOne) {
    Storage s;
    ScreenSession none(s.options({"a"}));
    EXPECT_EQ(none.waitForExit(), 1);
    ScreenSession nomatch(s.options({"a", "*.xyz", "ddd"}));
    EXPECT_EQ(nomatch.waitForExit(), 1);
}

}  // namespace
}  // namespace tb::screen
