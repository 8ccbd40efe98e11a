// Folder locks, file stamps and replacing renames that reach the disk.
#include "platform/durable.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/dosfs.h"

namespace tb::durable {

namespace {

// An empty name is turned into "." here, because open() fails on an empty path.
std::string hostFolder(std::string_view dosFolder) {
    return dosFolder.empty() ? std::string(".") : dosfs::hostPath(dosFolder);
}

// The folder part of a host path ("." when it has none).
std::string folderOf(const std::string& hostPath) {
    // Cuts at the last slash: "a/b/c.txt" gives "a/b". For "/c.txt" the cut is at 0, where substr
    // would return an empty string, so the root is named outright.
    std::size_t cut = hostPath.find_last_of('/');
    if (cut == std::string::npos) return ".";
    if (cut == 0) return "/";
    return hostPath.substr(0, cut);
}

std::int64_t nanoseconds(const struct timespec& t) {
    // The seconds are widened before multiplying, so the product is formed in 64 bits: 2 s and 5
    // ns give 2000000005.
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// A rename or delete changes the folder's entries, and flushing a file does not by itself flush
// those, so the folder gets its own descriptor and fsync.
int syncFolder(const std::string& hostFolderPath) {
    int fd = ::open(hostFolderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    fd::UniqueFd held(fd);
    int synced = fd::syncToDisk(held.get());
    // Some file systems cannot flush a folder: nothing more can be done there.
    return synced == EINVAL ? 0 : synced;
}

}  // namespace

int FolderLock::open(std::string_view dosFolder) {
    // Closing the earlier folder first also drops its lock, and a failure below leaves isOpen()
    // false.
    fd_.reset();
    const std::string host = hostFolder(dosFolder);
    int fd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    fd::UniqueFd held(fd);
    struct stat st {};
    if (::fstat(held.get(), &st) != 0) return errno;
    device_ = st.st_dev;
    inode_ = st.st_ino;
    // The handle moves in only once the identity is known, so an open FolderLock has its device
    // and inode filled in.
    fd_ = std::move(held);
    return 0;
}

int FolderLock::wait() {
    if (!fd_) return EBADF;
    // The lock belongs to this opening of the folder, so a second FolderLock on the same folder
    // blocks even within one process.
    return ::flock(fd_.get(), LOCK_EX) == 0 ? 0 : errno;
}

namespace {

FileStamp stampFrom(const struct stat& st) {
    FileStamp stamp;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    stamp.modifiedNs = nanoseconds(st.st_mtim);
    stamp.changedNs = nanoseconds(st.st_ctim);
    // Masks off the file type bits that st_mode also carries.
    stamp.mode = st.st_mode & 07777;
    stamp.links = static_cast<std::uint64_t>(st.st_nlink);
    return stamp;
}

}  // namespace

std::optional<FileStamp> stampOf(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return std::nullopt;
    return stampFrom(st);
}

std::optional<FileStamp> stampOfPath(std::string_view dosPath) {
    if (dosfs::isNullDevice(dosPath)) return std::nullopt;
    struct stat st {};
    if (::stat(dosfs::hostPath(dosPath).c_str(), &st) != 0) return std::nullopt;
    return stampFrom(st);
}

int setMode(int fd, unsigned mode) {
    return ::fchmod(fd, static_cast<mode_t>(mode & 07777)) == 0 ? 0 : errno;
}

int replaceByRename(std::string_view dosFrom, std::string_view dosTo) {
    // The null device is never a file: nothing can be renamed to or from it.
    if (dosfs::isNullDevice(dosFrom) || dosfs::isNullDevice(dosTo)) return EACCES;
    const std::string from = dosfs::hostPath(dosFrom);
    const std::string to = dosfs::hostPath(dosTo);
    // rename() works only within one file system; across two it fails with EXDEV.
    if (::rename(from.c_str(), to.c_str()) != 0) return errno;
    return syncFolder(folderOf(to));
}

int syncFolderOf(std::string_view dosPath) {
    return syncFolder(folderOf(dosfs::hostPath(dosPath)));
}

}  // namespace tb::durable
