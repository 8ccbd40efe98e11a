// Keeping files whole across crashes and concurrent runs: an exclusive lock on a folder, the
// identity and state of an open file, and the replacement of a file by renaming another over
// it, with the folder flushed to the disk afterwards so that the rename itself survives a
// power cut. Paths are DOS paths (platform/dosfs); errors are errno values (0 = success).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/fd.h"

namespace tb::durable {

// Holds an exclusive lock on a folder while alive (flock, released by the system also when
// the process is killed).
class FolderLock {
public:
    // Opens the folder ("" is the current folder) without locking it yet. 0 or errno.
    int open(std::string_view dosFolder);
    // Waits for the exclusive lock on the opened folder. EINTR when a signal arrived during
    // the wait (the caller decides whether to wait again). 0 or errno.
    int wait();
    void unlock() { fd_.reset(); }
    bool isOpen() const { return fd_.valid(); }
    // The folder's identity, so that callers can tell whether two folders are one and take
    // their locks in one order.
    std::uint64_t device() const { return device_; }
    std::uint64_t inode() const { return inode_; }

private:
    fd::UniqueFd fd_;
    std::uint64_t device_ = 0, inode_ = 0;
};

// Identity and state of an open file.
struct FileStamp {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modifiedNs = 0;  // modification time in nanoseconds
    std::int64_t changedNs = 0;   // status-change time in nanoseconds: moves with every write,
                                  // also one whose modification time was set back afterwards
    unsigned mode = 0;            // permission bits (07777)
    std::uint64_t links = 0;      // names the file has
    // The same file, unchanged: identity, size, modification and status-change times.
    bool sameFileUnchanged(const FileStamp& other) const {
        return device == other.device && inode == other.inode && size == other.size &&
               modifiedNs == other.modifiedNs && changedNs == other.changedNs;
    }
};
std::optional<FileStamp> stampOf(int fd);
// The stamp of the file a DOS path names now (a symbolic link followed); nullopt when there is
// none.
std::optional<FileStamp> stampOfPath(std::string_view dosPath);

// Sets the permission bits of an open file. 0 or errno.
int setMode(int fd, unsigned mode);

// Renames from over to, replacing whatever stands at to in one step, then flushes to's folder
// to the disk. 0 or errno (from is unchanged on failure).
int replaceByRename(std::string_view dosFrom, std::string_view dosTo);
// Flushes the folder that holds dosPath to the disk (after a rename or a delete). 0 or errno.
int syncFolderOf(std::string_view dosPath);

}  // namespace tb::durable
