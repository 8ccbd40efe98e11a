// Buffered file access of the archiver over POSIX descriptors.
#include "archiver/file_stream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tb::archiver {

FileStream::~FileStream() { discard(); }

void FileStream::attach(int fd) {
    discard();
    fd_ = fd;
    filePos_ = 0;
    lastError_ = 0;
}

std::size_t FileStream::read(std::uint8_t* data, std::size_t count) {
    if (fd_ < 0) return 0;
    if (writeEnd_ && !flush()) return 0;
    std::size_t done = 0;
    while (done < count) {
        if (readPos_ < readEnd_) {
            std::size_t n = std::min(count - done, readEnd_ - readPos_);
            std::memcpy(data + done, buffer_.data() + readPos_, n);
            readPos_ += n;
            done += n;
            continue;
        }
        // Large requests go straight to the descriptor; small ones refill the buffer.
        bool direct = count - done >= kBufferSize;
        readPos_ = readEnd_ = 0;
        std::uint8_t* target = direct ? data + done : buffer_.data();
        std::size_t want = direct ? count - done : kBufferSize;
        ssize_t got = ::read(fd_, target, want);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            lastError_ = errno;
            break;
        }
        if (got == 0) break;
        filePos_ += static_cast<std::uint64_t>(got);
        if (direct) {
            done += static_cast<std::size_t>(got);
        } else {
            readPos_ = 0;
            readEnd_ = static_cast<std::size_t>(got);
        }
    }
    return done;
}

namespace {

// Writes all bytes to fd; false (errno set) when the system refused or wrote nothing.
bool writeAll(int fd, const std::uint8_t* data, std::size_t count) {
    while (count > 0) {
        ssize_t put = ::write(fd, data, count);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) {
            if (put == 0) errno = ENOSPC;
            return false;
        }
        data += put;
        count -= static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace

bool FileStream::write(const std::uint8_t* data, std::size_t count) {
    if (fd_ < 0) return false;
    if (readEnd_ && !dropReadAhead()) return false;
    if (writeEnd_ + count > kBufferSize) {
        if (!flush()) return false;
        if (count >= kBufferSize) {
            if (!writeAll(fd_, data, count)) {
                lastError_ = errno;
                return false;
            }
            filePos_ += count;
            return true;
        }
    }
    std::memcpy(buffer_.data() + writeEnd_, data, count);
    writeEnd_ += count;
    return true;
}

bool FileStream::flush() {
    if (fd_ < 0) return false;
    if (writeEnd_ == 0) return true;
    std::size_t n = writeEnd_;
    writeEnd_ = 0;
    if (!writeAll(fd_, buffer_.data(), n)) {
        lastError_ = errno;
        return false;
    }
    filePos_ += n;
    return true;
}

std::uint64_t FileStream::position() const {
    if (writeEnd_) return filePos_ + writeEnd_;
    return filePos_ - (readEnd_ - readPos_);
}

bool FileStream::dropReadAhead() {
    std::uint64_t here = position();
    readPos_ = readEnd_ = 0;
    if (::lseek(fd_, static_cast<off_t>(here), SEEK_SET) < 0) {
        lastError_ = errno;
        return false;
    }
    filePos_ = here;
    return true;
}

bool FileStream::seek(std::uint64_t target) {
    if (fd_ < 0) return false;
    if (!flush()) return false;
    // A target inside the read buffer needs no system call.
    std::uint64_t bufferStart = filePos_ - readEnd_;
    if (readEnd_ && target >= bufferStart && target <= filePos_) {
        readPos_ = static_cast<std::size_t>(target - bufferStart);
        return true;
    }
    readPos_ = readEnd_ = 0;
    if (::lseek(fd_, static_cast<off_t>(target), SEEK_SET) < 0) {
        lastError_ = errno;
        return false;
    }
    filePos_ = target;
    return true;
}

bool FileStream::cutHere() {
    if (fd_ < 0) return false;
    std::uint64_t here = position();
    if (!flush() || (readEnd_ && !dropReadAhead())) return false;
    if (::ftruncate(fd_, static_cast<off_t>(here)) != 0) {
        lastError_ = errno;
        return false;
    }
    return true;
}

std::uint64_t FileStream::size() {
    if (fd_ < 0 || !flush()) return 0;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

bool FileStream::close() {
    if (fd_ < 0) return true;
    bool ok = flush();
    if (::close(fd_) != 0 && ok) {
        lastError_ = errno;
        ok = false;
    }
    fd_ = -1;
    readPos_ = readEnd_ = writeEnd_ = 0;
    return ok;
}

void FileStream::discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    readPos_ = readEnd_ = writeEnd_ = 0;
}

bool LimitedSink::write(const std::uint8_t* data, std::size_t count) {
    std::size_t n = std::min<std::size_t>(count, left_);
    left_ -= static_cast<std::uint32_t>(n);
    return n == 0 || target_.write(data, n);
}

std::size_t LimitedSource::read(std::uint8_t* data, std::size_t count) {
    std::size_t n = source_.read(data, std::min<std::size_t>(count, left_));
    left_ -= static_cast<std::uint32_t>(n);
    return n;
}

}  // namespace tb::archiver
