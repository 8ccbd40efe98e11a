// A fuzz run over the header reader and the decoder, deterministic so that it runs in every
// build, the sanitizer build included: a seed corpus of archives made here by the engine itself
// (coded and stored entries of text, runs, random bytes and empty files), then a fixed number of
// inputs made from it by seeded mutations. Each input is read as a reader of archives does:
// header after header, each coded entry decoded from its own packed bytes alone. What must
// hold for any input: no read or write out of bounds (the sanitizers watch), headers inside
// their limits, the decoder ending with success, the CRC covering exactly the bytes produced,
// and the work bounded by the packed bytes.
#include <gtest/gtest.h>

#include <random>

#include "tests/archiver/engine_support.h"

namespace tb::engine {
namespace {

using testing::Bytes;

constexpr int kInputs = 30000;
constexpr int kEntriesRead = 8;  // a reader stops at the end mark long before, as a rule

// Keeps the bytes produced, at most one entry's worth plus the overrun a damaged match gives.
class CheckingSink : public ByteSink {
public:
    bool write(const std::uint8_t* data, std::size_t count) override {
        bytes.insert(bytes.end(), data, data + count);
        return true;
    }
    Bytes bytes;
};

Bytes seededData(std::mt19937& rng, int kind, std::size_t size) {
    Bytes b(size);
    const char* words[] = {"track ", "sector ", "notes ", "disk ", "\r\n"};
    std::size_t i = 0;
    while (i < size) {
        switch (kind) {
            case 0: {  // text
                const char* w = words[rng() % 5];
                for (; *w && i < size; ++w) b[i++] = static_cast<std::uint8_t>(*w);
                break;
            }
            case 1: {  // runs
                std::uint8_t v = static_cast<std::uint8_t>(rng());
                for (std::size_t n = 1 + rng() % 300; n > 0 && i < size; --n) b[i++] = v;
                break;
            }
            default:  // random bytes
                b[i++] = static_cast<std::uint8_t>(rng());
                break;
        }
    }
    return b;
}

// One archive as the update writes it: entries (coded, or stored when coding is not shorter)
// and the end mark.
Bytes seedArchive(std::mt19937& rng, CodecContext& ctx) {
    Bytes archive;
    for (int entry = 0, entries = 1 + static_cast<int>(rng() % 3); entry < entries; ++entry) {
        std::size_t size = rng() % 4 == 0 ? 0 : 1 + rng() % 12000;
        Bytes data = seededData(rng, static_cast<int>(rng() % 3), size);
        testing::Packed packed = testing::pack(data, &ctx);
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

void putLittleEndian(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4 && at + i < b.size(); ++i)
        b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Makes the first header's checksum right again, so that mutations behind it are reached.
void resealFirst(Bytes& b) {
    if (b.size() < 2 || b[0] + 2u > b.size()) return;
    unsigned sum = 0;
    for (std::size_t i = 2; i < b[0] + 2u; ++i) sum += b[i];
    b[1] = static_cast<std::uint8_t>(sum);
}

Bytes mutate(std::mt19937& rng, const std::vector<Bytes>& corpus) {
    Bytes b = corpus[rng() % corpus.size()];
    for (unsigned steps = 1 + rng() % 4; steps > 0; --steps) {
        if (b.empty()) b.push_back(0);
        std::size_t at = rng() % b.size();
        switch (rng() % 9) {
            case 0:
                b[at] ^= static_cast<std::uint8_t>(1u << rng() % 8);
                break;
            case 1:
                b[at] = static_cast<std::uint8_t>(rng());
                break;
            case 2: {
                static const std::uint8_t interesting[] = {0, 1, 20, 22, 98, 99, 0x7F, 0x80, 0xFF};
                b[at] = interesting[rng() % sizeof interesting];
                break;
            }
            case 3:  // cut short
                b.resize(at);
                break;
            case 4: {  // a stretch removed
                std::size_t n = std::min<std::size_t>(1 + rng() % 64, b.size() - at);
                b.erase(b.begin() + static_cast<std::ptrdiff_t>(at),
                        b.begin() + static_cast<std::ptrdiff_t>(at + n));
                break;
            }
            case 5: {  // random bytes put in
                Bytes junk(1 + rng() % 32);
                for (auto& j : junk) j = static_cast<std::uint8_t>(rng());
                b.insert(b.begin() + static_cast<std::ptrdiff_t>(at), junk.begin(), junk.end());
                break;
            }
            case 6: {  // the tail of another seed spliced on
                const Bytes& other = corpus[rng() % corpus.size()];
                std::size_t from = rng() % other.size();
                b.resize(at);
                b.insert(b.end(), other.begin() + static_cast<std::ptrdiff_t>(from), other.end());
                break;
            }
            case 7: {  // the first header's sizes set to extremes
                static const std::uint32_t sizes[] = {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
                putLittleEndian(b, 7 + 4 * (rng() % 2), sizes[rng() % 5]);
                resealFirst(b);
                break;
            }
            default:  // the first header's name length
                if (b.size() > 21) b[21] = static_cast<std::uint8_t>(rng() % 100);
                resealFirst(b);
                break;
        }
    }
    return b;
}

// Reads input as an archive, as the extraction does. Counts what it met.
struct Seen {
    int headers = 0, decoded = 0, cutShort = 0;
};

void readAsArchive(const Bytes& input, CodecContext& ctx, bool testOnly, Seen& seen) {
    std::size_t offset = 0;
    for (int entry = 0; entry < kEntriesRead && offset < input.size(); ++entry) {
        Bytes rest(input.begin() + static_cast<std::ptrdiff_t>(offset), input.end());
        testing::MemorySource source(rest);
        EntryHeader header;
        std::optional<HeaderNames> names = readHeader(source, header);
        ASSERT_LE(source.position(), std::size_t{kMaxHeaderSize} + 2);
        if (!names) return;
        ++seen.headers;
        ASSERT_GE(header.headerSize(), 20 + header.nameLength());
        ASSERT_LE(header.headerSize(), kMaxHeaderSize);
        ASSERT_EQ(source.position(), header.totalSize());
        ASSERT_LE(names->fullName.size(), header.nameLength());
        ASSERT_LE(names->baseName.size(), names->fullName.size());
        offset += header.totalSize();
        std::size_t packed = std::min<std::size_t>(header.packedSize(), input.size() - offset);
        if (header.method() == kMethodCoded) {
            Bytes data(input.begin() + static_cast<std::ptrdiff_t>(offset),
                       input.begin() + static_cast<std::ptrdiff_t>(offset + packed));
            testing::MemorySource entryBytes(data);
            CheckingSink sink;
            ctx.in = &entryBytes;
            ctx.out = &sink;
            ctx.remaining = header.fileSize();
            ctx.crc = 0;
            ctx.test_only = testOnly;
            CodecResult result = decodeStream(ctx);
            ASSERT_TRUE(result.ok());
            ++seen.decoded;
            if (!testOnly) {
                ASSERT_EQ(ctx.crc, crc16(0, sink.bytes));
                auto claimed = static_cast<std::int32_t>(header.fileSize());
                auto missing = static_cast<std::int32_t>(ctx.remaining);
                if (claimed > 0) {
                    ASSERT_LE(sink.bytes.size(), std::size_t(claimed) + 59);
                }
                if (claimed > 0 && missing > 0) {
                    ++seen.cutShort;
                    ASSERT_EQ(sink.bytes.size() + std::size_t(missing), std::size_t(claimed));
                }
                // Bounded by the packed bytes: no token gives more than 60 bytes, and every
                // token takes at least one bit.
                ASSERT_LE(sink.bytes.size(), (packed + 8) * 8 * 60);
            }
        }
        offset += packed;
    }
}

TEST(EngineFuzz, HeaderReaderAndDecoderHoldForSeededMutationsOfRealArchives) {
    std::mt19937 rng(2026);
    CodecContext ctx;
    std::vector<Bytes> corpus;
    for (int i = 0; i < 24; ++i) corpus.push_back(seedArchive(rng, ctx));
    // The seeds themselves read back whole, every CRC right.
    for (const Bytes& seed : corpus) {
        Seen seen;
        readAsArchive(seed, ctx, false, seen);
        ASSERT_EQ(seen.cutShort, 0);
    }
    Seen seen;
    for (int input = 0; input < kInputs; ++input) {
        Bytes mutated = mutate(rng, corpus);
        readAsArchive(mutated, ctx, input % 5 == 0, seen);
        if (HasFatalFailure()) {
            ADD_FAILURE() << "input " << input << " of " << mutated.size() << " bytes";
            return;
        }
    }
    // The mutations reach the decoder, and some of them run it out of packed bytes.
    EXPECT_GT(seen.headers, kInputs / 2);
    EXPECT_GT(seen.decoded, kInputs / 4);
    EXPECT_GT(seen.cutShort, 0);
}

}  // namespace
}  // namespace tb::engine
