// A regular file as a virtual diskette: its size gives the format, its mode the write
// protection, and "<file>.faults" the damaged track sides. The file is opened afresh for every
// transfer, so a diskette "inserted" (created) or unprotected while a prompt waits is seen.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "platform/diskette_backends.h"

namespace tb::diskette_detail {

namespace {

class FileDiskette : public DisketteDrive {
public:
    explicit FileDiskette(std::string path) : path_(std::move(path)) { loadFaults(); }

    std::uint8_t reset() override {
        loadFaults();
        return diskstatus::Ok;
    }

    std::uint8_t readSectors(int track, int head, int sector, int count,
                             std::span<std::uint8_t> buffer) override {
        return transfer(Transfer::Read, track, head, sector, count, buffer.data(),
                        buffer.size());
    }

    std::uint8_t writeSectors(int track, int head, int sector, int count,
                              std::span<const std::uint8_t> buffer) override {
        return transfer(Transfer::Write, track, head, sector, count,
                        const_cast<std::uint8_t*>(buffer.data()), buffer.size());
    }

    std::uint8_t verifySectors(int track, int head, int sector, int count) override {
        return transfer(Transfer::Verify, track, head, sector, count, nullptr, 0);
    }

private:
    void loadFaults() {
        faults_.clear();
        std::ifstream in(path_ + ".faults", std::ios::binary);
        if (!in) return;
        std::ostringstream text;
        text << in.rdbuf();
        faults_ = parseFaults(text.str());
    }

    std::uint8_t faultOf(int track, int head, int sector, int count) const {
        for (const TrackFault& f : faults_)
            if (f.track == track && f.head == head &&
                (f.sector == 0 || (f.sector >= sector && f.sector < sector + count)))
                return f.status;
        return diskstatus::Ok;
    }

    // `data` is written from for writes and read into for reads (nullptr for a verify).
    std::uint8_t transfer(Transfer kind, int track, int head, int sector, int count,
                          std::uint8_t* data, std::size_t size) {
        if (count < 1 || (kind != Transfer::Verify &&
                          size < static_cast<std::size_t>(count) * kSectorBytes))
            return diskstatus::InvalidCommand;
        int flags = (kind == Transfer::Write ? O_RDWR : O_RDONLY) | O_CLOEXEC;
        int fd = ::open(path_.c_str(), flags);
        if (fd < 0) {
            int err = errno;
            if (err == ENOENT || err == ENOTDIR) return diskstatus::NotReady;
            if (kind == Transfer::Write && (err == EACCES || err == EPERM || err == EROFS))
                return diskstatus::WriteProtected;
            return statusForErrno(err, kind);
        }
        std::uint8_t status = transferOpen(fd, kind, track, head, sector, count, data);
        ::close(fd);
        return status;
    }

    std::uint8_t transferOpen(int fd, Transfer kind, int track, int head, int sector, int count,
                              std::uint8_t* data) {
        struct stat st{};
        if (::fstat(fd, &st) != 0) return statusForErrno(errno, kind);
        std::optional<MediumFormat> format = formatForSize(static_cast<std::uint64_t>(st.st_size));
        if (!format) return diskstatus::MediaUnknown;
        if (!transferFits(*format, track, head, sector, count)) return diskstatus::SectorNotFound;
        // The owner write bit decides, also for root, who could write the file anyway.
        if (kind == Transfer::Write && !(st.st_mode & S_IWUSR)) return diskstatus::WriteProtected;
        if (std::uint8_t fault = faultOf(track, head, sector, count)) return fault;

        std::size_t bytes = static_cast<std::size_t>(count) * kSectorBytes;
        off_t offset = static_cast<off_t>(*sectorOffset(*format, track, head, sector));
        std::vector<std::uint8_t> scratch;
        if (kind == Transfer::Verify) {
            scratch.resize(bytes);
            data = scratch.data();
        }
        std::size_t done = 0;
        while (done < bytes) {
            ssize_t n = kind == Transfer::Write
                            ? ::pwrite(fd, data + done, bytes - done, offset + done)
                            : ::pread(fd, data + done, bytes - done, offset + done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return statusForErrno(errno, kind);
            if (n == 0) return diskstatus::SectorNotFound;  // the file shrank under us
            done += static_cast<std::size_t>(n);
        }
        return diskstatus::Ok;
    }

    std::string path_;
    std::vector<TrackFault> faults_;
};

}  // namespace

std::unique_ptr<DisketteDrive> makeFileDiskette(const std::string& path) {
    return std::make_unique<FileDiskette>(path);
}

}  // namespace tb::diskette_detail
