// A file opened by the archiver: one descriptor with a 64 KB buffer for reading or writing,
// seeking, and the byte-source and byte-sink faces the coding engine reads and writes through.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "archiver/engine/codec_context.h"
#include "platform/fd.h"

namespace tb::archiver {

// Invariant: at most one of the read buffer (bytes [readPos_, readEnd_)) and the write buffer
// (bytes [0, writeEnd_)) holds data; position() is the logical position of the next byte.
// Every failure is remembered in failed() with its errno in lastError().
class FileStream : public engine::ByteSource, public engine::ByteSink {
public:
    static constexpr std::size_t kBufferSize = 65536;

    FileStream() = default;
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // Takes over an open descriptor (closing what was open before, without checking).
    void attach(int fd);
    bool isOpen() const { return fd_.valid(); }
    int descriptor() const { return fd_.get(); }

    // Reads up to count bytes; fewer at the end of the file or on a failed read.
    std::size_t read(std::uint8_t* data, std::size_t count) override;
    // Writes all count bytes (buffered); false when the system refused some of them.
    bool write(const std::uint8_t* data, std::size_t count) override;
    bool write(std::string_view text) {
        return write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    }
    // Cuts the file off at the current position.
    bool cutHere() override;

    // Writes out the write buffer; false on a failed write.
    bool flush();
    // Moves to an absolute position (dropping read-ahead, writing out pending bytes).
    bool seek(std::uint64_t position);
    bool skip(std::uint64_t count) { return seek(position() + count); }
    std::uint64_t position() const;
    // The size of the file on disk (after writing out pending bytes); 0 when unknown.
    std::uint64_t size();

    // Flushes and closes; false when the flush or the close failed. Closed afterwards anyway.
    bool close();
    // Closes without writing out anything (the cleanup of a fatal error).
    void discard();

    bool failed() const { return lastError_ != 0; }
    int lastError() const { return lastError_; }

private:
    // Moves the descriptor back to the logical position and empties the read buffer.
    bool dropReadAhead();

    fd::UniqueFd fd_;
    std::uint64_t filePos_ = 0;  // position of the descriptor
    std::size_t readPos_ = 0, readEnd_ = 0, writeEnd_ = 0;
    int lastError_ = 0;
    std::array<std::uint8_t, kBufferSize> buffer_{};
};

// A source that gives at most limit bytes of another one, then ends: one entry's packed bytes
// out of the archive.
class LimitedSource : public engine::ByteSource {
public:
    LimitedSource(engine::ByteSource& source, std::uint32_t limit)
        : source_(source), left_(limit) {}
    std::size_t read(std::uint8_t* data, std::size_t count) override;

private:
    engine::ByteSource& source_;
    std::uint32_t left_;
};

// Takes every byte and keeps none: the output of T, which writes nothing at all.
class NullSink : public engine::ByteSink {
public:
    bool write(const std::uint8_t*, std::size_t) override { return true; }
};

}  // namespace tb::archiver
