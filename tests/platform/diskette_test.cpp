// Tests of the diskette drives: the format table, the faults file, the status mappings of the
// device backends, and the virtual diskette file with its missing, protected and damaged cases.
#include "platform/diskette.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "tests/support/program_run.h"

namespace tb {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::writeFile;
namespace ds = diskstatus;

// Each accepted size is tracks times heads times sectors times 512, so 82 tracks of 2 heads and 18
// sectors give 2952 sectors, or 1'511'424 bytes. The match is exact: a single byte more than a
// 1.44M image gives no format at all.
TEST(MediumFormat, KnowsTheStandardSizesAndNothingElse) {
    struct Case {
        std::uint64_t bytes;
        std::optional<MediumFormat> format;
    };
    const Case cases[] = {
        {163'840, MediumFormat{40, 1, 8}},
        {184'320, MediumFormat{40, 1, 9}},
        {368'640, MediumFormat{40, 2, 9}},
        {737'280, MediumFormat{80, 2, 9}},
        {1'228'800, MediumFormat{80, 2, 15}},
        {1'474'560, MediumFormat{80, 2, 18}},
        {1'511'424, MediumFormat{82, 2, 18}},
        {1'638'400, MediumFormat{80, 2, 20}},
        {1'763'328, MediumFormat{82, 2, 21}},
        {2'949'120, MediumFormat{80, 2, 36}},
        {0, std::nullopt},
        {1'474'561, std::nullopt},
        {512, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(formatForSize(c.bytes), c.format) << c.bytes;
}

// The offset is ((track * heads + head) * sectors + sector - 1) * 512, with tracks and heads
// counted from 0 and sectors from 1.
TEST(MediumFormat, OffsetsRunTrackByTrackHeadZeroFirst) {
    MediumFormat f{80, 2, 18};
    EXPECT_EQ(sectorOffset(f, 0, 0, 1), 0u);
    EXPECT_EQ(sectorOffset(f, 0, 1, 1), 18u * 512);
    // Track 1 begins after both sides of track 0, which is 36 sectors, and sector 3 lies two
    // further on: 38 * 512 = 19'456.
    EXPECT_EQ(sectorOffset(f, 1, 0, 3), (36u + 2) * 512);
    // The last sector of the diskette ends exactly where the image ends.
    EXPECT_EQ(sectorOffset(f, 79, 1, 18), 1'474'560u - 512);
    // Each coordinate in turn goes one step out of its range. Sector 0 is refused as well, since
    // without that check it would give the offset of the sector before the track side.
    EXPECT_EQ(sectorOffset(f, 80, 0, 1), std::nullopt);
    EXPECT_EQ(sectorOffset(f, 0, 2, 1), std::nullopt);
    EXPECT_EQ(sectorOffset(f, 0, 0, 19), std::nullopt);
    EXPECT_EQ(sectorOffset(f, 0, 0, 0), std::nullopt);
}

TEST(Faults, ParsesLinesAndSkipsWhatIsNotAFault) {
    std::vector<TrackFault> faults = parseFaults(
        "# damaged sides\n"
        "3 1 0x10\n"
        "  0 0 10\r\n"
        "\n"
        "5 0 0x0B trailing\n"  // not three numbers alone
        "6 1 0\n"              // status 0 is no fault
        "7 2 4\n"              // no head 2
        "8 0 0x1FF\n"          // not a status byte
        "9 1 0x80\n"
        "4 0 0x0A 7");  // one damaged sector
    // Faults keep the order of their lines. The 10 without a prefix is decimal and so equals 0x0A,
    // leading blanks and a carriage return do no harm, and the last line counts without a newline.
    // A fourth field of 0 stands for a line that named no sector, so the whole side is damaged.
    EXPECT_EQ(faults, (std::vector<TrackFault>{
                          {3, 1, 0x10, 0}, {0, 0, 0x0A, 0}, {9, 1, 0x80, 0}, {4, 0, 0x0A, 7}}));
}

// A boot sector: a jump, then the BPB fields that give the format.
std::vector<std::uint8_t> bootSector(unsigned bytesPerSector, unsigned total16, unsigned sectors,
                                     unsigned heads, std::uint32_t total32 = 0,
                                     std::uint8_t jump = 0xEB) {
    // Whatever is not set below stays zero, including the last two bytes of the sector, so the
    // formats accepted from these sectors do not depend on a signature there.
    std::vector<std::uint8_t> b(512, 0);
    // Stores the low byte first, as the BPB does: 2880 is 0x0B40 and becomes 0x40, 0x0B.
    auto put16 = [&](std::size_t at, unsigned v) {
        b[at] = static_cast<std::uint8_t>(v);
        b[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    b[0] = jump;
    put16(11, bytesPerSector);
    put16(19, total16);
    put16(24, sectors);
    put16(26, heads);
    // The 32-bit total goes in as two words, low word first, which gives the same four bytes as
    // one little-endian value.
    put16(32, total32 & 0xFFFF);
    put16(34, total32 >> 16);
    return b;
}

// The track count is not stored in the sector but follows from the total: 3360 sectors / (21 * 2)
// = 80 tracks.
TEST(BootSector, GivesTheFormatItRecords) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> sector;
        std::optional<MediumFormat> format;
    };
    // The 32-bit total is used when the 16-bit one is 0. The 1024-byte row would divide evenly,
    // 1440 / 18 = 80, so only its sector size can refuse it. 2881 leaves one sector over, and 256
    // * 18 sectors would need 256 cylinders. The short row starts with a valid jump byte, which
    // leaves its length as the reason.
    const Case cases[] = {
        {"DMF", bootSector(512, 3360, 21, 2), MediumFormat{80, 2, 21}},
        {"82 tracks", bootSector(512, 2952, 18, 2), MediumFormat{82, 2, 18}},
        {"a 32-bit total", bootSector(512, 0, 18, 2, 2880), MediumFormat{80, 2, 18}},
        {"a near jump", bootSector(512, 720, 9, 1, 0, 0xE9), MediumFormat{80, 1, 9}},
        {"no jump", bootSector(512, 2880, 18, 2, 0, 0x00), std::nullopt},
        {"1024-byte sectors", bootSector(1024, 1440, 9, 2), std::nullopt},
        {"no sectors per track", bootSector(512, 2880, 0, 2), std::nullopt},
        {"three heads", bootSector(512, 2880, 18, 3), std::nullopt},
        {"no whole tracks", bootSector(512, 2881, 18, 2), std::nullopt},
        {"no total", bootSector(512, 0, 18, 2, 0), std::nullopt},
        {"beyond cylinder 255", bootSector(512, 0, 9, 2, 256 * 18), std::nullopt},
        {"short", std::vector<std::uint8_t>(511, 0xEB), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(bootSectorFormat(c.sector), c.format);
    }
}

// The same errno can mean different things by direction: EROFS on a write is a protected diskette,
// but on a read it has no such meaning and falls to the general controller failure.
TEST(StatusMapping, ErrnoOfDeviceCalls) {
    struct Case {
        int err;
        Transfer kind;
        std::uint8_t status;
    };
    const Case cases[] = {
        {0, Transfer::Read, ds::Ok},
        {ENOMEDIUM, Transfer::Read, ds::NotReady},
        {ENOMEDIUM, Transfer::Write, ds::NotReady},
        {ENXIO, Transfer::Read, ds::NotReady},
        {EROFS, Transfer::Write, ds::WriteProtected},
        {EACCES, Transfer::Write, ds::WriteProtected},
        {EROFS, Transfer::Read, ds::ControllerFailure},
        {EIO, Transfer::Read, ds::CrcError},
        {EIO, Transfer::Write, ds::CrcError},
        {EINVAL, Transfer::Read, ds::SectorNotFound},
        {ENOMEM, Transfer::Verify, ds::ControllerFailure},
    };
    for (const Case& c : cases)
        EXPECT_EQ(statusForErrno(c.err, c.kind), c.status) << "errno " << c.err;
}

TEST(StatusMapping, ControllerResultRegisters) {
    struct Case {
        std::vector<std::uint8_t> reply;
        std::uint8_t status;
        const char* what;
    };
    // The top two bits of the first byte tell how the command ended, and the next two bytes give
    // the cause. Some rows need an order of checks: 0x80 in the second byte is still Ok after an
    // abnormal end, cylinder id 0xFF wins over the no-data bit set beside it, and a deleted data
    // mark is an error although the command ended normally. Two zero bytes must not pass for
    // success.
    const Case cases[] = {
        {{0x00, 0x00, 0x00, 0, 0, 2, 2}, ds::Ok, "normal termination"},
        {{0x40, 0x80, 0x00, 1, 0, 1, 2}, ds::Ok, "end of cylinder after the last sector"},
        {{0x48, 0x00, 0x00}, ds::NotReady, "not ready"},
        {{0xC0, 0x00, 0x00}, ds::NotReady, "ready line changed"},
        {{0x40, 0x02, 0x00}, ds::WriteProtected, "not writable"},
        {{0x40, 0x04, 0x00}, ds::SectorNotFound, "no data"},
        {{0x40, 0x00, 0x10}, ds::SectorNotFound, "wrong cylinder"},
        {{0x40, 0x20, 0x20}, ds::CrcError, "CRC in the data field"},
        {{0x40, 0x20, 0x00}, ds::CrcError, "CRC in the id field"},
        {{0x40, 0x04, 0x02}, ds::BadTrack, "cylinder id 0xFF"},
        {{0x00, 0x00, 0x40}, ds::BadSector, "deleted data mark"},
        {{0x40, 0x01, 0x00}, ds::AddressMarkMissing, "missing id address mark"},
        {{0x40, 0x00, 0x01}, ds::AddressMarkMissing, "missing data address mark"},
        {{0x40, 0x10, 0x00}, ds::DmaOverrun, "overrun"},
        {{0x80, 0x00, 0x00}, ds::InvalidCommand, "invalid command"},
        {{0x40, 0x00, 0x00}, ds::ControllerFailure, "abnormal without a cause"},
        {{0x00, 0x00}, ds::ControllerFailure, "short reply"},
    };
    for (const Case& c : cases) EXPECT_EQ(statusForControllerReply(c.reply), c.status) << c.what;
}

// A virtual 720K diskette whose every sector is filled with its own number.
class VirtualDiskette : public ::testing::Test {
protected:
    void SetUp() override {
        image = dir / "a.img";
        std::string bytes(737'280, '\0');
        // The number is cut to one byte, so sectors 256 apart hold the same value. Expected values
        // in the tests need the same cast.
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i / 512);
        writeFile(image, bytes);
        drive = openDiskette(image.string());
        ASSERT_EQ(drive->reset(), ds::Ok);
    }
    std::uint8_t read(int track, int head, int sector, int count = 1) {
        // The filler shows afterwards whether a failed read left the buffer alone.
        buffer.assign(static_cast<std::size_t>(count) * 512, 0xEE);
        return drive->readSectors(track, head, sector, count, buffer);
    }

    // Declared before the drive, so it is destroyed after it and the folder outlives the open
    // drive.
    TempDir dir;
    std::filesystem::path image;
    std::unique_ptr<DisketteDrive> drive;
    std::vector<std::uint8_t> buffer;
};

TEST_F(VirtualDiskette, ReadsSectorsWhereTheFormatPutsThem) {
    ASSERT_EQ(read(1, 1, 4, 2), ds::Ok);
    // Track 1, head 1 is the fourth side, so 3 * 9 sectors come before it and sector 4 adds 3
    // more: sector number 30. Byte 1023 is the end of the second sector read, number 31.
    std::uint8_t first = static_cast<std::uint8_t>((1 * 2 + 1) * 9 + 3);
    EXPECT_EQ(buffer[0], first);
    EXPECT_EQ(buffer[1023], static_cast<std::uint8_t>(first + 1));
}

TEST_F(VirtualDiskette, AddressesBeyondTheFormatAreNotFound) {
    EXPECT_EQ(read(80, 0, 1), ds::SectorNotFound);
    EXPECT_EQ(read(0, 0, 10), ds::SectorNotFound);
    // Sectors 8, 9 and 10 are asked for on a side of 9. The transfer fails rather than running on
    // to the next head.
    EXPECT_EQ(read(0, 0, 8, 3), ds::SectorNotFound);
    EXPECT_EQ(read(0, 2, 1), ds::SectorNotFound);
    EXPECT_EQ(drive->verifySectors(79, 1, 9, 1), ds::Ok);
    std::vector<std::uint8_t> small(100);
    // A buffer smaller than the 512 bytes asked for is refused as a bad command, although the
    // address itself is valid.
    EXPECT_EQ(drive->readSectors(0, 0, 1, 1, small), ds::InvalidCommand);
}

TEST_F(VirtualDiskette, WritesLandInTheFileAndProtectionRefusesThem) {
    std::vector<std::uint8_t> side(9 * 512, 0x5A);
    ASSERT_EQ(drive->writeSectors(2, 0, 1, 9, side), ds::Ok);
    std::string bytes = readFile(image);
    // Track 2, head 0 follows four sides of 9 sectors, so the write starts at sector 36. The byte
    // 0x5A is 'Z', and the check below sees that sector 35, just before it, kept its own number.
    EXPECT_EQ(bytes.substr(4 * 9 * 512, 9 * 512), std::string(9 * 512, 'Z'));
    EXPECT_EQ(static_cast<std::uint8_t>(bytes[4 * 9 * 512 - 1]), 4 * 9 - 1);

    ::chmod(image.c_str(), 0444);  // no owner write bit: protected, for root too
    // There is no reset after the mode change, so the drive has to notice protection at the write
    // itself, and its removal likewise.
    EXPECT_EQ(drive->writeSectors(0, 0, 1, 9, side), ds::WriteProtected);
    EXPECT_EQ(read(0, 0, 1), ds::Ok);
    ::chmod(image.c_str(), 0644);
    EXPECT_EQ(drive->writeSectors(0, 0, 1, 9, side), ds::Ok);
}

TEST_F(VirtualDiskette, MissingFileIsNoDisketteUntilItAppears) {
    std::filesystem::rename(image, dir / "out.img");
    // A missing file does not make the reset fail; only transfers report that there is no
    // diskette.
    EXPECT_EQ(drive->reset(), ds::Ok);
    EXPECT_EQ(read(1, 0, 1), ds::NotReady);
    // The buffer still has the one-sector size that the read above gave it, so its size is not
    // what stops this write.
    EXPECT_EQ(drive->writeSectors(0, 0, 1, 1, buffer), ds::NotReady);
    std::filesystem::rename(dir / "out.img", image);
    // The returned file is read without another reset, as when a diskette is put back in the
    // drive.
    EXPECT_EQ(read(1, 0, 1), ds::Ok);
}

TEST_F(VirtualDiskette, FaultsFileDamagesTrackSidesFromTheNextReset) {
    // The faults file is named by adding to the full image name, giving a.img.faults, not by
    // replacing the extension.
    writeFile(image.string() + ".faults", "2 1 0x0B\n3 0 0x10\n4 1 0x0A 5\n");
    EXPECT_EQ(read(2, 1, 1), ds::Ok);  // read at reset only
    ASSERT_EQ(drive->reset(), ds::Ok);
    EXPECT_EQ(read(2, 1, 5), ds::BadTrack);
    EXPECT_EQ(buffer[0], 0xEE);  // nothing transferred
    // The other head of the damaged track still reads, since a fault covers one side.
    EXPECT_EQ(read(2, 0, 1), ds::Ok);
    EXPECT_EQ(read(3, 0, 1, 9), ds::CrcError);
    // Writes meet the fault as reads do. The buffer holds nine sectors from the last read, more
    // than the one written, and that is allowed.
    EXPECT_EQ(drive->writeSectors(3, 0, 1, 1, buffer), ds::CrcError);
    EXPECT_EQ(read(4, 1, 1, 4), ds::Ok);  // the damaged sector 5 is not among them
    EXPECT_EQ(read(4, 1, 1, 9), ds::BadSector);
    EXPECT_EQ(read(4, 1, 5), ds::BadSector);
}

TEST_F(VirtualDiskette, SizeOfNoFormatIsAnUnformattedDiskette) {
    // The file changes size under a drive that was already opened and reset on a good image, so
    // the format must be worked out anew from the present size.
    writeFile(image, std::string(1000, 'x'));
    EXPECT_EQ(read(0, 0, 1), ds::MediaUnknown);
    writeFile(image, "");
    EXPECT_EQ(read(1, 0, 1), ds::MediaUnknown);
}

TEST(DrivePaths, ComeFromTheEnvironmentWithFloppyDefaults) {
    ::setenv("TARNBOX_DRIVE_A", "/tmp/x.img", 1);
    ::unsetenv("TARNBOX_DRIVE_B");
    EXPECT_EQ(drivePath(0), "/tmp/x.img");
    EXPECT_EQ(drivePath(1), "/dev/fd1");
    // Only drives 0 and 1 have a path; another number gives an empty string.
    EXPECT_EQ(drivePath(2), "");
    ::unsetenv("TARNBOX_DRIVE_A");
    EXPECT_EQ(drivePath(0), "/dev/fd0");
}

TEST(DrivePaths, OnlyUnusablePathsHaveAProblem) {
    TempDir dir;
    // A file that does not exist yet is no problem, because a diskette may appear later. An empty
    // file passes too, as only access is judged here and not the format.
    EXPECT_EQ(driveAccessProblem((dir / "none.img").string()), "");
    writeFile(dir / "a.img", "");
    EXPECT_EQ(driveAccessProblem((dir / "a.img").string()), "");
    EXPECT_NE(driveAccessProblem(dir.path().string()), "");
    // A directory is no drive: it never becomes ready.
    auto drive = openDiskette(dir.path().string());
    EXPECT_EQ(drive->reset(), ds::NotReady);
}

}  // namespace
}  // namespace tb
