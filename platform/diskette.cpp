// Diskette drives: the choice of backend by what a drive path names, the table of standard
// formats, the faults file and the pure status mappings of the device backends.
#include "platform/diskette.h"

#include <fcntl.h>
#include <linux/major.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/diskette_backends.h"

namespace tb {

namespace {

// The formats a drive path can hold, by size. Single-sided 5.25" ones first, then the
// double-sided ones up to 2.88 MB with the 82-track and 17/20/21-sector extended formats.
constexpr std::array<MediumFormat, 17> kFormats{{
    {40, 1, 8},
    {40, 1, 9},
    {40, 2, 8},
    {40, 2, 9},
    {80, 2, 9},
    {80, 2, 10},
    {80, 2, 15},
    {82, 2, 15},
    {80, 2, 17},
    {82, 2, 17},
    {80, 2, 18},
    {82, 2, 18},
    {80, 2, 20},
    {82, 2, 20},
    {80, 2, 21},
    {82, 2, 21},
    {80, 2, 36},
}};

enum class PathKind { FileOrNothing, Floppy, Block, Unusable };

// stat follows symbolic links, so a link counts as what it leads to. A failed stat of a non-empty
// path, whatever the reason, is treated like an image file that is not there yet.
PathKind kindOf(const std::string& path) {
    struct stat st {};
    if (path.empty()) return PathKind::Unusable;
    if (::stat(path.c_str(), &st) != 0) return PathKind::FileOrNothing;  // no diskette yet
    if (S_ISREG(st.st_mode)) return PathKind::FileOrNothing;
    // st_rdev is the device the node stands for; st_dev would be the file system holding the node.
    if (S_ISBLK(st.st_mode))
        return major(st.st_rdev) == FLOPPY_MAJOR ? PathKind::Floppy : PathKind::Block;
    return PathKind::Unusable;
}

// A path that names nothing a diskette can be in (a directory, a character device): a drive
// that never becomes ready.
class AbsentDrive : public DisketteDrive {
public:
    std::uint8_t reset() override { return diskstatus::NotReady; }
    std::uint8_t readSectors(int, int, int, int, std::span<std::uint8_t>) override {
        return diskstatus::NotReady;
    }
    std::uint8_t writeSectors(int, int, int, int, std::span<const std::uint8_t>) override {
        return diskstatus::NotReady;
    }
    std::uint8_t verifySectors(int, int, int, int) override { return diskstatus::NotReady; }
};

// Looks again at the path on every reset and hands the services to the backend that fits.
class PathDrive : public DisketteDrive {
public:
    // Choosing here means backend_ is set before any service can be called, so the other methods
    // use it without a null test.
    explicit PathDrive(std::string path) : path_(std::move(path)) { choose(); }

    // The only place after construction where the backend can change. Between resets the services
    // stay with the one chosen last, even if the path has come to name something else.
    std::uint8_t reset() override {
        choose();
        return backend_->reset();
    }
    std::uint8_t readSectors(int t, int h, int s, int n, std::span<std::uint8_t> b) override {
        return backend_->readSectors(t, h, s, n, b);
    }
    std::uint8_t writeSectors(int t, int h, int s, int n,
                              std::span<const std::uint8_t> b) override {
        return backend_->writeSectors(t, h, s, n, b);
    }
    std::uint8_t verifySectors(int t, int h, int s, int n) override {
        return backend_->verifySectors(t, h, s, n);
    }
    std::string formatLimit() const override { return backend_->formatLimit(); }

private:
    void choose() {
        PathKind kind = kindOf(path_);
        // An unchanged kind keeps the backend and whatever state it holds. The test of backend_
        // matters on the first call: kind_ starts as Unusable, so an unusable path would otherwise
        // match and leave the pointer null.
        if (backend_ && kind == kind_) return;
        kind_ = kind;
        switch (kind) {
            case PathKind::FileOrNothing:
                backend_ = diskette_detail::makeFileDiskette(path_);
                break;
            case PathKind::Floppy:
                backend_ = diskette_detail::makeFloppyDiskette(path_);
                break;
            case PathKind::Block:
                backend_ = diskette_detail::makeBlockDiskette(path_);
                break;
            case PathKind::Unusable:
                backend_ = std::make_unique<AbsentDrive>();
                break;
        }
    }

    std::string path_;
    PathKind kind_ = PathKind::Unusable;
    std::unique_ptr<DisketteDrive> backend_;
};

// Reads one unsigned number after optional blanks and moves p behind it. When it fails, p has
// passed the blanks only, so the caller can still see the text that did not parse.
bool parseNumber(const char*& p, unsigned long& out) {
    while (*p == ' ' || *p == '\t') ++p;
    // strtoul alone would accept a sign and turn "-1" into a huge value.
    if (*p < '0' || *p > '9') return false;
    char* end = nullptr;
    // strtoul reports overflow through errno but never clears it, so an old error would look like
    // a new one.
    errno = 0;
    // Base 0 takes the notation from the prefix: "16" and "0x10" are both 16, while "010" is octal
    // and gives 8.
    out = std::strtoul(p, &end, 0);
    if (errno != 0 || end == p) return false;
    p = end;
    return true;
}

}  // namespace

namespace diskette_detail {

// A transfer must stay on one side of one track. With 18 sectors, 9 from sector 10 end at 18 and
// fit; 10 would end at 19 and are refused.
bool transferFits(const MediumFormat& f, int track, int head, int sector, int count) {
    return track >= 0 && track < f.tracks && head >= 0 && head < f.heads && sector >= 1 &&
           count >= 1 && sector + count - 1 <= f.sectors;
}

// Moves bytes at an absolute offset without using the descriptor's file position, and goes on
// after partial transfers until all are done or one fails. Bytes moved before a failure stay
// moved.
std::uint8_t transferAt(int fd, Transfer kind, std::uint64_t offset, std::uint8_t* data,
                        std::size_t bytes, Sync sync) {
    std::vector<std::uint8_t> scratch;
    // Verifying is a read into a throwaway buffer; the caller's data pointer is replaced and never
    // used.
    if (kind == Transfer::Verify) {
        scratch.resize(bytes);
        data = scratch.data();
    }
    std::size_t done = 0;
    while (done < bytes) {
        off_t at = static_cast<off_t>(offset + done);
        ssize_t n = kind == Transfer::Write ? ::pwrite(fd, data + done, bytes - done, at)
                                            : ::pread(fd, data + done, bytes - done, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return statusForErrno(errno, kind);
        // A read returns 0 at the end of the file, so a sector beyond the end of a short image is
        // reported as not found instead of looping for ever.
        if (n == 0) return diskstatus::SectorNotFound;
        done += static_cast<std::size_t>(n);
    }
    // A completed pwrite may have reached only the system's cache. Errors on the way to the medium
    // can first show up here, so they count as a failure of the write.
    if (kind == Transfer::Write && sync == Sync::Yes && ::fdatasync(fd) != 0)
        return statusForErrno(errno, kind);
    return diskstatus::Ok;
}

}  // namespace diskette_detail

// A variable that is set but empty counts as unset. Drive numbers other than 0 and 1 give an empty
// path, which kindOf classes as Unusable, so openDrive still returns a drive, one that is not
// ready.
std::string drivePath(int drive) {
    const char* name = drive == 0 ? "TARNBOX_DRIVE_A" : drive == 1 ? "TARNBOX_DRIVE_B" : nullptr;
    if (!name) return {};
    const char* value = std::getenv(name);
    if (value && *value) return value;
    return drive == 0 ? "/dev/fd0" : "/dev/fd1";
}

std::unique_ptr<DisketteDrive> openDiskette(const std::string& path) {
    return std::make_unique<PathDrive>(path);
}

std::unique_ptr<DisketteDrive> openDrive(int drive) { return openDiskette(drivePath(drive)); }

// An empty result means no problem. A missing file is none either, as the drive then just has no
// diskette yet.
std::string driveAccessProblem(const std::string& path) {
    PathKind kind = kindOf(path);
    if (kind == PathKind::FileOrNothing) return {};
    if (kind == PathKind::Unusable)
        return (path.empty() ? std::string("(no path)") : path) +
               ": neither a diskette image file nor a block device";
    // O_NONBLOCK lets the Linux floppy driver open the device without insisting on a diskette, as
    // the question here is access, not readiness.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return {};
    }
    int err = errno;
    // These errors speak of a missing medium or device, not of missing rights.
    if (err == ENOMEDIUM || err == ENXIO) return {};
    return path + ": " + std::strerror(err);
}

// Only an exact size matches. The sector totals in kFormats all differ, from 320 to 5760, so the
// order of the table does not affect the result.
std::optional<MediumFormat> formatForSize(std::uint64_t bytes) {
    for (const MediumFormat& f : kFormats)
        if (f.bytes() == bytes) return f;
    return std::nullopt;
}

// Works out the geometry from the fields of a DOS boot sector, and is not limited to the formats
// in kFormats. The first byte must be one of the two x86 jump opcodes such a sector starts with.
std::optional<MediumFormat> bootSectorFormat(std::span<const std::uint8_t> b) {
    if (b.size() < static_cast<std::size_t>(kSectorBytes) || (b[0] != 0xEB && b[0] != 0xE9))
        return std::nullopt;
    // The fields are little-endian and may lie at odd offsets, such as 11 and 19, so they are put
    // together byte by byte.
    auto u16 = [&](std::size_t at) { return unsigned(b[at]) | unsigned(b[at + 1]) << 8; };
    auto u32 = [&](std::size_t at) {
        return std::uint32_t(u16(at)) | std::uint32_t(u16(at + 2)) << 16;
    };
    const unsigned bytesPerSector = u16(11), sectors = u16(24), heads = u16(26);
    std::uint32_t total = u16(19);
    // A zero in the 16-bit total means that the count is in the 32-bit field at offset 32.
    if (total == 0) total = u32(32);
    // The order matters: sectors and heads are known to be non-zero before the remainder is taken.
    // A total of 2880 with 18 sectors and 2 heads leaves no remainder and gives 2880 / 36 = 80
    // tracks.
    if (bytesPerSector != kSectorBytes || sectors < 1 || sectors > 63 || heads < 1 || heads > 2 ||
        total == 0 || total % (sectors * heads) != 0)
        return std::nullopt;
    const std::uint32_t tracks = total / (sectors * heads);
    if (tracks > 255) return std::nullopt;
    return MediumFormat{static_cast<int>(tracks), static_cast<int>(heads),
                        static_cast<int>(sectors)};
}

// Both sides of a track come before the next track. With 2 heads and 18 sectors, track 1, head 0,
// sector 1 lies (1 * 2 + 0) * 18 + 0 = 36 sectors in.
std::optional<std::uint64_t> sectorOffset(const MediumFormat& f, int track, int head, int sector) {
    if (!diskette_detail::transferFits(f, track, head, sector, 1)) return std::nullopt;
    const auto u = [](int n) { return static_cast<std::uint64_t>(n); };
    return ((u(track) * u(f.heads) + u(head)) * u(f.sectors) + u(sector - 1)) * kSectorBytes;
}

// Each line holds track, head, status and an optional sector. A line that does not fit is skipped
// without affecting the others: "5 1 0x10" gives track 5, head 1, status 16 and sector 0.
std::vector<TrackFault> parseFaults(std::string_view text) {
    std::vector<TrackFault> faults;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        // The copy supplies the terminating zero that the pointer scanning and strtoul rely on; a
        // string_view has none.
        std::string line(text.substr(start, end - start));
        start = end + 1;
        const char* p = line.c_str();
        while (*p == ' ' || *p == '\t') ++p;
        if (*p == '#' || *p == '\0' || *p == '\r') continue;
        unsigned long track = 0, head = 0, status = 0, sector = 0;
        if (!parseNumber(p, track) || !parseNumber(p, head) || !parseNumber(p, status)) continue;
        // The result is ignored because the sector may be left out and then stays 0. Text that is
        // not a number remains at p and makes the check below reject the line.
        parseNumber(p, sector);
        while (*p == ' ' || *p == '\t' || *p == '\r') ++p;
        if (*p != '\0' || status == 0 || status > 0xFF || track > 255 || head > 1 || sector > 255)
            continue;
        faults.push_back({static_cast<int>(track), static_cast<int>(head),
                          static_cast<std::uint8_t>(status), static_cast<int>(sector)});
    }
    return faults;
}

// Only the permission errors depend on the kind of transfer: they mean write protection when
// writing, but a controller failure when reading or verifying.
std::uint8_t statusForErrno(int err, Transfer kind) {
    switch (err) {
        case 0:
            return diskstatus::Ok;
        case ENOMEDIUM:
        case ENXIO:
        case ENODEV:
        case ETIMEDOUT:
        case EBUSY:
            return diskstatus::NotReady;
        case EROFS:
        case EACCES:
        case EPERM:
            return kind == Transfer::Write ? diskstatus::WriteProtected
                                           : diskstatus::ControllerFailure;
        case EIO:
            return diskstatus::CrcError;
        case EINVAL:
        case ENOSPC:
            return diskstatus::SectorNotFound;
        default:
            return diskstatus::ControllerFailure;
    }
}

// Turns the first three result bytes of the floppy controller into one status. Several bits can be
// set at once, so the order of the tests decides which one is reported.
std::uint8_t statusForControllerReply(std::span<const std::uint8_t> reply) {
    if (reply.size() < 3) return diskstatus::ControllerFailure;
    const std::uint8_t st0 = reply[0], st1 = reply[1], st2 = reply[2];
    // The top two bits of the first byte tell how the command ended: 0x00 normally, 0x40
    // abnormally, 0x80 as invalid, 0xC0 because the drive's ready state changed.
    const std::uint8_t interruptCode = st0 & 0xC0;
    if (interruptCode == 0x80) return diskstatus::InvalidCommand;
    if (interruptCode == 0xC0 || (st0 & 0x08)) return diskstatus::NotReady;  // ready change / NR
    if (st1 & 0x02) return diskstatus::WriteProtected;                       // NW
    if (st2 & 0x02) return diskstatus::BadTrack;                             // BC: cylinder 0xFF
    if (st2 & 0x40) return diskstatus::BadSector;                            // CM: deleted mark
    // The tests above come first because they count even after a normal end: the reply 00 00 40 is
    // a bad sector, not Ok. The error bits below are looked at only after an abnormal end.
    if (interruptCode == 0x00) return diskstatus::Ok;
    if ((st1 & 0x20) || (st2 & 0x20)) return diskstatus::CrcError;            // DE, DD
    if ((st1 & 0x04) || (st2 & 0x10)) return diskstatus::SectorNotFound;      // ND, WC
    if ((st1 & 0x01) || (st2 & 0x01)) return diskstatus::AddressMarkMissing;  // MA, MD
    if (st1 & 0x10) return diskstatus::DmaOverrun;                            // OR
    if (st0 & 0x10) return diskstatus::SeekFailed;                            // EC
    // Must stay behind the error tests: 40 80 00 is Ok, but 40 A0 00 also carries the CRC bit and
    // has already returned CrcError.
    if (st1 & 0x80) return diskstatus::Ok;  // end of cylinder alone: the last sector was read
    return diskstatus::ControllerFailure;
}

}  // namespace tb
