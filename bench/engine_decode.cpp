// Tests the first entry of an archive in a process of its own, with the engine's decoder or the
// plain reference decoder of the tests, so that whole processes of both can be timed side by
// side (bench/tbcrush-vs-gzip.sh). Reads the archive whole, expands the entry without writing it
// and checks its CRC. Exits 0 when it matches, 1 otherwise, 2 on bad usage or input.
//
// Usage: engine_decode engine|reference ARCHIVE
#include <cstdio>
#include <cstring>
#include <fstream>
#include <span>
#include <string_view>
#include <vector>

#include "archiver/engine/archive_format.h"
#include "archiver/engine/codec.h"
#include "tests/archiver/engine_reference.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class SpanSource : public tb::engine::ByteSource {
public:
    explicit SpanSource(std::span<const std::uint8_t> data) : data_(data) {}
    std::size_t read(std::uint8_t* out, std::size_t count) override {
        std::size_t n = std::min(count, data_.size() - position_);
        std::memcpy(out, data_.data() + position_, n);
        position_ += n;
        return n;
    }
    std::size_t position() const { return position_; }

private:
    std::span<const std::uint8_t> data_;
    std::size_t position_ = 0;
};

class NullSink : public tb::engine::ByteSink {
public:
    bool write(const std::uint8_t*, std::size_t) override { return true; }
};

}  // namespace

int main(int argc, char** argv) {
    std::string_view which = argc == 3 ? argv[1] : "";
    if (which != "engine" && which != "reference") {
        std::fprintf(stderr, "usage: engine_decode engine|reference ARCHIVE\n");
        return 2;
    }
    // Read in one piece, as fast as the driver's buffered reads.
    std::ifstream file(argv[2], std::ios::binary | std::ios::ate);
    Bytes archive(file ? static_cast<std::size_t>(file.tellg()) : 0);
    file.seekg(0);
    file.read(reinterpret_cast<char*>(archive.data()),
              static_cast<std::streamsize>(archive.size()));
    std::span<const std::uint8_t> all(archive);
    auto first = tb::engine::findFirstHeader(all.first(std::min<std::size_t>(all.size(), 2048)));
    if (!first) {
        std::fprintf(stderr, "engine_decode: %s is no archive\n", argv[2]);
        return 2;
    }
    SpanSource source(all.subspan(*first));
    tb::engine::EntryHeader header;
    if (!tb::engine::readHeader(source, header) || header.method() != tb::engine::kMethodCoded) {
        std::fprintf(stderr, "engine_decode: the first entry of %s is not coded\n", argv[2]);
        return 2;
    }
    std::size_t start = *first + source.position();
    std::size_t packed = std::min<std::size_t>(header.packedSize(), archive.size() - start);
    std::uint16_t crc = 0;
    if (which == "engine") {
        tb::engine::CodecContext ctx;
        SpanSource data(all.subspan(start, packed));
        NullSink sink;
        ctx.in = &data;
        ctx.out = &sink;
        ctx.remaining = header.fileSize();
        ctx.test_only = true;
        if (!tb::engine::decodeStream(ctx).ok()) return 1;
        crc = ctx.crc;
    } else {
        Bytes coded(archive.begin() + static_cast<std::ptrdiff_t>(start),
                    archive.begin() + static_cast<std::ptrdiff_t>(start + packed));
        Bytes out;
        out.reserve(header.fileSize() + 64);
        tb::engine::testing::ReferenceDecoder().decode(coded, header.fileSize(), out);
        crc = tb::engine::crc16(0, out);
    }
    return crc == header.crc() ? 0 : 1;
}
