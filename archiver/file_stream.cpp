// Buffered file access of the archiver over the platform's descriptors.
#include "archiver/file_stream.h"

#include <algorithm>
#include <cstring>

namespace tb::archiver {

// Puts one buffer between the coding engine and a descriptor, holding either read-ahead or pending
// output. filePos_ is where the descriptor stands; the caller's position lies behind it by the
// unread bytes or ahead of it by the unwritten ones, and a change of direction, a seek or a cut
// settles that difference first. The errno of a failed read, write, seek or close stays in
// lastError_ until the next attach(). Pending output survives only if flush() or close() runs,
// because destruction discards it.
FileStream::~FileStream() { discard(); }

void FileStream::attach(int fd) {
    discard();
    fd_.reset(fd);
    filePos_ = 0;
    lastError_ = 0;
}

std::size_t FileStream::read(std::uint8_t* data, std::size_t count) {
    if (!fd_) return 0;
    if (writeEnd_ && !flush()) return 0;
    std::size_t done = 0;
    bool ended = false;
    while (done < count) {
        if (readPos_ < readEnd_) {
            std::size_t n = std::min(count - done, readEnd_ - readPos_);
            std::memcpy(data + done, buffer_.data() + readPos_, n);
            readPos_ += n;
            done += n;
            continue;
        }
        if (ended) break;
        // Large requests go straight to the descriptor; small ones refill the buffer.
        bool direct = count - done >= kBufferSize;
        // seek() takes the buffer to hold the readEnd_ bytes just before filePos_. A direct read
        // breaks that, so the old contents must be forgotten here.
        readPos_ = readEnd_ = 0;
        std::uint8_t* target = direct ? data + done : buffer_.data();
        std::size_t want = direct ? count - done : kBufferSize;
        std::size_t got = 0;
        int error = fd::readUpTo(fd_.get(), target, want, got);
        filePos_ += got;
        if (direct) {
            done += got;
        } else {
            readEnd_ = got;
        }
        if (error != 0) lastError_ = error;
        // The end of the file, or a failed read: what came before it is still delivered.
        ended = error != 0 || got < want;
    }
    return done;
}

bool FileStream::write(const std::uint8_t* data, std::size_t count) {
    if (!fd_) return false;
    if (readEnd_ && !dropReadAhead()) return false;
    // With 65000 bytes pending, 600 more make 65600: the pending ones go out first, which keeps
    // the file order, and the 600 start a new buffer.
    if (writeEnd_ + count > kBufferSize) {
        if (!flush()) return false;
        if (count >= kBufferSize) {
            if (int error = fd::writeAll(fd_.get(), data, count)) {
                lastError_ = error;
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
    if (!fd_) return false;
    if (writeEnd_ == 0) return true;
    std::size_t n = writeEnd_;
    // Emptied before the write, so the bytes of a failed write are given up and a later close()
    // does not send them again; failed() still tells of the loss.
    writeEnd_ = 0;
    if (int error = fd::writeAll(fd_.get(), buffer_.data(), n)) {
        lastError_ = error;
        return false;
    }
    filePos_ += n;
    return true;
}

std::uint64_t FileStream::position() const {
    if (writeEnd_) return filePos_ + writeEnd_;
    // After a refill from offset 0 that got 65536 bytes, of which 100 were taken, this gives 65536
    // - 65436 = 100.
    return filePos_ - (readEnd_ - readPos_);
}

bool FileStream::dropReadAhead() {
    std::uint64_t here = position();
    readPos_ = readEnd_ = 0;
    if (int error = fd::seekTo(fd_.get(), here)) {
        lastError_ = error;
        return false;
    }
    filePos_ = here;
    return true;
}

bool FileStream::seek(std::uint64_t target) {
    if (!fd_) return false;
    if (!flush()) return false;
    // A target inside the read buffer needs no system call.
    std::uint64_t bufferStart = filePos_ - readEnd_;
    // A target equal to filePos_ counts as inside: it leaves the buffer used up, and the next read
    // refills it.
    if (readEnd_ && target >= bufferStart && target <= filePos_) {
        readPos_ = static_cast<std::size_t>(target - bufferStart);
        return true;
    }
    readPos_ = readEnd_ = 0;
    if (int error = fd::seekTo(fd_.get(), target)) {
        lastError_ = error;
        return false;
    }
    filePos_ = target;
    return true;
}

bool FileStream::cutHere() {
    if (!fd_) return false;
    std::uint64_t here = position();
    if (!flush() || (readEnd_ && !dropReadAhead())) return false;
    if (int error = fd::truncateAt(fd_.get(), here)) {
        lastError_ = error;
        return false;
    }
    return true;
}

std::uint64_t FileStream::size() {
    if (!fd_ || !flush()) return 0;
    return fd::sizeOf(fd_.get()).value_or(0);
}

bool FileStream::close() {
    if (!fd_) return true;
    bool ok = flush();
    int error = fd_.close();
    // When the flush has failed already, its errno is kept rather than replaced by that of the
    // close.
    if (error != 0 && ok) {
        lastError_ = error;
        ok = false;
    }
    readPos_ = readEnd_ = writeEnd_ = 0;
    return ok;
}

void FileStream::discard() {
    fd_.reset();
    readPos_ = readEnd_ = writeEnd_ = 0;
}

std::size_t LimitedSource::read(std::uint8_t* data, std::size_t count) {
    // Once left_ is 0 this asks for no bytes and returns 0, which the reader sees as the end. The
    // minimum also keeps n within 32 bits.
    std::size_t n = source_.read(data, std::min<std::size_t>(count, left_));
    left_ -= static_cast<std::uint32_t>(n);
    return n;
}

}  // namespace tb::archiver
