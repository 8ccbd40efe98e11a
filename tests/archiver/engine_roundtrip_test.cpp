// Round trips through the coder and the decoder: many sizes and kinds of data, the model's
// rebuild and deep leaves, the mirror bytes that carry from one entry to the next, the test
// diskettes, and the block structure of CRC, progress and output.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "archiver/engine/adaptive_huffman.h"
#include "tests/archiver/engine_support.h"
#include "tests/support/program_run.h"

namespace tb::engine {
namespace {

using testing::Bytes;

Bytes randomBytes(std::size_t n, unsigned seed, unsigned alphabet = 256) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<std::uint8_t>(rng() % alphabet);
    return b;
}

Bytes textLike(std::size_t n, unsigned seed) {
    static const char* words[] = {"the ",  "archive ",  "of ",       "diskette ",
                                  "and ",  "notes\r\n", "stored ",   "a ",
                                  "copy ", "image ",    "LOGOFILE ", "0123 "};
    std::mt19937 rng(seed);
    Bytes b;
    while (b.size() < n) {
        const char* w = words[rng() % std::size(words)];
        b.insert(b.end(), w, w + std::strlen(w));
    }
    b.resize(n);
    return b;
}

void expectRoundTrip(const Bytes& data, const std::string& what) {
    SCOPED_TRACE(what + ", " + std::to_string(data.size()) + " bytes");
    auto packed = testing::pack(data);
    ASSERT_TRUE(packed.result.ok());
    EXPECT_EQ(packed.packedSize, packed.coded.size());
    EXPECT_EQ(packed.crc, crc16(0, data));
    auto unpacked = testing::unpack(packed.coded, static_cast<std::uint32_t>(data.size()));
    ASSERT_TRUE(unpacked.result.ok());
    EXPECT_TRUE(unpacked.data == data);
    EXPECT_EQ(unpacked.crc, packed.crc);
}

TEST(EngineRoundTrip, SizesAroundTheWindowAndTheBlocks) {
    for (const std::size_t n : std::to_array<std::size_t>(
             {0, 1, 2, 3, 59, 60, 61, 119, 120, 121, 4095, 4096, 4097, 8192, 12289})) {
        expectRoundTrip(textLike(n, 1), "text");
        expectRoundTrip(randomBytes(n, 2), "random");
        expectRoundTrip(randomBytes(n, 3, 2), "two symbols");
        expectRoundTrip(Bytes(n, 0), "zeros");
    }
}

TEST(EngineRoundTrip, RandomDataThroughTheModelRebuild) {
    // More than 32454 symbols, so the model rebuilds at least once (random bytes: all literals).
    auto data = randomBytes(100000, 4);
    expectRoundTrip(data, "random");
    auto packed = testing::pack(data);
    EXPECT_GT(packed.coded.size(), data.size());  // incompressible data grow a little
}

TEST(EngineRoundTrip, MatchesAtEveryDistanceAndLength) {
    // A random block repeated with growing gaps: matches of all lengths, far and near.
    std::mt19937 rng(5);
    Bytes data;
    auto block = randomBytes(300, 6);
    while (data.size() < 60000) {
        std::size_t from = rng() % block.size(), length = 1 + rng() % 80;
        for (std::size_t i = 0; i < length; ++i) data.push_back(block[(from + i) % block.size()]);
        if (rng() % 4 == 0) {
            auto noise = randomBytes(rng() % 5000, static_cast<unsigned>(data.size()));
            data.insert(data.end(), noise.begin(), noise.end());
        }
    }
    expectRoundTrip(data, "repeats");
}

// Decodes the coded symbols with a fresh model of the given use.
void expectSymbolsBack(const Bytes& coded, const std::vector<unsigned>& symbols, ModelUse use) {
    AdaptiveHuffman decoder;
    decoder.resetModel(use);
    testing::MemorySource source(coded);
    BitReader reader;
    reader.reset(&source);
    for (std::size_t i = 0; i < symbols.size(); ++i)
        ASSERT_EQ(decoder.decodeSymbol(reader), symbols[i]) << "symbol " << i;
}

TEST(EngineRoundTrip, LeafDeeperThanSixteenLevelsTravelsWhole) {
    // Nine symbols whose weights each exceed the sum of all lighter ones but the next (a
    // Fibonacci-like chain) push the 305 untouched leaves nine levels down: leaves of 18 levels.
    constexpr unsigned chain = 9, light = kSymbols - chain;
    std::array<unsigned, chain + 1> weight{}, sum{};
    sum[0] = light;
    for (unsigned k = 1; k <= chain; ++k) {
        weight[k] = k == 1 ? light : k == 2 ? light + 1 : sum[k - 2] + 1;
        sum[k] = sum[k - 1] + weight[k];
    }
    std::vector<unsigned> symbols;
    std::array<unsigned, chain + 1> used{};
    for (bool more = true; more;) {  // interleaved; a leaf starts at weight 1
        more = false;
        for (unsigned k = 1; k <= chain; ++k) {
            if (used[k] + 1 < weight[k]) {
                symbols.push_back(255 + k);
                ++used[k];
                more = true;
            }
        }
    }
    AdaptiveHuffman coder;
    coder.resetModel();
    testing::MemorySink sink;
    BitWriter writer;
    writer.reset(&sink);
    unsigned deepest = 0;
    for (unsigned s : symbols) coder.encodeSymbol(s, writer);
    for (unsigned s = 0; s < kSymbols; ++s) deepest = std::max(deepest, coder.depthOf(s));
    coder.encodeSymbol(0, writer);  // one of the deepest leaves
    symbols.push_back(0);
    writer.flushBits();
    EXPECT_GT(deepest, 16u);
    // Walked bit by bit from the root, and from the decoder's table on.
    expectSymbolsBack(sink.bytes, symbols, ModelUse::Coding);
    expectSymbolsBack(sink.bytes, symbols, ModelUse::Decoding);
}

// The decoder's table of the tree positions that the next bits lead to follows every swap and
// rebuild: streams whose mix of symbols changes abruptly move subtrees between the top levels
// and the deep ones, and they decode with the table exactly as they were coded.
TEST(EngineRoundTrip, DecoderTableFollowsTheTreeThroughEverySwap) {
    std::mt19937 rng(21);
    std::vector<unsigned> symbols;
    for (unsigned phase = 0; phase < 60; ++phase) {
        // A few favourites take a random share of each phase; the rest is spread thin.
        std::array<unsigned, 4> favourites;
        for (auto& f : favourites) f = static_cast<unsigned>(rng() % kSymbols);
        unsigned share = static_cast<unsigned>(rng() % 100), count = 1 + phase % 4;
        for (int i = 0; i < 2000; ++i)
            symbols.push_back(rng() % 100 < share ? favourites[rng() % count]
                                                  : static_cast<unsigned>(rng() % kSymbols));
    }
    AdaptiveHuffman coder;
    coder.resetModel();
    testing::MemorySink sink;
    BitWriter writer;
    writer.reset(&sink);
    for (unsigned s : symbols) coder.encodeSymbol(s, writer);
    writer.flushBits();
    expectSymbolsBack(sink.bytes, symbols, ModelUse::Decoding);
}

TEST(EngineRoundTrip, SecondEntryOfARunUsesTheMirrorBytesAndStillDecodes) {
    // The first entry leaves its bytes in the 59 mirror bytes; the second entry's last
    // comparisons read them, which here changes its coded bytes (but never its decoding).
    const std::string first =
        "cbacccabbbbcbabcaacbaaaccbbbaacabbbbbcbbcbccacabbcababccaaaabacccbcacccbabbacacbbccca"
        "caabcaccbbccabaccabbcbccabbcababcbbaabcccabbaabcba";
    const std::string second = "cbacabbaabbbbacaccbbcbabbacaacccacacabcaabababaaabcacacaaacbbb";
    CodecContext run;
    auto packedFirst = testing::pack(testing::bytesOf(first), &run);
    auto packedSecond = testing::pack(testing::bytesOf(second), &run);
    auto alone = testing::pack(testing::bytesOf(second));
    EXPECT_NE(packedSecond.coded, alone.coded);
    EXPECT_EQ(testing::unpack(packedFirst.coded, static_cast<std::uint32_t>(first.size())).data,
              testing::bytesOf(first));
    EXPECT_EQ(testing::unpack(packedSecond.coded, static_cast<std::uint32_t>(second.size())).data,
              testing::bytesOf(second));
    EXPECT_EQ(testing::unpack(alone.coded, static_cast<std::uint32_t>(second.size())).data,
              testing::bytesOf(second));
}

TEST(EngineRoundTrip, TestDiskettes) {
    for (const char* name : {"fd-empty", "fd-docs", "fd-bins", "fd-mixed", "fd-packed", "fd-360"}) {
        auto path = tb::testing::fixtureDir() / (std::string(name) + ".img");
        ASSERT_TRUE(std::filesystem::exists(path)) << path << ": build the target test_diskettes";
        std::string image = tb::testing::readFile(path);
        expectRoundTrip(Bytes(image.begin(), image.end()), name);
    }
}

TEST(EngineRoundTrip, SourceIsReadInBlocksToItsEndWithOneTickPerBlock) {
    auto data = textLike(10000, 8);
    CodecContext ctx;
    testing::CountingHook hook;
    testing::MemorySource source(data);
    testing::MemorySink sink;
    ctx.in = &source;
    ctx.out = &sink;
    ctx.progress = &hook;
    ctx.remaining = 5;  // only the end of the source ends the coding
    startProgressCount(ctx, 10000, Ticks::Shown);
    ASSERT_TRUE(encodeStream(ctx).ok());
    EXPECT_EQ(source.reads(), (std::vector<std::size_t>{4096, 4096, 4096}));
    EXPECT_EQ(hook.ticks, 3);
    EXPECT_EQ(ctx.crc, crc16(0, data));
    EXPECT_EQ(testing::unpack(sink.bytes, 10000).data, data);
}

TEST(EngineRoundTrip, DecoderTicksPerOutputBlockAndTestModeWritesNothing) {
    auto data = textLike(300000, 9);
    auto packed = testing::pack(data);
    for (bool testOnly : {false, true}) {
        CodecContext ctx;
        testing::CountingHook hook;
        testing::MemorySource source(packed.coded);
        testing::MemorySink sink;
        ctx.in = &source;
        ctx.out = &sink;
        ctx.progress = &hook;
        ctx.remaining = static_cast<std::uint32_t>(data.size());
        ctx.test_only = testOnly;
        startProgressCount(ctx, ctx.remaining, Ticks::Shown);
        EXPECT_EQ(ctx.blocks_total, 74);
        ASSERT_TRUE(decodeStream(ctx).ok());
        EXPECT_EQ(hook.ticks, 64);  // 74 blocks, exactly 64 ticks
        EXPECT_EQ(ctx.ticks_done, 74);
        EXPECT_EQ(ctx.crc, packed.crc);
        if (testOnly) {
            EXPECT_TRUE(sink.bytes.empty());
        } else {
            EXPECT_TRUE(sink.bytes == data);
        }
    }
}

TEST(EngineRoundTrip, ConsoleOutputTakesEveryByteByItself) {
    auto data = textLike(500, 10);
    auto packed = testing::pack(data);
    CodecContext ctx;
    testing::MemorySource source(packed.coded);
    testing::MemorySink sink;
    ctx.in = &source;
    ctx.out = &sink;
    ctx.remaining = 500;
    ctx.out_buffering = OutputBuffering::PerByte;
    startProgressCount(ctx, 500, Ticks::Hidden);
    ASSERT_TRUE(decodeStream(ctx).ok());
    EXPECT_EQ(sink.writes, 500);
    EXPECT_EQ(ctx.ticks_done, 500);
    EXPECT_EQ(ctx.crc, packed.crc);
    EXPECT_TRUE(sink.bytes == data);
}

TEST(EngineProgress, TickCounts) {
    struct {
        std::uint32_t size;
        Ticks ticks;
        int expected;
    } cases[] = {{10000, Ticks::Shown, 3},   {300000, Ticks::Shown, 64},
                 {262144, Ticks::Shown, 64}, {266240, Ticks::Shown, 64},
                 {4096, Ticks::Shown, 1},    {300000, Ticks::Hidden, 0}};
    for (const auto& c : cases) {
        CodecContext ctx;
        testing::CountingHook hook;
        ctx.progress = &hook;
        startProgressCount(ctx, c.size, c.ticks);
        for (unsigned i = 0; i < ctx.blocks_total; ++i) progressTick(ctx);
        EXPECT_EQ(hook.ticks, c.expected) << c.size;
    }
}

}  // namespace
}  // namespace tb::engine
