// The coder's bit writer and the decoder's bit reader: bits travel most significant first, the
// earliest bit of a byte in its top position.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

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

// Takes bits from a source as if through a 16-bit buffer: getBit loads two bytes whenever the
// buffer runs empty (also right after the bit it took); getByte and getBits load one byte when
// 8 or fewer bits are left. Past the end of the source, getBit loads 0xFF and the others 0x00:
// only damaged or truncated data get there, and the decoder goes on regardless.
//
// The bytes sit in one linear buffer; `loaded_` counts the bytes the 16-bit buffer has taken in
// (real ones, then the padding it made up, which is written into the buffer as well) and
// `count_` the bits it holds, so the bit at position bit_ is always in the buffer. While at least
// eight real bytes lie ahead, the decoder may peek at 64 bits at once and then account for them
// with the same loads that single calls would have made.
class BitReader {
public:
    void reset(ByteSource* source) {
        source_ = source;
        bit_ = 0;
        loaded_ = 0;
        available_ = 0;
        count_ = 0;
        ended_ = false;
        padded_ = 0;
    }

    // True once more padding was made up than the 16-bit buffer's read-ahead can take: the
    // source ended before the coded data did (damaged or truncated data only), so that a
    // decoder can stop instead of producing bytes from padding alone.
    bool exhausted() const { return padded_ > kReadAhead; }

    unsigned getBit() {
        if (count_ == 0) loadTwo();
        unsigned bit = static_cast<unsigned>(buffer_[bit_ >> 3]) >> (7 - (bit_ & 7)) & 1u;
        ++bit_;
        if (--count_ == 0) loadTwo();
        return bit;
    }

    unsigned getByte() { return getBits(8); }

    // count from 1 to 8.
    unsigned getBits(unsigned count) {
        if (count_ <= 8) loadOne();
        unsigned value = static_cast<unsigned>(window(bit_) >> (64 - count));
        bit_ += count;
        count_ -= count;
        return value;
    }

    // True when the next 64 bits are all real input bytes, so that peek() may be used.
    bool canPeek() {
        if ((bit_ >> 3) + 8 > available_) refill();
        return (bit_ >> 3) + 8 <= available_;
    }
    // The next 57 bits or more, most significant first (after canPeek()).
    std::uint64_t peek() const { return window(bit_); }
    // Accounts for count bits taken as count getBit calls (count up to 40, after canPeek()).
    void skipAsGetBit(unsigned count) {
        unsigned c = count_;
        if (c == 0) {
            loaded_ += 2;
            c = 16;
        }
        // The reloads after the buffer ran empty: (count - c) / 16 + 1 when count >= c, none
        // otherwise; c is 1 to 16, so one division gives both without a branch.
        unsigned reloads = (count + 16 - c) / 16;
        loaded_ += 2 * reloads;
        count_ = c + 16 * reloads - count;
        bit_ += count;
    }
    // Accounts for count bits taken by one getBits call (count 1 to 8, after canPeek()).
    void skipAsGetBits(unsigned count) {
        if (count_ <= 8) {
            ++loaded_;
            count_ += 8;
        }
        count_ -= count;
        bit_ += count;
    }

private:
    static constexpr std::size_t kCapacity = kStreamBlock + 64;
    // Bytes the buffer may load beyond the last bit a complete stream uses.
    static constexpr unsigned kReadAhead = 4;

    std::uint64_t window(std::size_t bit) const {
        std::uint64_t v;
        std::memcpy(&v, buffer_.data() + (bit >> 3), sizeof v);
        if constexpr (std::endian::native == std::endian::little) v = __builtin_bswap64(v);
        return v << (bit & 7);
    }
    void loadTwo() {
        loadByte(0xFF);
        loadByte(0xFF);
        count_ = 16;
    }
    void loadOne() {
        loadByte(0x00);
        count_ += 8;
    }
    void loadByte(std::uint8_t padding) {
        if (loaded_ >= available_) refill();
        if (loaded_ >= available_) {
            buffer_[loaded_] = padding;
            ++padded_;
        }
        ++loaded_;
    }
    // Moves the bytes from the one holding bit_ to the front and reads more behind them.
    void refill() {
        std::size_t from = bit_ >> 3;
        std::size_t keep = std::max(loaded_, available_) - from;
        if (from > 0) {
            std::memmove(buffer_.data(), buffer_.data() + from, keep);
            bit_ -= 8 * from;
            loaded_ -= from;
            available_ = available_ > from ? available_ - from : 0;
        }
        if (!ended_ && available_ < kStreamBlock) {
            std::size_t want = kStreamBlock - available_;
            std::size_t got = source_->read(buffer_.data() + available_, want);
            if (got < want) ended_ = true;
            available_ += got;
        }
        // Bytes a window may look at beyond what was read: never part of a result.
        std::fill(buffer_.begin() + static_cast<std::ptrdiff_t>(std::max(available_, loaded_)),
                  buffer_.begin() + static_cast<std::ptrdiff_t>(std::max(available_, loaded_) + 8),
                  0);
    }

    ByteSource* source_ = nullptr;
    std::size_t bit_ = 0;        // next bit to take, counted from the buffer's start
    std::size_t loaded_ = 0;     // bytes the 16-bit buffer has taken in
    std::size_t available_ = 0;  // real input bytes in the buffer
    unsigned count_ = 0;         // bits the 16-bit buffer holds (0 to 16)
    unsigned padded_ = 0;        // padding bytes made up after the end of the source
    bool ended_ = false;
    std::array<std::uint8_t, kCapacity> buffer_{};
};

}  // namespace tb::engine
