// Diskette drives on real devices: a Linux floppy device driven by raw controller commands
// (FDRAWCMD), falling back to plain reads and writes in the geometry the driver found
// (FDGETPRM) where the kernel was built without raw commands, and any other block device (a
// USB floppy drive) by LBA. Plain transfers go past the page cache (O_DIRECT).
#include <fcntl.h>
#include <linux/fd.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/diskette_backends.h"

namespace tb::diskette_detail {

namespace {

// Reads or writes whole sectors between the open device (O_DIRECT) and `data`, through a
// buffer aligned as direct transfers need. Past the page cache, each transfer asks the driver
// for exactly these sectors: through the cache, a read fetches whole pages and more ahead, so a
// sector that is not on the diskette (the probes look for them) or is damaged fails reads of
// its neighbours too, each after the driver's retries, and a changed diskette can be answered
// from the cache of the previous one. A Verify reads and drops the data.
std::uint8_t directTransferAt(int fd, Transfer kind, std::uint64_t offset, std::uint8_t* data,
                              std::size_t bytes) {
    constexpr std::size_t kAlign = 4096;
    const std::size_t room = (bytes + kAlign - 1) / kAlign * kAlign;
    std::unique_ptr<std::uint8_t, decltype(&std::free)> buffer(
        static_cast<std::uint8_t*>(std::aligned_alloc(kAlign, room)), &std::free);
    if (!buffer) return diskstatus::DmaOverrun;  // no memory for the transfer
    if (kind == Transfer::Write) std::memcpy(buffer.get(), data, bytes);
    std::size_t done = 0;
    while (done < bytes) {
        off_t at = static_cast<off_t>(offset + done);
        ssize_t n = kind == Transfer::Write ? ::pwrite(fd, buffer.get() + done, bytes - done, at)
                                            : ::pread(fd, buffer.get() + done, bytes - done, at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            if (kind == Transfer::Read) std::memcpy(data, buffer.get(), done);
            return statusForErrno(errno, kind);
        }
        if (n == 0) return diskstatus::SectorNotFound;
        done += static_cast<std::size_t>(n);
    }
    if (kind == Transfer::Read) std::memcpy(data, buffer.get(), bytes);
    return diskstatus::Ok;
}

// ---------------------------------------------------------------------------------------------
// Any block device: the medium's capacity names its format.
class BlockDiskette : public TransferDrive {
public:
    explicit BlockDiskette(std::string path) : path_(std::move(path)) {}
    ~BlockDiskette() override { closeDevice(); }

    std::uint8_t reset() override {
        closeDevice();
        openError_ = 0;
        readOnly_ = false;
        // Direct transfers where the device takes them (see directTransferAt): a read then
        // asks the medium, never the page cache, so a write read back is checked against what
        // the medium kept, and a damaged sector fails only the reads that include it.
        direct_ = true;
        fd_ = openDevice(O_RDWR);
        if (fd_ < 0 && (errno == EROFS || errno == EACCES)) {
            readOnly_ = true;
            fd_ = openDevice(O_RDONLY);
        }
        if (fd_ < 0) {
            openError_ = errno;
            // No medium is a drive that is there but empty: the reset itself works.
            return openError_ == ENOMEDIUM ? diskstatus::Ok
                                           : statusForErrno(openError_, Transfer::Read);
        }
        int ro = 0;
        if (::ioctl(fd_, BLKROGET, &ro) == 0 && ro) readOnly_ = true;
        std::uint64_t bytes = 0;
        format_.reset();
        if (::ioctl(fd_, BLKGETSIZE64, &bytes) == 0) {
            // A capacity of nothing is a device without a medium that still opens (a loop
            // device with no file behind it, some card readers): no diskette, not an
            // unformatted one.
            if (bytes == 0) {
                closeDevice();
                openError_ = ENOMEDIUM;
                return diskstatus::Ok;
            }
            format_ = formatForSize(bytes);
        }
        return diskstatus::Ok;
    }

private:
    void closeDevice() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    // Opens the device with O_DIRECT, or without it where the device refuses it (EINVAL).
    int openDevice(int access) {
        int fd = ::open(path_.c_str(), access | O_DIRECT | O_CLOEXEC);
        if (fd < 0 && errno == EINVAL) {
            direct_ = false;
            fd = ::open(path_.c_str(), access | O_CLOEXEC);
        }
        return fd;
    }

    std::uint8_t moveBytes(Transfer kind, std::uint64_t offset, std::uint8_t* data,
                           std::size_t bytes) {
        if (direct_) {
            std::uint8_t status = directTransferAt(fd_, kind, offset, data, bytes);
            if (status == diskstatus::Ok && kind == Transfer::Write && ::fdatasync(fd_) != 0)
                return statusForErrno(errno, kind);
            return status;
        }
        // Through the page cache: what it holds of these sectors is dropped first (written
        // data are on the medium already, each write being synced), so the read asks the medium.
        if (kind != Transfer::Write)
            ::posix_fadvise(fd_, static_cast<off_t>(offset), static_cast<off_t>(bytes),
                            POSIX_FADV_DONTNEED);
        return transferAt(fd_, kind, offset, data, bytes, Sync::Yes);
    }

    std::uint8_t transfer(Transfer kind, int track, int head, int sector, int count,
                          std::uint8_t* data, std::size_t size) override {
        if (!bufferFits(kind, count, size)) return diskstatus::InvalidCommand;
        if (fd_ < 0) {
            std::uint8_t status = reset();
            if (fd_ < 0) return status != diskstatus::Ok ? status : diskstatus::NotReady;
        }
        if (!format_) return diskstatus::MediaUnknown;
        if (!transferFits(*format_, track, head, sector, count)) return diskstatus::SectorNotFound;
        std::uint8_t status = kind == Transfer::Write && readOnly_
                                  ? diskstatus::WriteProtected
                                  : moveBytes(kind, *sectorOffset(*format_, track, head, sector),
                                              data, static_cast<std::size_t>(count) * kSectorBytes);
        // A diskette that cannot be written or is gone is let go of: the user changes it at
        // the prompt that follows, and the next transfer opens the device again, so that the
        // kernel looks at the new medium (its capacity and write protection) without a reset.
        if (status == diskstatus::WriteProtected || status == diskstatus::NotReady) closeDevice();
        return status;
    }

    std::string path_;
    int fd_ = -1;
    int openError_ = 0;
    bool readOnly_ = false;
    bool direct_ = true;
    std::optional<MediumFormat> format_;
};

// ---------------------------------------------------------------------------------------------
// A Linux floppy device (/dev/fd0, /dev/fd1).
class FloppyDiskette : public TransferDrive {
public:
    explicit FloppyDiskette(std::string path) : path_(std::move(path)) {}
    ~FloppyDiskette() override { closeDevice(); }

    std::uint8_t reset() override {
        closeDevice();
        rate_ = -1;
        plainFormat_.reset();
        // O_NONBLOCK lets the device open without a diskette; the transfers then tell.
        // O_DIRECT keeps the plain transfers out of the page cache (see directTransferAt).
        fd_ = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_DIRECT | O_CLOEXEC);
        if (fd_ < 0 && (errno == EROFS || errno == EACCES))
            fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_DIRECT | O_CLOEXEC);
        if (fd_ < 0) return statusForErrno(errno, Transfer::Read);
        struct stat st {};
        if (::fstat(fd_, &st) == 0) unit_ = minor(st.st_rdev) & 3;
        ::ioctl(fd_, FDFLUSH);  // forget what the driver cached of the previous diskette
        wroteSinceFlush_ = false;
        return diskstatus::Ok;
    }

    std::string formatLimit() const override { return limit_; }

private:
    // Controller data rates to try on the first transfer after a reset, as FDRAWCMD numbers
    // them: 500 kbit/s (HD), 250 (DD), 300 (DD in a 1.2 MB drive), 1000 (ED).
    static constexpr std::array<int, 4> kRates{0, 2, 1, 3};

    void closeDevice() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    std::uint8_t transfer(Transfer kind, int track, int head, int sector, int count,
                          std::uint8_t* data, std::size_t size) override {
        if (!bufferFits(kind, count, size) || head < 0 || head > 1 || sector < 1 || track < 0 ||
            track > 255 || sector + count - 1 > 255)
            return diskstatus::InvalidCommand;
        if (fd_ < 0) {
            std::uint8_t status = reset();
            if (fd_ < 0) return status;
        }
        std::uint8_t status = diskstatus::Ok;
        int err = EOPNOTSUPP;
        if (!rawUnavailable_) status = rawTransfer(kind, track, head, sector, count, data, err);
        if (err == EOPNOTSUPP || err == ENOTTY || err == EINVAL) {
            rawUnavailable_ = true;  // this kernel has no raw commands: plain transfers
            status = plainTransferAt(kind, track, head, sector, count, data);
        }
        // A diskette that cannot be written or is gone is let go of: the user changes it at
        // the prompt that follows and the pass starts again without a reset, so the next
        // transfer opens the device again, and the driver looks at the new diskette then.
        if (status == diskstatus::WriteProtected || status == diskstatus::NotReady) {
            closeDevice();
            rate_ = -1;
            plainFormat_.reset();
        }
        return status;
    }

    // One raw command at a given rate. `err` is the ioctl's errno (0 when it ran).
    std::uint8_t rawOnce(Transfer kind, int rate, int track, int head, int sector, int count,
                         std::uint8_t* data, int& err) {
        std::vector<std::uint8_t> scratch;
        std::size_t bytes = static_cast<std::size_t>(count) * kSectorBytes;
        if (kind == Transfer::Verify) {
            scratch.resize(bytes);
            data = scratch.data();
        }
        floppy_raw_cmd raw{};
        raw.flags = FD_RAW_INTR | FD_RAW_NEED_SEEK | FD_RAW_NEED_DISK |
                    (kind == Transfer::Write ? FD_RAW_WRITE : FD_RAW_READ);
        raw.data = data;
        raw.length = static_cast<long>(bytes);
        raw.rate = static_cast<unsigned char>(rate);
        raw.track = track;
        // MFM read data (0x46) or write data (0x45), one side, deleted sectors not skipped.
        raw.cmd[0] = kind == Transfer::Write ? 0x45 : 0x46;
        raw.cmd[1] = static_cast<unsigned char>((static_cast<unsigned>(head) << 2) | unit_);
        raw.cmd[2] = static_cast<unsigned char>(track);
        raw.cmd[3] = static_cast<unsigned char>(head);
        raw.cmd[4] = static_cast<unsigned char>(sector);
        raw.cmd[5] = 2;  // 512-byte sectors
        raw.cmd[6] = static_cast<unsigned char>(sector + count - 1);
        raw.cmd[7] = rate == 0 || rate == 3 ? 0x1B : 0x2A;  // gap length
        raw.cmd[8] = 0xFF;
        raw.cmd_count = 9;
        err = 0;
        if (::ioctl(fd_, FDRAWCMD, &raw) != 0) {
            err = errno;
            return statusForErrno(err, kind);
        }
        std::size_t replies =
            raw.reply_count < FD_RAW_REPLY_SIZE ? raw.reply_count : FD_RAW_REPLY_SIZE;
        return statusForControllerReply(std::span<const std::uint8_t>(raw.reply, replies));
    }

    std::uint8_t rawTransfer(Transfer kind, int track, int head, int sector, int count,
                             std::uint8_t* data, int& err) {
        if (rate_ >= 0) return rawOnce(kind, rate_, track, head, sector, count, data, err);
        // The density is not known yet: find the rate at which the track can be read (a write
        // finds it by verifying its own first sector first).
        std::uint8_t first = diskstatus::Ok;
        for (std::size_t i = 0; i < kRates.size(); ++i) {
            std::uint8_t status =
                rawOnce(Transfer::Verify, kRates[i], track, head, sector, 1, nullptr, err);
            if (err != 0) return status;
            if (i == 0) first = status;
            if (status == diskstatus::Ok) {
                rate_ = kRates[i];
                return rawOnce(kind, rate_, track, head, sector, count, data, err);
            }
            if (status == diskstatus::NotReady || status == diskstatus::WriteProtected)
                return status;
        }
        return first;
    }

    // Without raw commands: the driver's own geometry for this diskette, then plain transfers
    // at the sector's byte offset.
    std::uint8_t plainTransferAt(Transfer kind, int track, int head, int sector, int count,
                                 std::uint8_t* data) {
        if (!plainFormat_) {
            std::uint8_t status = learnPlainFormat();
            if (status != diskstatus::Ok) return status;
        }
        if (!transferFits(*plainFormat_, track, head, sector, count))
            return diskstatus::SectorNotFound;
        // The driver keeps the track it last wrote in a buffer of its own and answers reads of
        // it from there: after a write it is told to forget it (FDFLUSH, which keeps the
        // format), so that a read, such as the check of what was written, asks the diskette.
        if (kind != Transfer::Write && wroteSinceFlush_) {
            // Not for a diskette taken out since: the driver would look for the new one's format
            // then, and with none in the drive that look can wait without end.
            floppy_drive_struct drive{};
            if (::ioctl(fd_, FDPOLLDRVSTAT, &drive) == 0 && (drive.flags & FD_DISK_CHANGED))
                return diskstatus::NotReady;
            ::ioctl(fd_, FDFLUSH);
            wroteSinceFlush_ = false;
        }
        std::uint8_t status =
            directTransferAt(fd_, kind, *sectorOffset(*plainFormat_, track, head, sector), data,
                             static_cast<std::size_t>(count) * kSectorBytes);
        if (kind == Transfer::Write) wroteSinceFlush_ = true;
        // A diskette taken out, or a write refused as write-protected, is only an I/O error
        // here; the driver, asked afresh, tells which. (Asked before the write, it would answer
        // what it knew of the diskette that was in the drive when it last looked.)
        if (status != diskstatus::Ok && status != diskstatus::SectorNotFound) {
            floppy_drive_struct drive{};
            if (::ioctl(fd_, FDPOLLDRVSTAT, &drive) == 0) {
                if (drive.flags & FD_DISK_CHANGED) return diskstatus::NotReady;
                if (kind == Transfer::Write && !(drive.flags & FD_DISK_WRITABLE))
                    return diskstatus::WriteProtected;
            }
        }
        return status;
    }

    std::uint8_t learnPlainFormat() {
        limit_.clear();
        // A first read lets the driver detect the diskette's format.
        std::array<std::uint8_t, kSectorBytes> first{};
        const std::uint8_t firstRead =
            directTransferAt(fd_, Transfer::Read, 0, first.data(), first.size());
        if (firstRead == diskstatus::NotReady) return diskstatus::NotReady;
        floppy_struct params{};
        if (::ioctl(fd_, FDGETPRM, &params) != 0) return statusForErrno(errno, Transfer::Read);
        if (params.sect == 0 || params.head == 0 || params.track == 0)
            return diskstatus::MediaUnknown;
        // The format the driver found on the diskette, as it is: addresses beyond it are not
        // found, which ends the probes there. Widening it (FDSETPRM) so that the probes could
        // look past it misleads them: the driver reads whole tracks into a buffer of its own,
        // and a controller that ends such a read at the track's last sector without an error
        // leaves the sectors past it looking read; an emulated drive also reads one track past
        // the last. The probes then counted 21 sectors and 81 tracks on a 1.44 MB diskette.
        plainFormat_ = MediumFormat{static_cast<int>(params.track), static_cast<int>(params.head),
                                    static_cast<int>(params.sect)};
        // The driver detects by trying its standard formats in turn, so a diskette with extra
        // sectors or tracks (21-sector DMF, 82 tracks) is found as the standard one it
        // contains. Where the diskette's own boot sector records a larger format, the driver
        // is told that one, and it is kept when the diskette's last sector then reads.
        if (firstRead == diskstatus::Ok)
            if (std::optional<MediumFormat> recorded = bootSectorFormat(first))
                if (recorded->heads == plainFormat_->heads &&
                    recorded->sectors >= plainFormat_->sectors &&
                    recorded->tracks >= plainFormat_->tracks && *recorded != *plainFormat_)
                    widenTo(*recorded, params);
        return diskstatus::Ok;
    }

    // Sets the recorded format and keeps it when the diskette's last sector then reads;
    // otherwise goes back to the driver's own format and says what the drive cannot reach.
    void widenTo(const MediumFormat& recorded, const floppy_struct& detected) {
        floppy_struct wide = detected;
        wide.sect = static_cast<unsigned>(recorded.sectors);
        wide.track = static_cast<unsigned>(recorded.tracks);
        wide.size = static_cast<unsigned>(recorded.sectors * recorded.heads * recorded.tracks);
        std::array<std::uint8_t, kSectorBytes> last{};
        if (::ioctl(fd_, FDSETPRM, &wide) == 0 &&
            directTransferAt(fd_, Transfer::Read, recorded.bytes() - kSectorBytes, last.data(),
                             last.size()) == diskstatus::Ok) {
            plainFormat_ = recorded;
            return;
        }
        ::ioctl(fd_, FDSETPRM, &detected);
        auto shape = [](const MediumFormat& f) {
            return std::to_string(f.tracks) + " tracks of " + std::to_string(f.sectors) +
                   " sectors";
        };
        limit_ = path_ + ": the diskette's boot sector records " + shape(recorded) +
                 ", but this drive path reads only " + shape(*plainFormat_) +
                 " of it, so its copy would be short. Copy it where raw floppy commands "
                 "(FDRAWCMD) can be used: a kernel built with them.";
    }

    std::string path_;
    int fd_ = -1;
    unsigned unit_ = 0;
    int rate_ = -1;
    bool rawUnavailable_ = false;
    std::optional<MediumFormat> plainFormat_;
    std::string limit_;             // see formatLimit()
    bool wroteSinceFlush_ = false;  // a plain write since the driver last forgot its track
};

}  // namespace

std::unique_ptr<DisketteDrive> makeFloppyDiskette(const std::string& path) {
    return std::make_unique<FloppyDiskette>(path);
}

std::unique_ptr<DisketteDrive> makeBlockDiskette(const std::string& path) {
    return std::make_unique<BlockDiskette>(path);
}

}  // namespace tb::diskette_detail
