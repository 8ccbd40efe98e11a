// Diskette drives A and B: the four sector services (reset, read, write, verify) answering with
// the BIOS diskette status byte, over whatever the drive's path names — a regular file standing
// for a diskette, a Linux floppy device, or another block device such as a USB floppy drive.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tb {

// BIOS diskette status values. 0 is success; tbimage tells apart 0x03, 0x0A, 0x0B and 0x80 and
// counts every other non-zero value as a failed transfer.
namespace diskstatus {
constexpr std::uint8_t Ok = 0x00;
constexpr std::uint8_t InvalidCommand = 0x01;      // bad arguments to a service
constexpr std::uint8_t AddressMarkMissing = 0x02;  // unformatted or unreadable track
constexpr std::uint8_t WriteProtected = 0x03;
constexpr std::uint8_t SectorNotFound = 0x04;  // sector or track beyond the format
constexpr std::uint8_t DmaOverrun = 0x08;
constexpr std::uint8_t BadSector = 0x0A;     // a sector flagged bad (deleted data mark)
constexpr std::uint8_t BadTrack = 0x0B;      // a track flagged bad (cylinder id 0xFF)
constexpr std::uint8_t MediaUnknown = 0x0C;  // the medium has no known format
constexpr std::uint8_t CrcError = 0x10;      // data could not be read back intact
constexpr std::uint8_t ControllerFailure = 0x20;
constexpr std::uint8_t SeekFailed = 0x40;
constexpr std::uint8_t NotReady = 0x80;  // time-out: no diskette in the drive
}  // namespace diskstatus

constexpr int kSectorBytes = 512;

// The services of one drive. Sector addresses: track from 0, head 0 or 1, sector from 1.
// Every call answers a status and never throws; no call repeats a failed transfer.
class DisketteDrive {
public:
    virtual ~DisketteDrive() = default;
    // Resets the drive and looks again at what its path names (a diskette may have been
    // inserted, removed or changed since). 0 when the drive can be used at all (also when it
    // holds no diskette), else a status such as 0x80 for a drive that is not there.
    virtual std::uint8_t reset() = 0;
    // Reads `count` sectors from `sector` on into buffer (at least count * 512 bytes, else
    // 0x01). On failure the buffer holds whatever was transferred before the failure.
    virtual std::uint8_t readSectors(int track, int head, int sector, int count,
                                     std::span<std::uint8_t> buffer) = 0;
    // Writes `count` sectors from buffer (at least count * 512 bytes, else 0x01).
    virtual std::uint8_t writeSectors(int track, int head, int sector, int count,
                                      std::span<const std::uint8_t> buffer) = 0;
    // Checks that the sectors can be read, transferring nothing.
    virtual std::uint8_t verifySectors(int track, int head, int sector, int count) = 0;
    // Why the drive cannot read the diskette in it whole, as a message for the user, or empty:
    // the diskette says (in its boot sector) that it holds more tracks or sectors than this
    // drive path can reach, so that a copy of what it reaches would be short. Known once a
    // transfer has looked at the diskette (the probes do).
    virtual std::string formatLimit() const { return {}; }
};

// The path of drive 0 (A) or 1 (B): TARNBOX_DRIVE_A / TARNBOX_DRIVE_B, default /dev/fd0 and
// /dev/fd1. Any other drive number gives the empty path (a drive that holds no diskette).
std::string drivePath(int drive);

// A drive over the path; what stands behind it is looked at on every reset():
//  - a regular file, or nothing: a virtual diskette. Its geometry comes from its size
//    (formatForSize); a size of no format reads as an unformatted diskette (0x0C). No file is
//    no diskette (0x80). A file whose mode has no owner write bit, or that cannot be opened for
//    writing, is write-protected (0x03). "<path>.faults" may name damaged track sides.
//  - a Linux floppy device (block major 2): raw controller commands, or, where the kernel lacks
//    them, plain direct reads and writes in the geometry the driver detected, widened to the
//    format that the diskette's FAT boot sector records when its last sector reads that way
//    (else formatLimit() says so); a diskette with extra tracks or sectors and no such boot
//    sector is read as the standard format the driver finds.
//  - another block device: sectors by LBA, the geometry from its capacity.
// Never fails: every problem shows up as the status of a service.
std::unique_ptr<DisketteDrive> openDiskette(const std::string& path);
// openDiskette(drivePath(drive)).
std::unique_ptr<DisketteDrive> openDrive(int drive);

// Why the path cannot be used as a drive at all, as a line for the user ("/dev/fd0: Permission
// denied"), or empty when it can: a missing path, a regular file, and a device without a medium
// are all usable (they read as no diskette). Touches no diskette: only opens and closes.
std::string driveAccessProblem(const std::string& path);

// A diskette format: tracks, heads, sectors per track.
struct MediumFormat {
    int tracks = 0, heads = 0, sectors = 0;
    std::uint64_t bytes() const {
        return static_cast<std::uint64_t>(tracks) * static_cast<std::uint64_t>(heads) *
               static_cast<std::uint64_t>(sectors) * kSectorBytes;
    }
    friend bool operator==(const MediumFormat&, const MediumFormat&) = default;
};
// The standard format of exactly this many bytes: 160K, 180K, 320K, 360K, 720K, 1.2M, 1.44M,
// 2.88M and the 82-track and 17/20/21-sector extended ones; none for any other size.
std::optional<MediumFormat> formatForSize(std::uint64_t bytes);
// The format that a FAT boot sector (at least 512 bytes) records: 512 bytes per sector (BPB
// offset 11), sectors per track (24, 1 to 63), heads (26, 1 or 2), and total sectors (19, or the
// 32-bit count at 32 when that is 0) that make whole tracks of at most 255 cylinders. None for
// a sector that is no such boot sector (it must also begin with a jump, 0xEB or 0xE9).
std::optional<MediumFormat> bootSectorFormat(std::span<const std::uint8_t> sector);
// Byte offset of a sector in a medium of that format (track-major, head 0 before head 1), or
// none when the address lies outside the format.
std::optional<std::uint64_t> sectorOffset(const MediumFormat& f, int track, int head, int sector);

// One line of a "<image>.faults" file: every transfer on that track side answers `status`;
// with a sector number, only the transfers that include that sector do (so the probes, which
// read sector 1 alone, can still pass over a side whose later sector is damaged).
struct TrackFault {
    int track = 0, head = 0;
    std::uint8_t status = 0;
    int sector = 0;  // 0: the whole track side
    friend bool operator==(const TrackFault&, const TrackFault&) = default;
};
// Parses the faults file: one "track head status [sector]" line each, numbers in C notation
// (decimal, or hexadecimal with 0x). Blank lines and lines starting with '#' are skipped; a
// line that is not three or four numbers, or whose status is 0 or above 255, is skipped too.
std::vector<TrackFault> parseFaults(std::string_view text);

// --- status mapping of the device backends (pure) ---

enum class Transfer { Read, Write, Verify };

// The status for a failed system call on a block or floppy device: ENOMEDIUM, ENXIO, ENODEV,
// ETIMEDOUT and EBUSY as no diskette (0x80); EROFS, EACCES and EPERM as write-protected (0x03)
// for writes; EIO as a failed transfer (0x10); EINVAL and ENOSPC (beyond the medium) as not
// found (0x04); 0 as success; anything else as a controller failure (0x20).
std::uint8_t statusForErrno(int err, Transfer kind);

// The status for a floppy controller's result phase of a read, write or verify command: the
// reply bytes ST0, ST1, ST2, C, H, R, N as the controller gave them (fewer than three bytes is a
// controller failure). Not ready or a ready change: 0x80; write-protected (ST1 NW): 0x03;
// bad cylinder id 0xFF (ST2 BC): 0x0B; deleted data mark (ST2 CM): 0x0A; CRC (ST1 DE, ST2 DD):
// 0x10; no data or wrong cylinder (ST1 ND, ST2 WC): 0x04; missing address marks: 0x02;
// overrun: 0x08; invalid command: 0x01; end of cylinder alone after a normal transfer: 0.
std::uint8_t statusForControllerReply(std::span<const std::uint8_t> reply);

}  // namespace tb
