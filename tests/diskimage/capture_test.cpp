// Diskette to image on virtual drives in a temporary folder: whole captures handed to the real
// archiver, the give-up rules, no diskette, Esc during the transfer, and names that make none.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <optional>

#include "diskimage/transfer.h"
#include "platform/shell.h"
#include "platform/signals.h"
#include "tests/diskimage/support.h"

namespace tb::diskimage {
namespace {

using namespace tb::testing;

// A capture of drive A, a virtual diskette in the folder, with the archiver command recorded
// and the image kept aside (as "kept.img") before the archiver runs.
struct Capture {
    InFolder folder;
    std::filesystem::path diskette = folder / "drive-a.img";
    std::vector<std::string> commands;
    bool realArchiver = false;
    std::function<void(int track, int head, int count)> beforeRead;
    std::function<std::uint8_t(int track, int head, int sector, int count)> failRead;
    std::function<void()> atArchiver;  // called when the archiver command runs
    std::string limit;                 // what the drive cannot reach, when set
    int resets = 0;                    // of the drive, in the last run

    int run(ScriptedTerminal& t, const std::string& archive) {
        std::unique_ptr<DisketteDrive> inner = openDiskette(diskette.string());
        RecordingDrive drive(*inner);
        drive.beforeRead = beforeRead;
        drive.failRead = failRead;
        drive.limit = limit;
        int code = runCapture(t, drive, {0, archive}, [&](Terminal* term, std::string_view line) {
            commands.emplace_back(line);
            if (atArchiver) atArchiver();
            std::string image = std::string(line.substr(line.rfind(' ') + 1));
            if (std::filesystem::exists(image)) std::filesystem::copy_file(image, "kept.img");
            return realArchiver ? runCommandLine(term, line) : 0;
        });
        resets = drive.resets;
        return code;
    }
};

// Finds the suite's programs for the command runner, which looks beside the test binary first.
void archiverOnPath() {
    // The old value is copied into the string before setenv replaces it. The change then stays in
    // force for the rest of the test process.
    std::string path = binDir().string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
    ::setenv("PATH", path.c_str(), 1);
}

// The archive holds the image: extracted by tbcrush elsewhere, it is the diskette again.
void expectArchivedImage(const std::filesystem::path& archive, const std::string& diskette) {
    // Extraction happens in a fresh folder, so the image found there can only come from the
    // archive and not from the capture itself.
    TempDir out;
    std::filesystem::copy_file(archive, out / "mydisk.lis");
    RunOptions options;
    options.cwd = out.path();
    RunResult r = runProgram("tbcrush", {"x", "mydisk.lis"}, options);
    // ASSERT leaves only this helper, not the test that called it; its use here is to avoid
    // reading a file that was never extracted.
    ASSERT_TRUE(std::filesystem::exists(out / "mydisk.img")) << r.exitCode;
    EXPECT_TRUE(readFile(out / "mydisk.img") == diskette);
}

TEST(Capture, FilledHighDensityDisketteGoesIntoTheArchive) {
    Capture c;
    archiverOnPath();
    c.realArchiver = true;
    const std::string disk = readFile(fixtureDir() / "fd-bins.img");
    // 80 tracks * 2 heads * 18 sectors * 512 bytes = 1474560. Checking the fixture first keeps a
    // wrong file from looking like a fault in the capture.
    ASSERT_EQ(disk.size(), 1'474'560u);
    writeFile(c.diskette, disk);
    ScriptedTerminal t("\r");
    EXPECT_EQ(c.run(t, "mydisk.lis"), kExitFinished);
    EXPECT_EQ(c.commands, std::vector<std::string>{"tbcrush a mydisk.lis mydisk.img"});
    EXPECT_TRUE(readFile("kept.img") == disk);  // all 80 tracks, byte for byte
    EXPECT_FALSE(std::filesystem::exists("mydisk.img"));
    std::string screen = t.now();
    EXPECT_NE(screen.find("MAX_Tracks : 80 "), std::string::npos);
    EXPECT_NE(screen.find("MAX_Sectors: 18 "), std::string::npos);
    EXPECT_NE(screen.find("DISK TYPE  : DS/HD "), std::string::npos);
    // The screen counts tracks from 1 but heads from 0, so the last side, track 79 head 1 for the
    // drive, is shown as track 80, head 1.
    EXPECT_NE(screen.find("Track 80, Head 1 : 0x00"), std::string::npos);
    EXPECT_NE(screen.find("   Copy Complete  ! "), std::string::npos);
    // The full progress bar has 38 cells, all filled only once the last track is done.
    EXPECT_EQ(t.console().rowText(11).substr(29, 38), std::string(38, '\xDB'));
    expectArchivedImage(c.folder / "mydisk.lis", disk);
}

TEST(Capture, FortyTrackDisketteGivesTheSmallImage) {
    Capture c;
    const std::string disk = readFile(fixtureDir() / "fd-360.img");
    // 40 * 2 * 9 * 512 = 368640. The same code must find both the smaller track count and the
    // smaller sector count by probing.
    ASSERT_EQ(disk.size(), 368'640u);
    writeFile(c.diskette, disk);
    ScriptedTerminal t("\r");
    EXPECT_EQ(c.run(t, "MyDisk"), kExitFinished);
    // The name is put into lower case for the command, but the archive gets no extension here;
    // that is left to tbcrush.
    EXPECT_EQ(c.commands, std::vector<std::string>{"tbcrush a mydisk mydisk.img"});
    EXPECT_TRUE(readFile("kept.img") == disk);
    EXPECT_TRUE(t.shown("MAX_Tracks : 40 "));
    EXPECT_TRUE(t.shown("DISK TYPE  : DS/DD "));
}

TEST(Capture, ASignalThatEndsTheArchiverTakesTheImageAlong) {
    Capture c;
    writeFile(c.diskette, readFile(fixtureDir() / "fd-360.img"));
    c.atArchiver = [] { throw ProgramEnd{128 + 15}; };  // as the runner ends after a SIGTERM
    ScriptedTerminal t("\r");
    try {
        c.run(t, "mydisk.lis");
        ADD_FAILURE() << "the capture went on after the signal";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.code, 143);
    }
    EXPECT_FALSE(std::filesystem::exists("mydisk.img"));
}

TEST(Capture, FirstTrackSideStatusLine) {
    Capture c;
    writeFile(c.diskette, patternedDiskette(737'280));
    ScriptedTerminal t("\r");
    std::string line;
    Cell first;
    c.beforeRead = [&](int track, int head, int count) {
        // Probes read one sector at a time, so count > 1 picks out the real transfer. Just before
        // head 1 of track 0 is read, the screen must already show the result of head 0, which is
        // track 1, head 0 in the screen's counting.
        if (track == 0 && head == 1 && count > 1) {
            line = t.console().rowText(19).substr(29, 22);
            first = t.console().cell(30, 19);
        }
    };
    EXPECT_EQ(c.run(t, "mydisk.lis"), kExitFinished);
    EXPECT_EQ(line, "Track 1, Head 0 : 0x00");
    EXPECT_EQ(first.attr, makeAttribute(14, 6));  // yellow on brown
}

std::uint8_t firstSideBad(int track, int head, int, int count) {
    return track == 0 && head == 0 && count > 1 ? diskstatus::BadSector : diskstatus::Ok;
}

// Faults on head 1 only: the probes read head 0, so every case probes as 80 x 18.
std::string headOneFaults(int sides, const char* status) {
    std::string text;
    // Each line holds track, head and status. For 2 sides with "0x10" the text is "0 1 0x10" and
    // "1 1 0x10", so the count of faults equals the count of failed sides.
    for (int track = 0; track < sides; ++track)
        text += std::to_string(track) + " 1 " + status + "\n";
    return text;
}

TEST(Capture, FailedTrackSidesAndBadFlags) {
    struct Case {
        const char* what;
        std::string faults;
        bool badFirstSide;  // 0x0A on the transfer of track 0, head 0
        int exitCode;
        const char* shown;
        bool archived;
    };
    const Case cases[] = {
        {"17 failed sides finish", headOneFaults(17, "0x10"), false, kExitFinished,
         "Copy Completed with 17 errors", true},
        {"the 18th failed side gives up", headOneFaults(18, "0x04"), false, kExitGaveUp,
         "Aborted: Too many errors", false},
        {"bad sector on the first side", "", true, kExitGaveUp, " Bad Disk Sectors !", false},
        {"bad track later on", "5 1 0x0B\n", false, kExitGaveUp, " Bad Disk Tracks !", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Capture c;
        const std::string disk = patternedDiskette(1'474'560);
        writeFile(c.diskette, disk);
        writeFile(c.diskette.string() + ".faults", k.faults);
        if (k.badFirstSide) c.failRead = firstSideBad;
        ScriptedTerminal t("\r");
        EXPECT_EQ(c.run(t, "mydisk.lis"), k.exitCode);
        EXPECT_NE(t.now().find(k.shown), std::string::npos) << t.now();
        EXPECT_FALSE(std::filesystem::exists("mydisk.img"));
        EXPECT_EQ(c.commands.size(), k.archived ? 1u : 0u);
        if (k.archived) {
            // Failed sides are zeros in an image of full length and layout.
            std::string kept = readFile("kept.img");
            ASSERT_EQ(kept.size(), disk.size());
            const std::size_t side = 18 * 512;
            EXPECT_EQ(kept.substr(side, side), std::string(side, '\0'));    // track 0 head 1
            EXPECT_TRUE(kept.substr(0, side) == disk.substr(0, side));      // track 0 head 0
            EXPECT_TRUE(kept.substr(34 * side) == disk.substr(34 * side));  // track 17 on
        }
    }
}

// The 1.44 MB diskette with the given sectors (track, head, sector) as zeros.
std::string withZeroSectors(std::string disk, std::initializer_list<std::array<int, 3>> sectors) {
    for (const auto& [track, head, sector] : sectors)
        std::fill_n(disk.begin() + ((track * 2 + head) * 18 + sector - 1) * 512, 512, '\0');
    return disk;
}

TEST(Capture, DamagedSectorsAloneAreLostAndNamed) {
    Capture c;
    const std::string disk = patternedDiskette(1'474'560);
    writeFile(c.diskette, disk);
    // Every read that includes one of these sectors fails: so does the read of its track side.
    writeFile(c.diskette.string() + ".faults", "5 1 0x10 7\n30 0 0x20 3\n30 0 0x20 4\n");
    ScriptedTerminal t("\r");
    std::string report, below;  // rows 20 and 21 from column 30 as the archiver starts
    c.atArchiver = [&] {
        report = t.console().rowText(20).substr(29, 28);
        below = t.console().rowText(21).substr(29, 16);
    };
    EXPECT_EQ(c.run(t, "mydisk.lis"), kExitFinished);
    EXPECT_EQ(c.commands.size(), 1u);
    EXPECT_TRUE(readFile("kept.img") == withZeroSectors(disk, {{5, 1, 7}, {30, 0, 3}, {30, 0, 4}}));
    EXPECT_EQ(report, "Copy Completed with 2 errors");
    EXPECT_EQ(below, " 3 sectors lost ");
    const std::string screen = t.now();
    EXPECT_NE(
        screen.find("tbimage: lost: track 5, head 1, sector 7 (zeros at bytes 104448-104959)"),
        std::string::npos)
        << screen;
    EXPECT_NE(screen.find("tbimage: lost: track 30, head 0, sectors 3-4 (zeros at bytes "
                          "553984-555007)"),
              std::string::npos);
}

TEST(Capture, SectorsThatReadOnALaterRoundAreKept) {
    // Track 3, head 0 fails as a whole side; its sector 5 fails its first `misses` reads of its
    // own, with `status`. Rounds are three, with a drive reset before the second and the third.
    struct Case {
        int misses;
        std::uint8_t status;
        unsigned errors;  // failed track sides counted
        int extraResets;  // beyond the four of the presence test and the reset sequence
        bool sectorKept;
    };
    const Case cases[] = {
        {0, 0x10, 0, 0, true},  // the side's read failed, each sector read at once
        {1, 0x10, 0, 1, true},
        {2, 0x04, 0, 2, true},
        {3, 0x10, 1, 2, false},
        {3, diskstatus::BadSector, 1, 2, false},  // no give-up: only the side's status decides
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.misses);
        SCOPED_TRACE(k.status);
        Capture c;
        const std::string disk = patternedDiskette(1'474'560);
        writeFile(c.diskette, disk);
        int misses = 0;
        c.failRead = [&](int track, int head, int sector, int count) -> std::uint8_t {
            if (track != 3 || head != 0) return diskstatus::Ok;
            if (count > 1) return diskstatus::CrcError;
            if (sector == 5 && misses < k.misses) return ++misses, k.status;
            return diskstatus::Ok;
        };
        ScriptedTerminal t("\r");
        EXPECT_EQ(c.run(t, "mydisk.lis"), kExitFinished);
        EXPECT_EQ(c.resets, 4 + k.extraResets);
        if (k.errors == 0) {
            EXPECT_TRUE(t.shown("   Copy Complete  ! "));
            EXPECT_FALSE(t.shown("lost"));
            EXPECT_TRUE(readFile("kept.img") == disk);
        } else {
            EXPECT_TRUE(t.shown("Copy Completed with 1 errors"));
            EXPECT_TRUE(t.shown(" 1 sector lost "));
            EXPECT_TRUE(t.shown("tbimage: lost: track 3, head 0, sector 5 "));
            EXPECT_TRUE(readFile("kept.img") == withZeroSectors(disk, {{3, 0, 5}}));
        }
    }
}

TEST(Capture, OnlySidesWithALostSectorCountTowardsTheLimit) {
    // Eighteen sides on head 1 whose whole-side read fails: with a sector lost on each the
    // capture gives up as before; when every sector reads on its own it finishes clean.
    for (bool sectorLost : {true, false}) {
        SCOPED_TRACE(sectorLost);
        Capture c;
        const std::string disk = patternedDiskette(1'474'560);
        writeFile(c.diskette, disk);
        c.failRead = [&](int track, int head, int sector, int count) -> std::uint8_t {
            if (head != 1 || track >= 18) return diskstatus::Ok;
            return count > 1 || (sectorLost && sector == 9) ? diskstatus::CrcError : diskstatus::Ok;
        };
        ScriptedTerminal t("\r");
        EXPECT_EQ(c.run(t, "mydisk.lis"), sectorLost ? kExitGaveUp : kExitFinished);
        EXPECT_EQ(t.shown("Aborted: Too many errors"), sectorLost);
        if (!sectorLost) {
            EXPECT_TRUE(t.shown("   Copy Complete  ! "));
            EXPECT_TRUE(readFile("kept.img") == disk);
        }
        EXPECT_FALSE(std::filesystem::exists("mydisk.img"));
    }
}

TEST(Capture, NoDisketteThenEscAtThePanel) {
    Capture c;  // nothing at the drive's path
    // Enter starts the capture and Esc answers the second prompt, which appears because no
    // diskette was found.
    ScriptedTerminal t("\r\x1B");
    EXPECT_EQ(c.run(t, "mydisk.lis"), kExitFailed);
    ASSERT_EQ(t.prompts.size(), 2u);
    EXPECT_NE(t.prompts[1].find(" ENTER with a DISK in drive "), std::string::npos);
    EXPECT_NE(t.now().find("        Operation abort       "), std::string::npos);
    EXPECT_TRUE(c.commands.empty());
    EXPECT_FALSE(std::filesystem::exists("mydisk.img"));
    EXPECT_TRUE(t.shown("    No Disk in Drive !    "));
}

TEST(Capture, NoDisketteMessageThenTheDiskIsInserted) {
    Capture c;
    ScriptedTerminal t("\r\r");
    const std::string disk = patternedDiskette(737'280);
    // The script has two keys, and this hook puts the diskette in place just before the second
    // one. The capture has to look at the drive again after that key instead of keeping its first
    // result.
    t.beforeKey[2] = [&] { writeFile(c.diskette, disk); };
    EXPECT_EQ(c.run(t, "mydisk.lis"), kExitFinished);
    EXPECT_TRUE(t.shown("    No Disk in Drive !    "));
    EXPECT_TRUE(readFile("kept.img") == disk);
}

TEST(Capture, EscOrCtrlCDuringTheTransferLeavesThePartialImage) {
    for (int key : {kEsc, 3}) {
        Capture c;
        writeFile(c.diskette, patternedDiskette(1'474'560));
        ScriptedTerminal t("\r");
        // The keyboard is looked at once after each track. Tracks 0, 1 and 2 take looks 1 to 3;
        // the 'x' found by the third is thrown away and costs look 4, so look 5 comes after track
        // 3.
        t.pollKeys[3] = 'x';  // other keys are passed over (and take a look of their own)
        t.pollKeys[5] = key;  // after track 3
        EXPECT_EQ(c.run(t, "mydisk.lis"), kExitFailed);
        EXPECT_NE(t.now().find("  Aborting"), std::string::npos);
        // Four whole tracks, 0 to 3, were written: 4 * 2 * 18 * 512 = 73728 bytes. Unlike giving
        // up on errors, a stop by the user keeps this file.
        EXPECT_EQ(std::filesystem::file_size("mydisk.img"), 4u * 2 * 18 * 512);
        EXPECT_TRUE(c.commands.empty());
    }
}

TEST(Capture, NamesWithoutALetterFirstReadNothing) {
    struct Case {
        const char* name;
        std::size_t diskBytes;
        const char* says;
    };
    const Case cases[] = {
        {"1disk.lis", 737'280, "Name must begin with a letter"},
        {"-x.lis", 737'280, "Name must begin with a letter"},
        {"", 737'280, "Name must begin with a letter"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Capture c;
        writeFile(c.diskette, patternedDiskette(k.diskBytes));
        ScriptedTerminal t("\r");
        EXPECT_EQ(c.run(t, k.name), kExitFailed);
        EXPECT_NE(t.now().find(k.says), std::string::npos) << t.now();
        EXPECT_EQ(t.now().find("Copy Complete"), std::string::npos);
        EXPECT_TRUE(c.commands.empty());
        for (const auto& entry : std::filesystem::directory_iterator(c.folder.path()))
            EXPECT_EQ(entry.path().filename(), "drive-a.img");
    }
}

TEST(Capture, DisketteTheDriveCannotReadWholeIsRefused) {
    Capture c;
    writeFile(c.diskette, patternedDiskette(1'474'560));
    c.limit = "/dev/fd0: reads only 80 of its 82 tracks";
    int sideReads = 0;
    c.beforeRead = [&](int, int, int count) { sideReads += count > 1; };
    ScriptedTerminal t("\r");
    EXPECT_EQ(c.run(t, "mydisk.lis"), kExitFailed);
    EXPECT_EQ(sideReads, 0);
    EXPECT_TRUE(t.shown("Drive cannot read it whole"));
    EXPECT_TRUE(t.shown("Nothing read, nothing stored"));
    EXPECT_NE(t.now().find("tbimage: " + c.limit), std::string::npos) << t.now();
    EXPECT_TRUE(c.commands.empty());
    EXPECT_FALSE(std::filesystem::exists("mydisk.img"));
}

// 80 tracks of 40 sectors: a format whose image no geometry stands for.
class WideDrive : public DisketteDrive {
public:
    std::uint8_t reset() override { return diskstatus::Ok; }
    std::uint8_t readSectors(int t, int, int s, int n, std::span<std::uint8_t>) override {
        return t < 80 && s + n - 1 <= 40 ? diskstatus::Ok : diskstatus::SectorNotFound;
    }
    std::uint8_t writeSectors(int, int, int, int, std::span<const std::uint8_t>) override {
        return diskstatus::Ok;
    }
    std::uint8_t verifySectors(int, int, int, int) override { return diskstatus::Ok; }
};

TEST(Capture, DisketteBeyondEveryGeometryIsNotRead) {
    InFolder folder;
    WideDrive drive;
    ScriptedTerminal t("\r");
    std::vector<std::string> commands;
    EXPECT_EQ(runCapture(t, drive, {0, "mydisk.lis"},
                         [&](Terminal*, std::string_view line) {
                             commands.emplace_back(line);
                             return 0;
                         }),
              kExitFailed);
    EXPECT_NE(t.now().find("Disk too large to be stored"), std::string::npos) << t.now();
    EXPECT_TRUE(commands.empty());
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

// Notes when a text first came to be shown.
class StampingTerminal : public ScriptedTerminal {
public:
    StampingTerminal(std::string keys, std::string text)
        : ScriptedTerminal(std::move(keys)), text_(std::move(text)) {}
    std::optional<std::chrono::steady_clock::time_point> firstShown;
    void present() override {
        ScriptedTerminal::present();
        if (!firstShown && now().find(text_) != std::string::npos)
            firstShown = std::chrono::steady_clock::now();
    }

private:
    std::string text_;
};

TEST(Capture, ErrorCountStaysShownForThePauseBeforeTheArchiverRuns) {
    Capture c;
    writeFile(c.diskette, patternedDiskette(737'280));
    writeFile(c.diskette.string() + ".faults", headOneFaults(2, "0x10"));
    StampingTerminal t("\r", "Copy Completed with 2 errors");
    std::chrono::steady_clock::duration shownFor{};
    c.atArchiver = [&] {
        ASSERT_TRUE(t.firstShown);
        shownFor = std::chrono::steady_clock::now() - *t.firstShown;
    };
    ::setenv("TARNBOX_TIME_SCALE", "0.01", 1);  // the 2-second pause lasts 20 ms
    const int code = c.run(t, "mydisk.lis");
    ::setenv("TARNBOX_TIME_SCALE", "0", 1);
    EXPECT_EQ(code, kExitFinished);
    EXPECT_GE(shownFor, std::chrono::milliseconds(18));
}

TEST(Capture, ExistingImageIsNeitherReplacedNorDeleted) {
    Capture c;
    writeFile(c.diskette, patternedDiskette(737'280));
    writeFile("mydisk.img", "someone else's");
    ScriptedTerminal t("\r");
    EXPECT_EQ(c.run(t, "mydisk.lis"), kExitImageFile);
    EXPECT_NE(t.now().find("write() failed"), std::string::npos);
    // Below the screen, what the failed write means.
    EXPECT_NE(t.now().find("tbimage: mydisk.img: a file of this name was there already"),
              std::string::npos)
        << t.now();
    EXPECT_EQ(readFile("mydisk.img"), "someone else's");

    c.failRead = firstSideBad;  // give up before any write
    ScriptedTerminal again("\r");
    EXPECT_EQ(c.run(again, "mydisk.lis"), kExitGaveUp);
    EXPECT_EQ(readFile("mydisk.img"), "someone else's");
}

}  // namespace
}  // namespace tb::diskimage
