// The worked examples of the archive format, the coder, the decoder and the model, as tables.
#include <gtest/gtest.h>

#include <array>

#include "archiver/engine/adaptive_huffman.h"
#include "archiver/engine/text_ring.h"
#include "tests/archiver/engine_support.h"

namespace tb::engine {
namespace {

using testing::Bytes;
using testing::bytesOf;

// Collects what a BitWriter makes, as a string of '0' and '1' (before the padding byte).
std::string bitsOf(const Bytes& bytes, std::size_t count) {
    // The highest bit of a byte comes first: bit 0 is the top bit of bytes[0], bit 9 the second
    // highest of bytes[1]. count must not exceed eight times the number of bytes, as the index is
    // not checked.
    std::string s;
    for (std::size_t i = 0; i < count; ++i) s += (bytes[i / 8] >> (7 - i % 8) & 1) ? '1' : '0';
    return s;
}

struct CodedCase {
    const char* name;
    std::string input;
    Bytes coded;
};

// "ten a" is one literal and one overlapping match: 111101101 for 'a' (9 bits), 10010010 for
// symbol 262, a match of 9 (8 bits), and nine zeros for position code 0. That makes 26 bits,
// padded with zeros to four bytes. "hundred spaces" has no literal at all: its first match takes
// 60 spaces from the initial ring with position code 59, its second takes the other 40 with code
// 0.
const CodedCase kCodedCases[] = {
    {"A", "A", {0xE6, 0x80}},
    {"AB", "AB", {0xE6, 0xF3, 0x80}},
    {"abc", "abc", {0xF6, 0xFB, 0xBD, 0xE0}},
    {"ten a", std::string(10, 'a'), {0xF6, 0xC9, 0x00, 0x00}},
    {"hundred spaces", std::string(100, ' '), {0xC5, 0x1D, 0xD8, 0x80, 0x00}},
};

TEST(EngineGolden, CodesEveryWorkedExampleToItsBytes) {
    for (const auto& c : kCodedCases) {
        SCOPED_TRACE(c.name);
        auto packed = testing::pack(bytesOf(c.input));
        ASSERT_TRUE(packed.result.ok());
        EXPECT_EQ(packed.coded, c.coded);
        EXPECT_EQ(packed.packedSize, c.coded.size());
        EXPECT_EQ(packed.crc, crc16(0, bytesOf(c.input)));
    }
}

TEST(EngineGolden, DecodesEveryWorkedExampleBack) {
    for (const auto& c : kCodedCases) {
        SCOPED_TRACE(c.name);
        // The size has to be given, since the padding bits in the last byte do not tell the
        // decoder where the data ends.
        auto unpacked = testing::unpack(c.coded, static_cast<std::uint32_t>(c.input.size()));
        ASSERT_TRUE(unpacked.result.ok());
        EXPECT_EQ(unpacked.data, bytesOf(c.input));
        EXPECT_EQ(unpacked.crc, crc16(0, bytesOf(c.input)));
    }
}

TEST(EngineGolden, EmptyInputCodesToNothingAndReadsNothing) {
    CodecContext ctx;
    Bytes none;
    testing::MemorySource source(none);
    testing::MemorySink sink;
    ctx.in = &source;
    ctx.out = &sink;
    EXPECT_TRUE(encodeStream(ctx).ok());
    EXPECT_TRUE(decodeStream(ctx).ok());
    // Not even one read may be asked for, so a decoder that fills its bit buffer before it looks
    // at the remaining size fails here.
    EXPECT_TRUE(source.reads().empty());
    EXPECT_EQ(sink.writes, 0);
    EXPECT_EQ(ctx.crc, 0);
    EXPECT_EQ(ctx.packed_size, 0u);
}

TEST(EngineGolden, CrcOfAbc) {
    EXPECT_EQ(crc16(0, bytesOf("abc")), 0x9738);
    EXPECT_EQ(crc16Table()[1], 0xC0C1);
}

TEST(EngineGolden, CrcOfLongInputsEqualsTheByteByByteRule) {
    Bytes data(5000);
    // The i >> 7 term keeps the data from repeating every 256 bytes, which i * 131 alone would do.
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 131 + (i >> 7));
    // The lengths lie around 8, 16 and 32, where code that takes several bytes per step would pass
    // over to its remainder.
    for (const std::size_t n :
         std::to_array<std::size_t>({0, 1, 7, 8, 9, 15, 16, 17, 31, 33, 4096, 5000})) {
        unsigned expected = 0x1234;
        for (std::size_t i = 0; i < n; ++i)
            expected = expected >> 8 ^ crc16Table()[(expected ^ data[i]) & 0xFF];
        EXPECT_EQ(crc16(0x1234, {data.data(), n}), expected) << n;
    }
}

TEST(EngineGolden, HeaderWithThreeByteNameHasSize25AndTakes27Bytes) {
    auto header = EntryHeader::forFile("A.B", 10, 0x1234, 0x5678, 0x20);
    ASSERT_TRUE(header);
    // 20 fixed bytes, 3 of name and 2 of CRC. The total adds the size byte and the checksum byte
    // in front, which the size does not count.
    EXPECT_EQ(header->headerSize(), 25);
    EXPECT_EQ(header->totalSize(), 27u);
    EXPECT_TRUE(header->hasCrc());
    EXPECT_EQ(header->method(), "-lh5-");
}

TEST(EngineGolden, FreshModelCodes) {
    struct {
        unsigned symbol;
        const char* code;
    } cases[] = {{65, "111001101"}, {0, "110001100"}, {256, "10001100"}, {313, "11000101"}};
    for (const auto& c : cases) {
        AdaptiveHuffman model;
        model.resetModel();
        auto code = model.codeOf(c.symbol);
        std::string bits;
        for (unsigned i = code.length; i-- > 0;) bits += (code.bits >> i & 1) ? '1' : '0';
        EXPECT_EQ(bits, c.code) << "symbol " << c.symbol;
    }
    AdaptiveHuffman model;
    model.resetModel();
    // 198 codes of 8 bits and 116 of 9 fill the tree exactly: 198/256 + 116/512 = 1. The 8-bit
    // codes run from 0 (symbol 256 has 256 - 116 = 140), the 9-bit ones from 396 (symbol 65 has
    // 396 + 65 = 461).
    for (unsigned s = 0; s < kSymbols; ++s) EXPECT_EQ(model.depthOf(s), s < 116 ? 9u : 8u);
}

TEST(EngineGolden, PositionCodes) {
    struct {
        unsigned code;
        const char* bits;
    } cases[] = {{0, "000000000"},
                 {4035, "11111111000011"},
                 {64, "0010000000"},
                 {11 * 64 + 5, "10001000101"},
                 {47 * 64 + 63, "1110111111111"}};
    // The upper six bits of a position code become a prefix of varying length, the lower six
    // follow unchanged: 11 * 64 + 5 gives 10001, then 000101.
    for (const auto& c : cases) {
        testing::MemorySink sink;
        BitWriter writer;
        writer.reset(&sink);
        encodePosition(c.code, writer);
        writer.flushBits();
        EXPECT_EQ(bitsOf(sink.bytes, std::string(c.bits).size()), c.bits) << c.code;
        testing::MemorySource source(sink.bytes);
        BitReader reader;
        reader.reset(&source);
        EXPECT_EQ(decodePosition(reader), c.code);
    }
}

// A first token that is a match of `length` bytes with the given position code.
Bytes firstMatch(unsigned length, unsigned positionCode) {
    testing::MemorySink sink;
    BitWriter writer;
    writer.reset(&sink);
    AdaptiveHuffman model;
    model.resetModel();
    // Match lengths share the alphabet with the literals: length 3 is symbol 256, length 60 is
    // 313.
    model.encodeSymbol(253 + length, writer);
    encodePosition(positionCode, writer);
    writer.flushBits();
    return sink.bytes;
}

TEST(EngineGolden, FirstMatchesCopyTheInitialRing) {
    TextRing ring;
    ring.fillPattern();
    Bytes thirteenEach;
    for (unsigned v = 0; v < 4; ++v) thirteenEach.insert(thirteenEach.end(), 13, std::uint8_t(v));
    thirteenEach.resize(40);
    struct {
        unsigned code;
        unsigned length;
        Bytes expected;
    } cases[] = {
        {4035, 40, thirteenEach},  // ring position 0: 13 x 0x00, 13 x 0x01, ...
        {59, 60, Bytes(60, ' ')},  // ring position 3976: spaces
        {4035 - 3328, 10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},  // the rising run
        {4035 - 3584, 4, {255, 254, 253, 252}},             // the falling run
    };
    for (const auto& c : cases) {
        // A code counts back from the byte just before the first write position, so 59 starts 60
        // bytes back. Checking the table against the ring first tells a wrong fill pattern from a
        // wrong decoder.
        Bytes expected(ring.bytes.begin() + (kFirstPosition - c.code - 1),
                       ring.bytes.begin() + (kFirstPosition - c.code - 1 + c.length));
        EXPECT_EQ(expected, c.expected) << c.code;
        auto unpacked = testing::unpack(firstMatch(c.length, c.code), c.length);
        EXPECT_EQ(unpacked.data, c.expected) << c.code;
    }
}

TEST(EngineGolden, PositionCodeZeroRepeatsTheByteBefore) {
    // "xy" then a match of 5 with code 0: five more "y".
    testing::MemorySink sink;
    BitWriter writer;
    writer.reset(&sink);
    // One model must serve all three symbols in order, since the decoder's model goes through the
    // same sequence.
    AdaptiveHuffman model;
    model.resetModel();
    model.encodeSymbol('x', writer);
    model.encodeSymbol('y', writer);
    model.encodeSymbol(253 + 5, writer);
    encodePosition(0, writer);
    writer.flushBits();
    // The match is longer than its distance of one byte, so it has to be copied byte by byte,
    // reading what it has just written. The size is 2 literals + 5 = 7.
    EXPECT_EQ(testing::unpack(sink.bytes, 7).data, bytesOf("xyyyyyy"));
}

}  // namespace
}  // namespace tb::engine
