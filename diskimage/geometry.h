// Diskette geometry for tbimage: the drive reset sequence, the presence test, the track and
// sector probes, the geometry record and its text form "drive:lastTrack:heads:sectors", the
// disk-type line, and the geometry that an image of a given size stands for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/diskette.h"

namespace tb {
class Terminal;
}

namespace tb::diskimage {

// A diskette's geometry. Invariant once read by parseGeometry: lastTrack, heads and sectors
// are not 0. A whole diskette is (lastTrack + 1) * heads * sectors * 512 bytes.
struct DiskGeometry {
    std::uint16_t drive = 0;      // 0 = A, 1 = B
    std::uint16_t lastTrack = 0;  // track count - 1 (79 for 80 tracks)
    std::uint16_t heads = 0;
    std::uint16_t sectors = 0;  // per track
    std::size_t trackSideBytes() const { return std::size_t{sectors} * kSectorBytes; }
    friend bool operator==(const DiskGeometry&, const DiskGeometry&) = default;
};

// A geometry read from its text, with the buffer for one track side (sectors * 512 bytes).
struct ReadGeometry {
    DiskGeometry geometry;
    std::vector<std::uint8_t> trackBuffer;
};

// The geometry an image size stands for: text without the drive ("79:2:18"), its last track,
// sectors per track and size label ("1.44MB DISK").
struct ImageGeometry {
    std::string text;
    int lastTrack = 0;
    int sectors = 0;
    std::string label;
    friend bool operator==(const ImageGeometry&, const ImageGeometry&) = default;
};

// The reset sequence, twice: reset, then verify track 0 head 0 sector 1 (its status ignored).
// A reset that fails writes " Disk Reset failed " to standard output and returns false: the
// caller ends the program with exit code 1.
bool resetDrive(Terminal& t, DisketteDrive& drive);

// The presence test: two resets (statuses ignored), then the status of reading track 1, head 0,
// sector 1. Only 0x80 means no diskette.
std::uint8_t testDiskette(DisketteDrive& drive);

// The track count: sector 1 of head 0 is read on tracks 37, 38 ... 42, then 77, 78 ... up to
// the first that fails, which is the count. None when track 37 itself fails (not usable).
// The probe stops at track 255, the last a controller can address.
std::optional<int> probeTracks(DisketteDrive& drive);

// Sectors per track: sectors 1, 2, 3 ... of track 0, head 0 are read up to the first that
// fails; its number minus one (0 when sector 1 fails). Stops at 255, the last sector number.
int probeSectors(DisketteDrive& drive);

// "0:" or "1:" by the drive, the track count - 1, ":2:", the sectors: formatGeometry(0, 80, 18)
// is "0:79:2:18".
std::string formatGeometry(int drive, int trackCount, int sectors);

// "DISK TYPE  : DS/ED \n" for 30 or more sectors, "... DS/HD \n" for 18 to 29, none for 10 to
// 17, "... DS/DD \n" for 9 or fewer.
std::optional<std::string> diskTypeLine(int sectors);

// Reads the four numbers of a geometry text (decimal, separated by colons; a number that is
// missing counts as 0) and allocates the track buffer. When last track, heads or sectors is 0,
// or a number does not fit 16 bits: the current text window cleared, "Illegal disk geometry\n"
// on standard output, a 550 Hz tone, "\n\n" on standard output. When the buffer cannot be had:
// "new_alloc(%u) failed\n". Either failure returns none: the caller ends with exit code 1.
std::optional<ReadGeometry> parseGeometry(Terminal& t, std::string_view text);

// The geometry of an image of that size. Exactly 327,680, 368,640 and 2,949,120 bytes are the
// two-sided 40-track formats and the 36-sector one: "39:2:8" "320K DISK", "39:2:9" "360K DISK"
// and "79:2:36" "2.88MB DISK". Any other size takes the first row of the image-size table whose
// bound (a whole diskette of that format) is not exceeded: up to 737,280 bytes "79:2:9" (an
// empty image too), ... up to 1,763,328 bytes "81:2:21". None for a larger image.
std::optional<ImageGeometry> geometryForImageSize(std::uint64_t bytes);

}  // namespace tb::diskimage
