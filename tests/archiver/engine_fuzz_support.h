// What the engine's fuzz test and the fuzz targets of fuzz/ share: seed archives made by the
// engine itself (coded and stored entries of text, runs, random bytes and empty files), and the
// reading loop that reads any bytes as an archive, header after header, each coded entry decoded
// from its own packed bytes alone, checking what must hold for any input. Each check returns
// the property that failed (empty when all held), so that a test asserts on it and a fuzz
// target stops on it.
#pragma once

#include <cstdint>
#include <random>
#include <string>

#include "tests/archiver/engine_support.h"

namespace tb::engine::testing {

// size bytes of one kind: 0 text, 1 runs of one byte value, 2 random bytes.
inline Bytes seededData(std::mt19937& rng, int kind, std::size_t size) {
    Bytes b(size);
    const char* words[] = {"track ", "sector ", "notes ", "disk ", "\r\n"};
    std::size_t i = 0;
    while (i < size) {
        switch (kind) {
            case 0: {
                const char* w = words[rng() % 5];
                for (; *w && i < size; ++w) b[i++] = static_cast<std::uint8_t>(*w);
                break;
            }
            case 1: {
                std::uint8_t v = static_cast<std::uint8_t>(rng());
                for (std::size_t n = 1 + rng() % 300; n > 0 && i < size; --n) b[i++] = v;
                break;
            }
            default:
                b[i++] = static_cast<std::uint8_t>(rng());
                break;
        }
    }
    return b;
}

// One archive as the update writes it: one to three entries (coded, or stored when coding is
// not shorter; the second one under a directory part) and the end mark.
inline Bytes seedArchive(std::mt19937& rng, CodecContext& ctx) {
    Bytes archive;
    for (int entry = 0, entries = 1 + static_cast<int>(rng() % 3); entry < entries; ++entry) {
        std::size_t size = rng() % 4 == 0 ? 0 : 1 + rng() % 12000;
        Bytes data = seededData(rng, static_cast<int>(rng() % 3), size);
        Packed packed = pack(data, &ctx);
        std::string name =
            entry == 1 ? "SUB\\FILE" + std::to_string(entry) + ".TXT" : "F" + std::to_string(entry);
        auto header =
            EntryHeader::forFile(name, static_cast<std::uint32_t>(size), 0x6000, 0x2821, 0x20);
        const Bytes* body = &packed.coded;
        header->setPackedSize(packed.packedSize);
        header->setCrc(packed.crc);
        if (packed.packedSize >= size) {
            header->setMethod(kMethodStored);
            header->setPackedSize(static_cast<std::uint32_t>(size));
            body = &data;
        }
        header->seal();
        archive.insert(archive.end(), header->bytes.begin(),
                       header->bytes.begin() + static_cast<std::ptrdiff_t>(header->totalSize()));
        archive.insert(archive.end(), body->begin(), body->end());
    }
    archive.push_back(0);
    return archive;
}

// What a reading loop met.
struct Seen {
    int headers = 0, decoded = 0, cutShort = 0;
};

// Keeps the bytes produced.
class KeepingSink : public ByteSink {
public:
    bool write(const std::uint8_t* data, std::size_t count) override {
        bytes.insert(bytes.end(), data, data + count);
        return true;
    }
    Bytes bytes;
};

// Decodes coded bytes (a source that ends with them) for an entry that claims `claimed` bytes.
// What must hold: success; with output kept, the CRC covering exactly the bytes produced, at
// most 59 bytes beyond the claim, a claim left short only by what is missing, and the work
// bounded by the coded bytes (no token gives more than 60 bytes, each takes at least one bit).
inline std::string checkDecode(const Bytes& coded, std::uint32_t claimed, CodecContext& ctx,
                               bool testOnly, Seen& seen) {
    MemorySource source(coded);
    KeepingSink sink;
    ctx.in = &source;
    ctx.out = &sink;
    ctx.remaining = claimed;
    ctx.crc = 0;
    ctx.test_only = testOnly;
    if (!decodeStream(ctx).ok()) return "the decoder failed";
    ++seen.decoded;
    if (testOnly) return sink.bytes.empty() ? "" : "test mode wrote bytes";
    if (ctx.crc != crc16(0, sink.bytes)) return "the CRC is not that of the bytes produced";
    auto wanted = static_cast<std::int32_t>(claimed);
    auto missing = static_cast<std::int32_t>(ctx.remaining);
    if (wanted > 0 && sink.bytes.size() > std::size_t(wanted) + 59)
        return "more than 59 bytes past the claimed size";
    if (wanted > 0 && missing > 0) {
        ++seen.cutShort;
        if (sink.bytes.size() + std::size_t(missing) != std::size_t(wanted))
            return "a short entry's missing count is wrong";
    }
    if (sink.bytes.size() > (coded.size() + 8) * 8 * 60) return "more bytes than the input allows";
    return {};
}

// Reads input as an archive, as the extraction does, up to `entries` headers. What must hold
// besides checkDecode's: the header reader reads no further than the largest header, and
// every header it accepts lies inside its limits.
inline std::string readAsArchive(const Bytes& input, CodecContext& ctx, bool testOnly, Seen& seen,
                                 int entries = 8) {
    std::size_t offset = 0;
    for (int entry = 0; entry < entries && offset < input.size(); ++entry) {
        Bytes rest(input.begin() + static_cast<std::ptrdiff_t>(offset), input.end());
        MemorySource source(rest);
        EntryHeader header;
        std::optional<HeaderNames> names = readHeader(source, header);
        if (source.position() > std::size_t{kMaxHeaderSize} + 2)
            return "the header reader read past the largest header";
        if (!names) return {};
        ++seen.headers;
        if (header.headerSize() < 20 + header.nameLength() ||
            header.headerSize() > kMaxHeaderSize || source.position() != header.totalSize())
            return "an accepted header is outside its limits";
        if (names->fullName.size() > header.nameLength() ||
            names->baseName.size() > names->fullName.size())
            return "a name longer than its header gives";
        offset += header.totalSize();
        std::size_t packed = std::min<std::size_t>(header.packedSize(), input.size() - offset);
        if (header.method() == kMethodCoded) {
            Bytes data(input.begin() + static_cast<std::ptrdiff_t>(offset),
                       input.begin() + static_cast<std::ptrdiff_t>(offset + packed));
            std::string failed = checkDecode(data, header.fileSize(), ctx, testOnly, seen);
            if (!failed.empty()) return failed;
        }
        offset += packed;
    }
    return {};
}

}  // namespace tb::engine::testing
