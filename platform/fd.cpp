/*
 * Wraps the system calls on descriptors so that failures come back as errno values instead of -1.
 * UniqueFd closes its descriptor through reset() or close(), while the free functions borrow one
 * and leave it open. Reads, writes and truncation act at or on the open file directly, with no
 * buffer of their own.
 */
#include "platform/fd.h"

#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tb::fd {

void UniqueFd::reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

int UniqueFd::close() {
    if (fd_ < 0) return 0;
    // release() empties the handle before the close, so the destructor finds -1 and does nothing
    // more.
    const int rc = ::close(release());
    // Linux releases the descriptor even when close reports EINTR: never close it twice.
    return rc == 0 || errno == EINTR ? 0 : errno;
}

int readUpTo(int fd, void* data, std::size_t count, std::size_t& got) {
    got = 0;
    auto* bytes = static_cast<unsigned char*>(data);
    while (got < count) {
        const ssize_t n = ::read(fd, bytes + got, count - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // End of file is not an error: asking for 10 bytes with 6 left returns 0 with got at 6.
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    return 0;
}

int writeAll(int fd, const void* data, std::size_t count) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd, bytes + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // Without this, a write that accepts nothing would loop forever.
        if (n == 0) return ENOSPC;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

int seekTo(int fd, std::uint64_t position) {
    return ::lseek(fd, static_cast<off_t>(position), SEEK_SET) < 0 ? errno : 0;
}

int truncateAt(int fd, std::uint64_t length) {
    return ::ftruncate(fd, static_cast<off_t>(length)) != 0 ? errno : 0;
}

int syncToDisk(int fd) { return ::fsync(fd) != 0 ? errno : 0; }

std::optional<std::uint64_t> sizeOf(int fd, int* error) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        if (error) *error = errno;
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace tb::fd
