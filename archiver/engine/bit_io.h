// The coder's bit writer and the decoder's bit reader: bits travel most significant first, the
// earliest bit of a byte in its top position.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "archiver/engine/codec_context.h"

namespace tb::engine {

inline constexpr std::size_t kStreamBlock = 4096;

// Collects bits into bytes and hands them to a sink in blocks of 4096. Every byte made is
// counted in bytesWritten(). A failed write sets failed(); later bytes are dropped.
class BitWriter {
public:
    void reset(ByteSink* sink) {
        sink_ = sink;
        accumulator_ = 0;
        pending_ = 0;
        used_ = 0;
        written_ = 0;
        failed_ = false;
    }

    // Appends the low count bits of bits (count 0 to 32), most significant first.
    void putBits(unsigned count, std::uint32_t bits) {
        accumulator_ = accumulator_ << count | bits;
        pending_ += count;
        while (pending_ >= 8) {
            pending_ -= 8;
            putByte(static_cast<std::uint8_t>(accumulator_ >> pending_));
        }
    }

    // Writes 1 to 7 pending bits as one more byte, padded with 0 bits, then hands every
    // collected byte to the sink. False when a write failed (now or before).
    bool flushBits() {
        if (pending_ > 0) {
            putByte(static_cast<std::uint8_t>(accumulator_ << (8 - pending_)));
            pending_ = 0;
        }
        drain();
        return !failed_;
    }

    std::uint32_t bytesWritten() const { return written_; }
    bool failed() const { return failed_; }

private:
    void putByte(std::uint8_t byte) {
        buffer_[used_++] = byte;
        ++written_;
        if (used_ == buffer_.size()) drain();
    }
    void drain() {
        if (used_ > 0 && !failed_ && !sink_->write(buffer_.data(), used_)) failed_ = true;
        used_ = 0;
    }

    ByteSink* sink_ = nullptr;
    std::uint64_t accumulator_ = 0;
    unsigned pending_ = 0;
    std::size_t used_ = 0;
    std::uint32_t written_ = 0;
    bool failed_ = false;
    std::array<std::uint8_t, kStreamBlock> buffer_{};
};

// Takes bits from a source through a 16-bit buffer. getBit loads two bytes whenever the buffer
// runs empty (also right after the bit it took); getByte and getBits load one byte when 8 or
// fewer bits are left. Past the end of the source, getBit loads 0xFF and the others 0x00: only
// damaged or truncated data get there, and the decoder goes on regardless.
class BitReader {
public:
    void reset(ByteSource* source) {
        source_ = source;
        bits_ = 0;
        count_ = 0;
        position_ = 0;
        length_ = 0;
        ended_ = false;
    }

    unsigned getBit() {
        if (count_ == 0) loadTwo();
        unsigned bit = bits_ >> 15;
        bits_ = static_cast<std::uint16_t>(bits_ << 1);
        if (--count_ == 0) loadTwo();
        return bit;
    }

    unsigned getByte() { return getBits(8); }

    // count from 1 to 8.
    unsigned getBits(unsigned count) {
        if (count_ <= 8) {
            bits_ = static_cast<std::uint16_t>(bits_ | nextByte(0x00) << (8 - count_));
            count_ += 8;
        }
        unsigned value = bits_ >> (16 - count);
        bits_ = static_cast<std::uint16_t>(bits_ << count);
        count_ -= count;
        return value;
    }

private:
    void loadTwo() {
        unsigned high = nextByte(0xFF);
        bits_ = static_cast<std::uint16_t>(high << 8 | nextByte(0xFF));
        count_ = 16;
    }
    unsigned nextByte(unsigned padding) {
        if (position_ == length_) {
            if (ended_) return padding;
            length_ = source_->read(buffer_.data(), buffer_.size());
            position_ = 0;
            if (length_ < buffer_.size()) ended_ = true;
            if (length_ == 0) return padding;
        }
        return buffer_[position_++];
    }

    ByteSource* source_ = nullptr;
    std::uint16_t bits_ = 0;
    unsigned count_ = 0;
    std::size_t position_ = 0;
    std::size_t length_ = 0;
    bool ended_ = false;
    std::array<std::uint8_t, kStreamBlock> buffer_{};
};

}  // namespace tb::engine
