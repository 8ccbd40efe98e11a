// The block-device drive on loop devices: the kernel's own block layer answers, as it does for
// a USB floppy drive. The format comes from the capacity, every track side reads back what the
// file holds and writes land in it, a read-only device is write-protected, a detached one holds
// no diskette, and a changed diskette is seen without a reset.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "diskimage/geometry.h"
#include "platform/diskette.h"
#include "tests/diskimage/support.h"
#include "tests/drives/loop_device.h"
#include "tests/support/program_run.h"

namespace tb {
namespace {

using testing::LoopDevice;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;
namespace ds = diskstatus;

std::string patterned(std::size_t bytes, unsigned seed) {
    return testing::patternedDiskette(bytes, seed);
}

class LoopDrive : public testing::LoopDeviceTest {
protected:
    // The status, also printed, so that a run's log shows what the kernel answered.
    static std::uint8_t said(const char* what, std::uint8_t status) {
        std::printf("  block device, %s: 0x%02X\n", what, status);
        return status;
    }
    TempDir dir;
};

TEST_F(LoopDrive, FormatFromTheCapacityAndEveryTrackSideReadsBack) {
    struct Case {
        const char* name;
        int tracks, sectors;
    };
    const Case cases[] = {{"1.44 MB", 80, 18},
                          {"720 KB", 80, 9},
                          {"2.88 MB", 80, 36},
                          {"360 KB", 40, 9},
                          {"1.2 MB", 80, 15}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t side = static_cast<std::size_t>(c.sectors) * kSectorBytes;
        const std::string content = patterned(side * 2 * static_cast<std::size_t>(c.tracks),
                                              static_cast<unsigned>(c.sectors));
        writeFile(dir / "disk.img", content);
        LoopDevice loop(dir / "disk.img", false);
        std::unique_ptr<DisketteDrive> drive = openDiskette(loop.path());
        ASSERT_EQ(drive->reset(), ds::Ok);
        EXPECT_EQ(diskimage::testDiskette(*drive), ds::Ok);
        EXPECT_EQ(diskimage::probeTracks(*drive), c.tracks);
        EXPECT_EQ(diskimage::probeSectors(*drive), c.sectors);
        std::string read;
        std::vector<std::uint8_t> buffer(side);
        for (int track = 0; track < c.tracks; ++track)
            for (int head = 0; head < 2; ++head) {
                ASSERT_EQ(drive->readSectors(track, head, 1, c.sectors, buffer), ds::Ok)
                    << track << " " << head;
                read.append(buffer.begin(), buffer.end());
            }
        EXPECT_TRUE(read == content);
        std::printf("  block device, %s: probes %d tracks, %d sectors\n", c.name, c.tracks,
                    c.sectors);
    }
}

TEST_F(LoopDrive, StatusesOfTheKernelsAnswers) {
    const std::size_t bytes = 1'474'560;
    writeFile(dir / "disk.img", patterned(bytes, 1));
    writeFile(dir / "odd.img", std::string(1'000'000, '\0'));
    std::vector<std::uint8_t> side(18 * kSectorBytes, 0x5A);
    {
        LoopDevice loop(dir / "disk.img", false);
        std::unique_ptr<DisketteDrive> drive = openDiskette(loop.path());
        EXPECT_EQ(said("reset", drive->reset()), ds::Ok);
        EXPECT_EQ(said("verify track 0", drive->verifySectors(0, 0, 1, 1)), ds::Ok);
        EXPECT_EQ(said("read sector 19", drive->readSectors(0, 0, 19, 1, side)),
                  ds::SectorNotFound);
        EXPECT_EQ(said("read track 80", drive->readSectors(80, 0, 1, 1, side)), ds::SectorNotFound);
        EXPECT_EQ(said("write beyond the last track", drive->writeSectors(80, 1, 1, 18, side)),
                  ds::SectorNotFound);
    }
    {
        LoopDevice loop(dir / "odd.img", false);
        std::unique_ptr<DisketteDrive> drive = openDiskette(loop.path());
        EXPECT_EQ(said("reset, capacity of no format", drive->reset()), ds::Ok);
        EXPECT_EQ(said("read, capacity of no format", drive->readSectors(0, 0, 1, 1, side)),
                  ds::MediaUnknown);
    }
    EXPECT_TRUE(readFile(dir / "disk.img") == patterned(bytes, 1));
}

TEST_F(LoopDrive, WritesLandOnTheMediumByteForByte) {
    const std::size_t bytes = 737'280;
    const std::string content = patterned(bytes, 7);
    writeFile(dir / "blank.img", std::string(bytes, '\0'));
    LoopDevice loop(dir / "blank.img", false);
    std::unique_ptr<DisketteDrive> drive = openDiskette(loop.path());
    ASSERT_EQ(drive->reset(), ds::Ok);
    const std::size_t side = 9 * kSectorBytes;
    for (std::size_t at = 0; at < bytes; at += side) {
        const auto from = content.begin() + static_cast<std::ptrdiff_t>(at);
        std::vector<std::uint8_t> buffer(from, from + static_cast<std::ptrdiff_t>(side));
        const int track = static_cast<int>(at / side / 2), head = static_cast<int>(at / side % 2);
        ASSERT_EQ(drive->writeSectors(track, head, 1, 9, buffer), ds::Ok) << track << " " << head;
    }
    said("write every track side", ds::Ok);
    drive.reset();
    loop.detach();
    EXPECT_TRUE(readFile(dir / "blank.img") == content);
}

TEST_F(LoopDrive, ReadsAskTheMediumNotWhatTheKernelKeptOfIt) {
    // What a read-back after a write relies on: the medium changed behind the device (here its
    // file, written directly) is what the next read of the drive gives.
    const std::size_t bytes = 737'280, side = 9 * kSectorBytes;
    writeFile(dir / "disk.img", patterned(bytes, 3));
    LoopDevice loop(dir / "disk.img", false);
    std::unique_ptr<DisketteDrive> drive = openDiskette(loop.path());
    ASSERT_EQ(drive->reset(), ds::Ok);
    std::vector<std::uint8_t> before(side), after(side), written(side, 0x5A);
    ASSERT_EQ(drive->readSectors(2, 1, 1, 9, before), ds::Ok);
    ASSERT_EQ(drive->writeSectors(2, 1, 1, 9, written), ds::Ok);
    {
        std::fstream medium(dir / "disk.img", std::ios::in | std::ios::out | std::ios::binary);
        medium.seekp(static_cast<std::streamoff>(5 * side));  // track 2, head 1
        medium.write(reinterpret_cast<const char*>(before.data()),
                     static_cast<std::streamsize>(side));
    }
    ASSERT_EQ(drive->readSectors(2, 1, 1, 9, after), ds::Ok);
    EXPECT_TRUE(after == before);
}

TEST_F(LoopDrive, ReadOnlyDeviceIsWriteProtectedUntilTheDisketteIsChanged) {
    const std::size_t bytes = 1'474'560;
    writeFile(dir / "protected.img", std::string(bytes, '\0'));
    writeFile(dir / "writable.img", std::string(bytes, '\0'));
    std::vector<std::uint8_t> side(18 * kSectorBytes, 0xA5), read(side.size());
    LoopDevice loop(dir / "protected.img", true);
    std::unique_ptr<DisketteDrive> drive = openDiskette(loop.path());
    EXPECT_EQ(said("reset, read-only", drive->reset()), ds::Ok);
    EXPECT_EQ(said("read, read-only", drive->readSectors(0, 0, 1, 18, read)), ds::Ok);
    EXPECT_EQ(said("write, read-only", drive->writeSectors(0, 0, 1, 18, side)), ds::WriteProtected);
    // The user puts a writable diskette in the drive and presses Enter: the pass starts again
    // with no reset in between.
    loop.attach(dir / "writable.img", false);
    EXPECT_EQ(said("write after the change", drive->writeSectors(0, 0, 1, 18, side)), ds::Ok);
    drive.reset();
    loop.detach();
    EXPECT_TRUE(readFile(dir / "protected.img") == std::string(bytes, '\0'));
    EXPECT_TRUE(readFile(dir / "writable.img").substr(0, side.size()) ==
                std::string(side.size(), '\xA5'));
}

TEST_F(LoopDrive, DetachedDeviceHoldsNoDisketteUntilOneIsAttached) {
    const std::size_t bytes = 1'474'560;
    writeFile(dir / "disk.img", patterned(bytes, 3));
    std::vector<std::uint8_t> side(18 * kSectorBytes, 0);
    LoopDevice loop(dir / "disk.img", false);
    loop.detach();
    std::unique_ptr<DisketteDrive> drive = openDiskette(loop.path());
    EXPECT_EQ(driveAccessProblem(loop.path()), "");
    EXPECT_EQ(said("reset, detached", drive->reset()), ds::Ok);
    EXPECT_EQ(said("presence test, detached", diskimage::testDiskette(*drive)), ds::NotReady);
    EXPECT_EQ(said("read, detached", drive->readSectors(0, 0, 1, 18, side)), ds::NotReady);
    EXPECT_EQ(said("write, detached", drive->writeSectors(0, 0, 1, 18, side)), ds::NotReady);
    // A write meeting no diskette is followed by the prompt and a pass from track 0 again,
    // with no reset: the diskette inserted meanwhile must be seen.
    loop.attach(dir / "disk.img", false);
    EXPECT_EQ(said("read after attaching", drive->readSectors(0, 0, 1, 18, side)), ds::Ok);
    EXPECT_TRUE(std::string(side.begin(), side.end()) ==
                patterned(bytes, 3).substr(0, side.size()));
}

}  // namespace
}  // namespace tb
