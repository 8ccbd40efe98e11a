// Image to diskettes on virtual drives in a temporary folder: whole and partial copies, targets
// too small or of another sector count, several copies, write protection, and images that make
// no copy.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "diskimage/tbimage.h"
#include "diskimage/transfer.h"
#include "tests/diskimage/support.h"

namespace tb::diskimage {
namespace {

using namespace tb::testing;

// Runs image-to-diskette copies onto a file standing for the target drive and checks what reached
// it, what was shown and the exit code. A test usually puts an image in the working folder, fills
// the target file, scripts the keys and calls run of the fixture, which wraps the opened drive in
// a RecordingDrive and brings its records back. Tests that need another hook or entry point build
// the drive themselves. Side n (track * 2 + head) starts at n times the image's own side size, but
// lands at n * kSide18 on an 18-sector target.
constexpr std::size_t kSide18 = 18 * 512, kSide9 = 9 * 512;

// Set verify and the hooks before run; writes and trackSideReads are replaced by each run, so they
// describe the latest one. The folder must stay declared ahead of target, whose initializer uses
// it.
struct Restore {
    InFolder folder;
    std::filesystem::path target = folder / "drive-b.img";
    std::vector<RecordingDrive::Write> writes;
    int trackSideReads = 0;
    Verify verify = Verify::On;
    // While a hook is empty, the call goes through to the real drive.
    std::function<bool(int track, int head)> dropWrite;
    std::function<std::uint8_t(int track, int head, int sector, int count)> failRead;

    int run(ScriptedTerminal& t, const std::string& archive, int copies) {
        // Owns the drive that the wrapper holds by reference, so it has to outlive the wrapper.
        // Both end with this call, which is why the records are copied out below.
        std::unique_ptr<DisketteDrive> inner = openDiskette(target.string());
        RecordingDrive drive(*inner);
        drive.dropWrite = dropWrite;
        drive.failRead = failRead;
        // Drive number 1 is the one the panel calls Drive B.
        int code = runRestore(t, drive, {archive, 1, copies, verify});
        writes = drive.writes;
        trackSideReads = drive.trackSideReads;
        return code;
    }
};

TEST(Restore, HighDensityImageOntoHighDensityDiskette) {
    Restore r;
    const std::string image = patternedDiskette(1'474'560, 7);
    writeFile("mydisk.img", image);
    // Another seed than the image's, so a target left unwritten could not pass the comparison.
    writeFile(r.target, patternedDiskette(1'474'560, 99));
    ScriptedTerminal t("\r");
    EXPECT_EQ(r.run(t, "mydisk.lis", 1), kExitFinished);
    EXPECT_TRUE(readFile(r.target) == image);
    // 80 tracks of 2 sides, with one write for a whole side.
    EXPECT_EQ(r.writes.size(), 160u);
    // A finished run deletes its image, while a run ended with Esc keeps it.
    EXPECT_FALSE(std::filesystem::exists("mydisk.img"));
    ASSERT_FALSE(t.prompts.empty());
    const std::string& panel = t.prompts[0];
    EXPECT_NE(panel.find("Source   :  MYDISK.LIS"), std::string::npos);
    EXPECT_NE(panel.find("Target   :  Drive B [80:2:18]"), std::string::npos);
    EXPECT_NE(panel.find("DISK SIZE:  1.44MB DISK"), std::string::npos);
    EXPECT_TRUE(t.shown("Disk Tracks : 80  "));
    EXPECT_TRUE(t.shown("Disk Sectors: 18 "));
    EXPECT_TRUE(t.shown("        Copy Complete!     "));
    EXPECT_TRUE(t.shown("     1 copies of total: 1 "));
    // The status line counts tracks from 1, so track 79 shows as 80; heads stay 0 and 1.
    EXPECT_TRUE(t.shown("   Track 80, Head 1 : 0x00"));
}

TEST(Restore, SmallerImageIsWrittenWithItsOwnSectorCount) {
    Restore r;
    const std::string image = patternedDiskette(737'280, 3);
    const std::string before = patternedDiskette(1'474'560, 50);
    writeFile("mydisk.img", image);
    writeFile(r.target, before);
    ScriptedTerminal t("\r");
    EXPECT_EQ(r.run(t, "mydisk.lis", 1), kExitFinished);
    const std::string after = readFile(r.target);
    // Side 1, for example, comes from byte 4608 of the image and lands at byte 9216 of the target,
    // because the target's sides are twice as long.
    for (std::size_t side = 0; side < 160; ++side) {
        ASSERT_TRUE(after.substr(side * kSide18, kSide9) == image.substr(side * kSide9, kSide9))
            << side;
        // Sectors 10 to 18 of each side keep their old bytes: the copy neither fills nor clears
        // them.
        ASSERT_TRUE(after.substr(side * kSide18 + kSide9, kSide9) ==
                    before.substr(side * kSide18 + kSide9, kSide9))
            << side;
    }
    EXPECT_NE(t.prompts[0].find("DISK SIZE:  720K DISK"), std::string::npos);
}

TEST(Restore, TargetTooSmallIsRefusedUntilEsc) {
    Restore r;
    writeFile("mydisk.img", patternedDiskette(1'511'424));  // 82 tracks of 18 sectors
    const std::string before = patternedDiskette(1'474'560);
    writeFile(r.target, before);
    // Enter answers the first prompt; Esc answers the one that follows the refusal.
    ScriptedTerminal t("\r\x1B");
    EXPECT_EQ(r.run(t, "mydisk.lis", 1), kExitFailed);
    EXPECT_TRUE(t.shown(" Target Disk insufficient !   "));
    ASSERT_EQ(t.prompts.size(), 2u);
    EXPECT_NE(t.prompts[1].find(" insert a Disk                "), std::string::npos);
    EXPECT_NE(t.now().find("        Operation abort       "), std::string::npos);
    // The size is checked before the first write, so a refusal leaves the old contents whole.
    EXPECT_TRUE(r.writes.empty());
    EXPECT_TRUE(readFile(r.target) == before);
    EXPECT_TRUE(std::filesystem::exists("mydisk.img"));
}

TEST(Restore, ImageShorterThanItsGeometryGivesThePartialCopy) {
    Restore r;
    // 39 * 2 * 4608 = 359,424 bytes, which makes 78 sides in each copy.
    const std::string image = patternedDiskette(39 * 2 * kSide9, 5);  // 39 tracks of 9 sectors
    writeFile("mydisk.img", image);
    writeFile(r.target, std::string(1'474'560, '\0'));
    ScriptedTerminal t("\r\r");
    EXPECT_EQ(r.run(t, "mydisk.lis", 2), kExitFinished);
    ASSERT_EQ(r.writes.size(), 156u);  // two copies of tracks 0 to 38
    // Write 77 is the last of the first copy (track 38, head 1). Write 78 opens the second copy,
    // which starts over at track 0.
    EXPECT_EQ(r.writes[77].track, 38);
    EXPECT_EQ(r.writes[78].track, 0);
    EXPECT_NE(t.prompts[0].find("DISK SIZE:  720K DISK"), std::string::npos);
    EXPECT_TRUE(t.shown("    Partial Copy Complete ! "));
    EXPECT_TRUE(t.shown("    1 copies of total: 2  "));
    EXPECT_TRUE(t.shown("    2 copies of total: 2  "));
    const std::string after = readFile(r.target);
    EXPECT_TRUE(after.substr(0, kSide9) == image.substr(0, kSide9));
    // Side 77 is the last one the image fills. Side 78 (track 39, head 0) lies past its end and
    // must stay zero.
    EXPECT_TRUE(after.substr(77 * kSide18, kSide9) == image.substr(77 * kSide9, kSide9));
    EXPECT_EQ(after.substr(78 * kSide18, kSide18), std::string(kSide18, '\0'));
}

TEST(Restore, ThreeCopiesReportEachAndCopiesZeroWritesNone) {
    // The image is written afresh in each round because the run before deleted it, even when it
    // made no copies.
    for (int copies : {3, 0, -1}) {
        SCOPED_TRACE(copies);
        Restore r;
        const std::string image = patternedDiskette(737'280, 1);
        writeFile("mydisk.img", image);
        writeFile(r.target, std::string(737'280, '\0'));
        ScriptedTerminal t("\r\r\r");
        EXPECT_EQ(r.run(t, "mydisk.lis", copies), kExitFinished);
        EXPECT_FALSE(std::filesystem::exists("mydisk.img"));
        // A negative count is treated as 0, so the rounds expect 480, 0 and 0 writes.
        const int made = std::max(copies, 0);
        EXPECT_EQ(r.writes.size(), static_cast<std::size_t>(made) * 160);
        for (int j = 1; j <= made; ++j)
            EXPECT_TRUE(t.shown("     " + std::to_string(j) + " copies of total: 3 ")) << j;
        if (made == 0)
            EXPECT_EQ(readFile(r.target), std::string(737'280, '\0'));
        else
            EXPECT_TRUE(readFile(r.target) == image);
    }
}

TEST(Restore, WriteProtectedTargetRestartsThePassAfterEnter) {
    Restore r;
    const std::string image = patternedDiskette(737'280, 9);
    writeFile("mydisk.img", image);
    writeFile(r.target, std::string(737'280, '\0'));
    ::chmod(r.target.c_str(), 0444);
    ScriptedTerminal t("\r\r");
    // Write permission comes back just before the second Enter, so the first pass meets the
    // protection and the next one does not.
    t.beforeKey[2] = [&] { ::chmod(r.target.c_str(), 0644); };  // the tab moved, Enter
    EXPECT_EQ(r.run(t, "mydisk.lis", 1), kExitFinished);
    ASSERT_EQ(t.prompts.size(), 2u);
    EXPECT_NE(t.prompts[1].find("  Disk write protected ! "), std::string::npos);
    EXPECT_NE(t.prompts[1].find("Insert Disk and press ENTER"), std::string::npos);
    // The refused write is recorded as well: 1 + 160.
    ASSERT_EQ(r.writes.size(), 161u);
    EXPECT_EQ(r.writes[0].status, diskstatus::WriteProtected);
    EXPECT_EQ(r.writes[1].track, 0);
    EXPECT_EQ(r.writes[1].head, 0);
    EXPECT_EQ(r.writes[1].status, diskstatus::Ok);
    EXPECT_TRUE(readFile(r.target) == image);  // the image read again from its start
}

TEST(Restore, NoDisketteDuringThePassAndRefusal) {
    Restore r;
    writeFile("mydisk.img", patternedDiskette(737'280));
    writeFile(r.target, std::string(737'280, '\0'));
    ScriptedTerminal t("\r\x1B");
    // Built by hand because Restore does not pass a beforeWrite hook on.
    std::unique_ptr<DisketteDrive> inner = openDiskette(r.target.string());
    RecordingDrive drive(*inner);
    // The diskette is taken out once the pass has begun.
    drive.beforeWrite = [&](int, int) { std::filesystem::remove(r.target); };
    EXPECT_EQ(runRestore(t, drive, {"mydisk.lis", 0, 1}), kExitFailed);
    // NotReady stops the pass at its first write and leads to a prompt; it is not counted as a
    // failed side to be passed over.
    ASSERT_EQ(drive.writes.size(), 1u);
    EXPECT_EQ(drive.writes[0].status, diskstatus::NotReady);
    ASSERT_EQ(t.prompts.size(), 2u);
    EXPECT_NE(t.prompts[1].find(" No Disk in Drive ! "), std::string::npos);
    EXPECT_NE(t.now().find("        Operation abort       "), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists("mydisk.img"));
}

TEST(Restore, EighteenFailedSidesGiveUpAndDeleteTheImage) {
    Restore r;
    writeFile("mydisk.img", patternedDiskette(737'280));
    writeFile(r.target, std::string(737'280, '\0'));
    std::string faults;
    // A line holds track, head and the status to answer, so "0 1 0x20" fails head 1 of track 0.
    // One bad side on each of 18 tracks gives 18 failures.
    for (int track = 0; track < 18; ++track) faults += std::to_string(track) + " 1 0x20\n";
    writeFile(r.target.string() + ".faults", faults);
    ScriptedTerminal t("\r");
    EXPECT_EQ(r.run(t, "mydisk.lis", 2), kExitGaveUp);
    EXPECT_TRUE(t.shown("Copy aborted: Too many errors"));
    // Giving up deletes the image, unlike leaving with Esc.
    EXPECT_FALSE(std::filesystem::exists("mydisk.img"));
    // 17 * 2 + 2 = 36 sides. Two copies were asked for, so the count also shows that the second is
    // not begun.
    EXPECT_EQ(r.writes.size(), 36u);  // up to track 17, head 1
}

TEST(Restore, SidesThatDoNotReadBackAsWrittenAreFailedWrites) {
    struct Case {
        const char* what;
        Verify verify;
        bool readBackFails;  // the read of track 7, head 1 answers 0x20
        int sideReads;
        const char* report;
    };
    // Writes of track 3, head 0 and track 40, head 1 vanish: they answer success.
    const Case cases[] = {
        {"verified", Verify::On, false, 160, "Copy Completed with 2 errors"},
        {"a read-back that fails", Verify::On, true, 160, "Copy Completed with 3 errors"},
        {"not verified", Verify::Off, true, 0, "        Copy Complete!     "},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Restore r;
        const std::string image = patternedDiskette(1'474'560, 7);
        writeFile("mydisk.img", image);
        writeFile(r.target, std::string(1'474'560, '\0'));
        r.verify = k.verify;
        // These are sides 3 * 2 + 0 = 6 and 40 * 2 + 1 = 81.
        r.dropWrite = [](int track, int head) {
            return (track == 3 && head == 0) || (track == 40 && head == 1);
        };
        // The test on count keeps the fault to whole-side reads, so the single-sector reads that
        // probe the diskette still succeed.
        r.failRead = [&](int track, int head, int, int count) -> std::uint8_t {
            return k.readBackFails && track == 7 && head == 1 && count > 1
                       ? diskstatus::ControllerFailure
                       : diskstatus::Ok;
        };
        ScriptedTerminal t("\r");
        EXPECT_EQ(r.run(t, "mydisk.lis", 1), kExitFinished);
        // RecordingDrive counts a read before failRead can answer for it, so the case with a
        // failing read also reaches 160.
        EXPECT_EQ(r.trackSideReads, k.sideReads);
        EXPECT_TRUE(t.shown(k.report)) << t.now();
        EXPECT_EQ(r.writes.size(), 160u);  // a failed side is not written again
        // The lost write is on the diskette all the same: only the report differs.
        const std::string after = readFile(r.target);
        // Side 6 is the first lost one and still holds the target's zeros; the six sides before it
        // arrived.
        EXPECT_EQ(after.substr(6 * kSide18, kSide18), std::string(kSide18, '\0'));
        EXPECT_TRUE(after.substr(0, 6 * kSide18) == image.substr(0, 6 * kSide18));
    }
}

TEST(Restore, StatusLineShowsWhyTheReadBackFailed) {
    for (bool fails : {false, true}) {
        Restore r;
        writeFile("mydisk.img", patternedDiskette(737'280, 2));
        writeFile(r.target, std::string(737'280, '\0'));
        // Lost writes hit both heads of track 79 and give 2 errors, while the failing read hits
        // head 1 alone and gives 1.
        r.dropWrite = [&](int track, int) { return !fails && track == 79; };
        r.failRead = [&](int track, int head, int, int count) -> std::uint8_t {
            return fails && track == 79 && head == 1 && count > 1 ? diskstatus::SeekFailed
                                                                  : diskstatus::Ok;
        };
        ScriptedTerminal t("\r");
        EXPECT_EQ(r.run(t, "mydisk.lis", 1), kExitFinished);
        // The last side's line stays: 0x10 for sectors that differ, else the read's status.
        EXPECT_TRUE(t.shown(fails ? "   Track 80, Head 1 : 0x40" : "   Track 80, Head 1 : 0x10"));
        EXPECT_TRUE(
            t.shown(fails ? "Copy Completed with 1 errors" : "Copy Completed with 2 errors"));
    }
}

TEST(Restore, DisketteThatKeepsNoWriteIsNeverReportedDone) {
    Restore r;
    writeFile("mydisk.img", patternedDiskette(737'280));
    writeFile(r.target, std::string(737'280, '\0'));
    r.dropWrite = [](int, int) { return true; };
    ScriptedTerminal t("\r");
    EXPECT_EQ(r.run(t, "mydisk.lis", 2), kExitGaveUp);
    EXPECT_TRUE(t.shown("Copy aborted: Too many errors"));
    // This text also begins "Copy Completed with", so the check rules out both closing reports.
    EXPECT_FALSE(t.shown("Copy Complete"));
    // Here both heads fail, so 18 failures are reached at track 8, head 1, after 18 writes instead
    // of 36.
    EXPECT_EQ(r.writes.size(), 18u);
    EXPECT_FALSE(std::filesystem::exists("mydisk.img"));
}

TEST(Restore, TbimageReadsBackUnlessTheEnvironmentTurnsItOff) {
    for (const char* setting : {"", "off"}) {
        SCOPED_TRACE(setting);
        Restore r;
        writeFile("mydisk.img", patternedDiskette(737'280, 4));
        writeFile(r.target, std::string(737'280, '\0'));
        std::unique_ptr<DisketteDrive> inner = openDiskette(r.target.string());
        RecordingDrive drive(*inner);
        // One lost write tells the settings apart: reading back reports it, and with "off" the
        // copy passes for complete.
        drive.dropWrite = [](int track, int head) { return track == 9 && head == 0; };
        ::setenv("TARNBOX_VERIFY", setting, 1);
        ScriptedTerminal t("\r");
        // The invocation carries no verify choice, so the environment variable decides it inside
        // runTbimage.
        Invocation restore{Mode::Restore, 1, "mydisk.lis", 1};
        EXPECT_EQ(runTbimage(t, drive, restore, [](Terminal*, std::string_view) { return 0; }),
                  kExitFinished);
        ::unsetenv("TARNBOX_VERIFY");
        EXPECT_EQ(drive.trackSideReads, *setting ? 0 : 160);
        EXPECT_TRUE(
            t.shown(*setting ? "        Copy Complete!     " : "Copy Completed with 1 errors"));
    }
}

TEST(Restore, ImagesThatMakeNoCopy) {
    struct Case {
        const char* what;
        const char* archive;
        std::size_t size;
        const char* reason;
    };
    const Case cases[] = {
        {"larger than any geometry", "mydisk.lis", 1'763'329, "Image too large for a disk"},
        {"name not beginning with a letter", "1disk.lis", 737'280, "Name must begin with a letter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restore r;
        // The image name is the archive name up to its first dot plus .img, so 1disk.lis gives
        // 1disk.img.
        const std::string image =
            std::string(c.archive).substr(0, std::string(c.archive).find('.')) + ".img";
        writeFile(image, std::string(c.size, 'x'));
        writeFile(r.target, std::string(737'280, '\0'));
        ScriptedTerminal t("");
        // An unusable image is reported for each copy asked for, yet the run counts as finished;
        // an image that cannot be opened ends it as failed.
        EXPECT_EQ(r.run(t, c.archive, 2), kExitFinished);
        EXPECT_TRUE(t.shown(c.reason));
        EXPECT_TRUE(t.shown("Copy 1 of 2 not made"));
        EXPECT_TRUE(t.shown("Copy 2 of 2 not made"));
        EXPECT_FALSE(t.shown("Copy Complete"));
        EXPECT_TRUE(r.writes.empty());
        EXPECT_TRUE(t.prompts.empty());  // no diskette asked for
    }
}

TEST(Restore, MissingImageEndsTheRun) {
    Restore r;
    ScriptedTerminal t("");
    // No image was written to the folder, so opening it fails and the message names the file
    // derived from mydisk.lis.
    EXPECT_EQ(r.run(t, "mydisk.lis", 1), kExitFailed);
    EXPECT_NE(t.now().find(" Image file open failed ! "), std::string::npos);
    EXPECT_NE(t.now().find(" mydisk.img"), std::string::npos);
}

}  // namespace
}  // namespace tb::diskimage
