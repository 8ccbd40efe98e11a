// Plain file descriptors for the modules above the platform: an owning handle and the few
// operations the suite needs, each retried on EINTR and short counts, each answering with an
// errno value (0 = success), so callers never make system calls of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace tb::fd {

// Owns one descriptor and closes it when it goes (without looking at the result: call close()
// where a failed close matters, as it does after writing).
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) reset(other.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    explicit operator bool() const { return valid(); }
    // Gives the descriptor up without closing it.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    // Closes what it holds (result ignored) and takes fd.
    void reset(int fd = -1);
    // Closes and reports: 0 or the errno of the failed close. Closed afterwards in any case.
    int close();

private:
    int fd_ = -1;
};

// Reads up to count bytes, retrying interrupted reads; stops early only at the end of the
// file. got is the number read; returns 0 or the errno of the failed read.
int readUpTo(int fd, void* data, std::size_t count, std::size_t& got);
// Writes all count bytes, retrying interrupted and short writes. 0 or errno (ENOSPC for a
// write that made no progress).
int writeAll(int fd, const void* data, std::size_t count);
// Moves to an absolute position. 0 or errno.
int seekTo(int fd, std::uint64_t position);
// Cuts the file at length. 0 or errno.
int truncateAt(int fd, std::uint64_t length);
// Flushes the file's data and metadata to the disk. 0 or errno.
int syncToDisk(int fd);
// The size of the open file, or nothing when it cannot be read (errno in error).
std::optional<std::uint64_t> sizeOf(int fd, int* error = nullptr);

}  // namespace tb::fd
