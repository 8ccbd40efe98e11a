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

class FileDiskette : public TransferDrive {
public:
    explicit FileDiskette(std::string path) : path_(std::move(path)) { loadFaults(); }

    std::uint8_t reset() override {
        loadFaults();
        return diskstatus::Ok;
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

    std::uint8_t transfer(Transfer kind, int track, int head, int sector, int count,
                          std::uint8_t* data, std::size_t size) override {
        if (!bufferFits(kind, count, size)) return diskstatus::InvalidCommand;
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
        struct stat st {};
        if (::fstat(fd, &st) != 0) return statusForErrno(errno, kind);
        std::optional<MediumFormat> format = formatForSize(static_cast<std::uint64_t>(st.st_size));
        if (!format) return diskstatus::MediaUnknown;
        if (!transferFits(*format, track, head, sector, count)) return diskstatus::SectorNotFound;
        // The owner write bit decides, also for root, who could write the file anyway.
        if (kind == Transfer::Write && !(st.st_mode & S_IWUSR)) return diskstatus::WriteProtected;
        if (std::uint8_t fault = faultOf(track, head, sector, count)) return fault;

        return transferAt(fd, kind, *sectorOffset(*format, track, head, sector), data,
                          static_cast<std::size_t>(count) * kSectorBytes, Sync::No);
    }

    std::string path_;
    std::vector<TrackFault> faults_;
};

}  // namespace

std::unique_ptr<DisketteDrive> makeFileDiskette(const std::string& path) {
    return std::make_unique<FileDiskette>(path);
}

}  // namespace tb::diskette_detail
