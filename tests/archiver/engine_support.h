// Test helpers for the engine: in-memory byte streams and one-call packing and expanding.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "archiver/engine/archive_format.h"
#include "archiver/engine/codec.h"

namespace tb::engine::testing {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Reads from a byte vector; may be told to deliver at most `limit` bytes per read.
class MemorySource : public ByteSource {
public:
    explicit MemorySource(const Bytes& data, std::size_t limit = SIZE_MAX)
        : data_(data), limit_(limit) {}
    std::size_t read(std::uint8_t* out, std::size_t count) override {
        std::size_t n = std::min({count, data_.size() - position_, limit_});
        std::copy_n(data_.begin() + static_cast<std::ptrdiff_t>(position_), n, out);
        position_ += n;
        reads_.push_back(count);
        return n;
    }
    std::size_t position() const { return position_; }
    const std::vector<std::size_t>& reads() const { return reads_; }

private:
    const Bytes& data_;
    std::size_t limit_;
    std::size_t position_ = 0;
    std::vector<std::size_t> reads_;
};

// Appends to a byte vector; fails every write after `failAfter` bytes.
class MemorySink : public ByteSink {
public:
    explicit MemorySink(std::size_t failAfter = SIZE_MAX) : failAfter_(failAfter) {}
    bool write(const std::uint8_t* data, std::size_t count) override {
        ++writes;
        if (bytes.size() + count > failAfter_) return false;
        bytes.insert(bytes.end(), data, data + count);
        return true;
    }
    bool cutHere() override {
        ++cuts;
        return true;
    }
    Bytes bytes;
    int writes = 0;
    int cuts = 0;

private:
    std::size_t failAfter_;
};

// Counts ticks; answers interrupted() with true from the given block on.
class CountingHook : public ProgressHook {
public:
    explicit CountingHook(int interruptAt = -1) : interruptAt_(interruptAt) {}
    void showTick() override { ++ticks; }
    bool interrupted() override { return interruptAt_ >= 0 && ++blocks > interruptAt_; }
    int ticks = 0;
    int blocks = 0;

private:
    int interruptAt_;
};

struct Packed {
    Bytes coded;
    std::uint16_t crc = 0;
    std::uint32_t packedSize = 0;
    CodecResult result;
};

// Packs data with a context of its own, or with the given one (to carry the ring's mirror).
inline Packed pack(const Bytes& data, CodecContext* shared = nullptr) {
    CodecContext own;
    CodecContext& ctx = shared ? *shared : own;
    MemorySource source(data);
    MemorySink sink;
    ctx.in = &source;
    ctx.out = &sink;
    ctx.remaining = static_cast<std::uint32_t>(data.size());
    ctx.crc = 0;
    ctx.packed_size = 0;
    Packed p;
    p.result = encodeStream(ctx);
    p.coded = sink.bytes;
    p.crc = ctx.crc;
    p.packedSize = ctx.packed_size;
    return p;
}

struct Unpacked {
    Bytes data;
    std::uint16_t crc = 0;
    std::uint32_t remaining = 0;  // ctx.remaining afterwards (a signed count)
    CodecResult result;
};

inline Unpacked unpack(const Bytes& coded, std::uint32_t size, bool testOnly = false) {
    CodecContext ctx;
    MemorySource source(coded);
    MemorySink sink;
    ctx.in = &source;
    ctx.out = &sink;
    ctx.remaining = size;
    ctx.test_only = testOnly;
    Unpacked u;
    u.result = decodeStream(ctx);
    u.data = sink.bytes;
    u.crc = ctx.crc;
    u.remaining = ctx.remaining;
    return u;
}

}  // namespace tb::engine::testing
