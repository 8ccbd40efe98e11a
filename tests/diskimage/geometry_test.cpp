// Tests of tbimage's geometry: the image-size table, the probes, the geometry text and its
// reading, the disk-type line, the reset sequence, and the names and bar lengths around them.
#include "diskimage/geometry.h"

#include <gtest/gtest.h>

#include <functional>

#include "diskimage/screen.h"
#include "diskimage/tbimage.h"
#include "tests/diskimage/support.h"

namespace tb::diskimage {
namespace {

namespace ds = diskstatus;

// A diskette as a rule: which tracks can be read and how many sectors each has.
class RuleDrive : public DisketteDrive {
public:
    // The default resetStatus of 0 lets resetDrive carry on. A test passes another status to see
    // how a caller reacts to a failing reset, and every reset of the drive then gives that same
    // status.
    RuleDrive(std::function<bool(int)> trackReads, int sectors, std::uint8_t resetStatus = 0)
        : trackReads_(std::move(trackReads)), sectors_(sectors), resetStatus_(resetStatus) {}
    // Calls are logged in order, with reads as "read track/head/sector", so tests can check both
    // the sequence and the addresses. Writes leave no entry.
    std::vector<std::string> calls;

    std::uint8_t reset() override {
        calls.push_back("reset");
        return resetStatus_;
    }
    // The sector count and the buffer are ignored and nothing is filled in, so callers can be
    // steered by the returned status alone.
    std::uint8_t readSectors(int t, int h, int s, int, std::span<std::uint8_t>) override {
        calls.push_back("read " + std::to_string(t) + "/" + std::to_string(h) + "/" +
                        std::to_string(s));
        // The && binds tighter than the ?:, so Ok needs both a readable track and a sector number
        // within sectors_. Sectors count from 1, so the last good one equals sectors_.
        return trackReads_(t) && s <= sectors_ ? ds::Ok : ds::SectorNotFound;
    }
    std::uint8_t writeSectors(int, int, int, int, std::span<const std::uint8_t>) override {
        return ds::Ok;
    }
    std::uint8_t verifySectors(int, int, int, int) override {
        calls.push_back("verify");
        return ds::CrcError;  // its status is never looked at
    }

private:
    std::function<bool(int)> trackReads_;
    int sectors_;
    std::uint8_t resetStatus_;
};

// Most rows act as upper limits: 737,281 bytes is one too many for the 720K row and moves on to
// 79:2:15. The 320K, 360K and 2.88MB rows match their exact size only, so 327,680 gives 39:2:8 but
// 327,681 gives 79:2:9.
TEST(GeometryForImageSize, TakesTheFirstRowNotExceeded) {
    struct Case {
        std::uint64_t bytes;
        const char* text;
        const char* label;
    };
    const Case cases[] = {
        {0, "79:2:9", "720K DISK"},
        // The two-sided 40-track formats and the 36-sector one, by their exact sizes only.
        {327'680, "39:2:8", "320K DISK"},
        {368'640, "39:2:9", "360K DISK"},
        {2'949'120, "79:2:36", "2.88MB DISK"},
        {327'681, "79:2:9", "720K DISK"},
        {368'639, "79:2:9", "720K DISK"},
        {368'641, "79:2:9", "720K DISK"},
        {737'280, "79:2:9", "720K DISK"},
        {737'281, "79:2:15", "1.2MB DISK"},
        {1'259'520, "81:2:15", "1.23MB DISK"},
        {1'392'640, "79:2:17", "1.36MB DISK"},
        {1'474'560, "79:2:18", "1.44MB DISK"},
        {1'511'424, "81:2:18", "1.47MB DISK"},
        {1'679'360, "81:2:20", "1.64MB DISK"},
        {1'720'320, "79:2:21", "1.68MB DISK"},
        {1'763'328, "81:2:21", "1.72MB DISK"},
    };
    for (const Case& c : cases) {
        std::optional<ImageGeometry> g = geometryForImageSize(c.bytes);
        ASSERT_TRUE(g) << c.bytes;
        EXPECT_EQ(g->text, c.text) << c.bytes;
        EXPECT_EQ(g->label, c.label) << c.bytes;
        // The first number in the text is the last track, counted from 0, not the number of
        // tracks. 1,259,520 bytes is 82 * 2 * 15 * 512, so its text starts with 81.
        EXPECT_EQ(std::to_string(g->lastTrack) + ":2:" + std::to_string(g->sectors), c.text);
    }
    // The first value is one byte past the 1.72MB limit. The other two lie on either side of the
    // exact 2.88MB size, which shows that this row does not catch its neighbours.
    for (std::uint64_t bytes : {1'763'329ull, 2'949'119ull, 2'949'121ull})
        EXPECT_EQ(geometryForImageSize(bytes), std::nullopt) << bytes;
    // A length beyond 32 bits is no small image.
    EXPECT_EQ(geometryForImageSize((std::uint64_t{1} << 32) + 1000), std::nullopt);
}

// Tracks count from 0, so the first one that fails is the track count: with 40 tracks, 37 to 39
// read, 40 fails and the result is 40. When 37 to 42 all read, the probe jumps to 77, so an
// unreadable 43 to 76 goes unnoticed. If 37 itself fails there is no count at all.
TEST(Probes, CountTracksFromThirtySevenThenSeventySeven) {
    struct Case {
        const char* what;
        std::function<bool(int)> reads;
        std::optional<int> tracks;
    };
    const Case cases[] = {
        {"40 tracks", [](int t) { return t < 40; }, 40},
        {"80 tracks", [](int t) { return t < 80; }, 80},
        {"82 tracks", [](int t) { return t < 82; }, 82},
        {"37 to 42 read, 77 not", [](int t) { return t <= 42; }, 77},
        {"38 tracks", [](int t) { return t < 38; }, 38},
        {"track 37 unreadable", [](int t) { return t != 37; }, std::nullopt},
        {"43 to 76 never read", [](int t) { return (t < 43 || t > 76) && t < 80; }, 80},
    };
    for (const Case& c : cases) {
        RuleDrive drive(c.reads, 9);
        EXPECT_EQ(probeTracks(drive), c.tracks) << c.what;
    }
}

TEST(Probes, ReadSectorOneOfHeadZeroOnly) {
    RuleDrive drive([](int t) { return t < 80; }, 18);
    ASSERT_EQ(probeTracks(drive), 80);
    // The last four characters hold the head and the sector. A logged "reset" would end in "eset",
    // so this also shows that the probe does not reset the drive.
    for (const std::string& call : drive.calls) EXPECT_EQ(call.substr(call.size() - 4), "/0/1");
    EXPECT_EQ(drive.calls.front(), "read 37/0/1");
    // Entries 0 to 5 are tracks 37 to 42, so index 6 is the first read after the jump.
    EXPECT_EQ(drive.calls[6], "read 77/0/1");
}

// An unreadable track 0 gives 0, the same result as a track without sectors, so callers cannot
// tell the two apart.
TEST(Probes, CountSectorsOnTrackZero) {
    for (int sectors : {0, 9, 18, 21, 36}) {
        RuleDrive drive([](int) { return true; }, sectors);
        EXPECT_EQ(probeSectors(drive), sectors);
    }
    RuleDrive unreadable([](int t) { return t != 0; }, 18);
    EXPECT_EQ(probeSectors(unreadable), 0);
}

// Both resets report ControllerFailure here, yet the read still follows and its status is the one
// returned. Track 1 is made unreadable so that the two statuses differ.
TEST(Probes, PresenceTestResetsTwiceAndReadsTrackOne) {
    RuleDrive drive([](int t) { return t != 1; }, 9, ds::ControllerFailure);
    EXPECT_EQ(testDiskette(drive), ds::SectorNotFound);  // an error, but a diskette is there
    EXPECT_EQ(drive.calls, (std::vector<std::string>{"reset", "reset", "read 1/0/1"}));
}

// The good drive's verify returns CrcError and resetDrive still succeeds, so only the reset status
// decides. A failing first reset ends the sequence at once, before any verify.
TEST(ResetSequence, ResetsAndVerifiesTwiceOrFails) {
    HeadlessTerminal t;
    RuleDrive good([](int) { return true; }, 9);
    EXPECT_TRUE(resetDrive(t, good));
    EXPECT_EQ(good.calls, (std::vector<std::string>{"reset", "verify", "reset", "verify"}));

    RuleDrive bad([](int) { return true; }, 9, ds::NotReady);
    EXPECT_FALSE(resetDrive(t, bad));
    EXPECT_EQ(bad.calls, std::vector<std::string>{"reset"});
    EXPECT_NE(testing::screenText(t.console()).find(" Disk Reset failed "), std::string::npos);
}

// formatGeometry takes a track count and writes the last track, so 80 becomes 79. The 2 for the
// heads is not passed in.
TEST(GeometryText, FormatsAndTypeLines) {
    EXPECT_EQ(formatGeometry(0, 80, 18), "0:79:2:18");
    EXPECT_EQ(formatGeometry(0, 40, 9), "0:39:2:9");
    EXPECT_EQ(formatGeometry(1, 82, 21), "1:81:2:21");
    struct Case {
        int sectors;
        std::optional<std::string> line;
    };
    // The cases sit on both sides of each limit: 30 is ED but 29 is HD, 18 is HD but 17 has no
    // line, and 10 has none while 9 is DD.
    const Case cases[] = {
        {36, "DISK TYPE  : DS/ED \n"},
        {30, "DISK TYPE  : DS/ED \n"},
        {29, "DISK TYPE  : DS/HD \n"},
        {18, "DISK TYPE  : DS/HD \n"},
        {17, std::nullopt},
        {15, std::nullopt},
        {10, std::nullopt},
        {9, "DISK TYPE  : DS/DD \n"},
        {0, "DISK TYPE  : DS/DD \n"},
    };
    for (const Case& c : cases) EXPECT_EQ(diskTypeLine(c.sectors), c.line) << c.sectors;
}

// The 81 is stored as read, still meaning the last track. The buffer holds one track of one head:
// 21 * 512 = 10,752 bytes.
TEST(GeometryText, ParsesIntoARecordWithItsTrackBuffer) {
    HeadlessTerminal t;
    std::optional<ReadGeometry> g = parseGeometry(t, "1:81:2:21");
    ASSERT_TRUE(g);
    EXPECT_EQ(g->geometry, (DiskGeometry{1, 81, 2, 21}));
    EXPECT_EQ(g->trackBuffer.size(), 21u * 512);
    ASSERT_TRUE(parseGeometry(t, "7:39:2:9"));  // any drive number is accepted
}

// The texts cover a zero in the track, head and sector fields, a missing field, an empty text, a
// wrong separator, no digits, and a sector count that is too large.
TEST(GeometryText, RefusesIllegalGeometries) {
    for (const char* text : {"0:0:2:18", "0:79:0:18", "0:79:2:0", "0:79:2", "", "0:79;2:18",
                             "garbage", "0:79:2:70000"}) {
        // A new terminal for each text keeps the message of an earlier refusal from satisfying the
        // search.
        HeadlessTerminal t;
        t.console().write("old text");
        EXPECT_FALSE(parseGeometry(t, text)) << text;
        std::string screen = testing::screenText(t.console());
        EXPECT_EQ(screen.find("old text"), std::string::npos) << text;  // window cleared
        EXPECT_NE(screen.find("Illegal disk geometry"), std::string::npos) << text;
    }
}

// The image name is lower-cased and cut at the first dot, so "a.b.c" gives "a.img". The command
// lower-cases the archive name but adds no extension. A name starting with a dash gets "./" in
// front so that it cannot be read as an option.
TEST(Names, ImageNameAndArchiverCommand) {
    EXPECT_EQ(imageNameFor("mydisk.lis"), "mydisk.img");
    EXPECT_EQ(imageNameFor("MyDisk.LIS"), "mydisk.img");
    EXPECT_EQ(imageNameFor("mydisk"), "mydisk.img");
    EXPECT_EQ(imageNameFor("a.b.c"), "a.img");
    EXPECT_EQ(archiverCommand("MyDisk.lis", "mydisk.img"), "tbcrush a mydisk.lis mydisk.img");
    EXPECT_EQ(archiverCommand("mydisk", "mydisk.img"), "tbcrush a mydisk mydisk.img");
    EXPECT_EQ(archiverCommand("-r.lis", "-r.img"), "tbcrush a ./-r.lis ./-r.img");
}

// Both bars are empty at track 0 and full at 38 cells on the last track, but they differ in
// between: track 40 of 79 gives 19 cells when capturing and 25 when restoring. The capture values
// agree with track * 38 / lastTrack rounded down, as 40 * 38 / 79 is 19.2.
TEST(ProgressBar, LengthsOfBothModes) {
    struct Case {
        int track, lastTrack, capture, restore;
    };
    const Case cases[] = {
        {0, 79, 0, 0},    {1, 79, 0, 0},    {40, 79, 19, 25}, {78, 79, 37, 37},
        {79, 79, 38, 38}, {39, 39, 38, 38}, {0, 81, 0, 0},    {81, 81, 38, 38},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(captureBarCells(c.track, c.lastTrack), c.capture)
            << c.track << "/" << c.lastTrack;
        EXPECT_EQ(restoreBarCells(c.track, c.lastTrack), c.restore)
            << c.track << "/" << c.lastTrack;
    }
}

// A drive letter first means capture, a drive letter second means restore, and either case is
// accepted. The archive name keeps its case. A missing archive name still parses and comes back
// empty. Copies are read from the leading number, so "2x" gives 2 and "x" gives 0, and a negative
// count is passed on unchanged.
TEST(CommandLine, ModesDrivesAndCopies) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
        Mode mode;
        int drive;
        std::string archive;
        int copies;
    };
    const Case cases[] = {
        {{"a", "mydisk.lis"}, true, Mode::Capture, 0, "mydisk.lis", 0},
        {{"B", "MyDisk.lis"}, true, Mode::Capture, 1, "MyDisk.lis", 0},
        {{"a"}, true, Mode::Capture, 0, "", 0},
        {{"mydisk.lis", "b", "3"}, true, Mode::Restore, 1, "mydisk.lis", 3},
        {{"mydisk.lis", "A"}, true, Mode::Restore, 0, "mydisk.lis", 0},  // no copies: 0
        {{"mydisk.lis", "a", "-2"}, true, Mode::Restore, 0, "mydisk.lis", -2},
        {{"mydisk.lis", "a", "2x"}, true, Mode::Restore, 0, "mydisk.lis", 2},
        {{"mydisk.lis", "a", "x"}, true, Mode::Restore, 0, "mydisk.lis", 0},
        {{"c", "mydisk.lis"}, false, {}, 0, "", 0},
        {{"", "mydisk.lis"}, false, {}, 0, "", 0},
        {{"mydisk.lis", "ab", "1"}, false, {}, 0, "", 0},
        {{"mydisk.lis"}, false, {}, 0, "", 0},
    };
    for (const Case& c : cases) {
        std::string error;
        std::optional<Invocation> inv = parseCommandLine(c.args, error);
        // Reading args[0] is fine because no case has an empty list; the empty command line is
        // tested on its own after the loop.
        ASSERT_EQ(inv.has_value(), c.ok) << c.args[0];
        if (!c.ok) {
            EXPECT_NE(error.find("A or B"), std::string::npos) << error;
            // The remaining fields of a refused case are fillers, and inv holds no value to
            // compare them with.
            continue;
        }
        EXPECT_EQ(inv->mode, c.mode);
        EXPECT_EQ(inv->drive, c.drive);
        EXPECT_EQ(inv->archiveName, c.archive);
        EXPECT_EQ(inv->copies, c.copies);
    }
    // The text starts as "x" to show that parseCommandLine clears it. An empty message sets the
    // empty command line apart from the refusals above, which name the drive.
    std::string error = "x";
    EXPECT_FALSE(parseCommandLine({}, error));
    EXPECT_EQ(error, "");
}

// Just the whole word "off", in small or capital letters, turns verification off; "offline", "0"
// and an empty value leave it on. The variable belongs to the whole process, so it is removed at
// the end to keep it from reaching later tests.
TEST(CommandLine, VerificationIsOnUnlessTurnedOff) {
    struct Case {
        const char* value;  // nullptr: not set
        Verify verify;
    };
    const Case cases[] = {{nullptr, Verify::On},  {"off", Verify::Off}, {"OFF", Verify::Off},
                          {"on", Verify::On},     {"0", Verify::On},    {"", Verify::On},
                          {"offline", Verify::On}};
    for (const Case& c : cases) {
        // The null case needs its own text, because a trace message cannot be built from a null
        // pointer.
        SCOPED_TRACE(c.value ? c.value : "(unset)");
        if (c.value)
            ::setenv("TARNBOX_VERIFY", c.value, 1);
        else
            ::unsetenv("TARNBOX_VERIFY");
        EXPECT_EQ(verifyFromEnvironment(), c.verify);
    }
    ::unsetenv("TARNBOX_VERIFY");
}

}  // namespace
}  // namespace tb::diskimage
