// The engine's coder gives exactly the bytes of the plain reference coder: on the test
// diskettes, on generated data of many kinds and sizes, and over several entries of one run
// (whose mirror bytes carry from one entry to the next).
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>

#include "archiver/engine/parallel_coder.h"
#include "tests/archiver/engine_reference.h"
#include "tests/archiver/engine_support.h"
#include "tests/support/program_run.h"

namespace tb::engine {
namespace {

using testing::Bytes;

Bytes generated(std::size_t n, unsigned kind, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) {
        switch (kind) {
            case 0:
                b[i] = std::uint8_t(rng());
                break;  // random
            case 1:
                b[i] = std::uint8_t("ab"[rng() % 2]);
                break;  // two values
            case 2:
                b[i] = i % 1000 < 700 ? 0 : std::uint8_t(rng() % 4);
                break;  // runs
            case 3:
                b[i] = std::uint8_t("the disk image\r\n"[(i * 7 + i / 97) % 16]);
                break;
            default:
                b[i] = std::uint8_t(i / 300 % 2 ? 'x' : rng() % 3);
                break;
        }
    }
    return b;
}

// Codes the entries one after the other in one run, with the engine (on as many threads as
// given; 0 lets it choose) and with the reference.
void expectSameBytes(const std::vector<Bytes>& entries, unsigned threads = 0) {
    auto reference = std::make_unique<testing::ReferenceCoder>();
    CodecContext run;
    run.coder_threads = threads;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto packed = testing::pack(entries[i], &run);
        ASSERT_TRUE(packed.result.ok());
        ASSERT_TRUE(packed.coded == reference->code(entries[i]))
            << "entry " << i << " of " << entries[i].size() << " bytes, " << threads << " threads";
        EXPECT_EQ(packed.crc, crc16(0, entries[i]));
        EXPECT_EQ(packed.packedSize, packed.coded.size());
    }
}

TEST(EngineExactness, GeneratedDataOfManyKindsAndSizes) {
    std::vector<Bytes> entries;
    unsigned seed = 1;
    for (const std::size_t n : std::to_array<std::size_t>(
             {1, 2, 3, 58, 59, 60, 61, 62, 119, 121, 200, 4095, 4096, 4097, 30000}))
        for (unsigned kind = 0; kind < 5; ++kind) entries.push_back(generated(n, kind, seed++));
    expectSameBytes(entries);
}

TEST(EngineExactness, LongRunsAndRepeats) {
    Bytes zeros(70000, 0);
    Bytes mixed = generated(50000, 2, 7);
    Bytes periodic(20000);
    for (std::size_t i = 0; i < periodic.size(); ++i)
        periodic[i] = std::uint8_t(i % 61 < 60 ? 'a' : 'b');
    expectSameBytes({zeros, mixed, periodic, Bytes(100, ' '), Bytes(10, 'a')});
}

// The coder with finder threads works in rounds of kFinderRound positions (the first starting
// 4036 bytes before the source's first byte) and falls back on the single-threaded one for a
// source within one block; entries of a run may take either way, and a short entry after a long
// one reads the mirror bytes the long one left.
TEST(EngineExactness, FinderThreadsGiveTheSameBytes) {
    std::vector<Bytes> entries;
    unsigned seed = 100;
    constexpr std::size_t round = kFinderRound, start = 4036;
    for (std::size_t n :
         {std::size_t{4095}, std::size_t{4096}, std::size_t{4097}, std::size_t{8191}, round,
          round + start - 1, round + start, 2 * round + start, 3 * round + 3000}) {
        for (unsigned kind = 0; kind < 5; ++kind) {
            entries.push_back(generated(n, kind, seed++));
            if (kind == 2) entries.push_back(generated(100, kind, seed++));
        }
    }
    entries.push_back(Bytes(50000, 0));
    entries.push_back(Bytes(30, 'a'));
    // Runs of one value shorter and longer than the ring, between random bytes.
    Bytes runs = generated(3000, 0, seed++);
    for (const std::size_t length :
         std::to_array<std::size_t>({61, 62, 2047, 2048, 2049, 4095, 4096, 4097, 9000})) {
        runs.insert(runs.end(), length, std::uint8_t(length));
        Bytes noise = generated(500, 0, seed++);
        runs.insert(runs.end(), noise.begin(), noise.end());
    }
    entries.push_back(runs);
    for (const unsigned threads : {2u, 3u, 4u}) expectSameBytes(entries, threads);
}

// Left to choose, the coder takes finders only for long entries and with three cores or more
// (one finder alone is slower than none); a number asked for holds whatever the size.
TEST(EngineExactness, FinderThreadsFollowTheCoresAndTheEntrySize) {
    struct Case {
        unsigned coderThreads, cores;
        std::uint32_t size;
        unsigned finders;
    } cases[] = {
        {0, 1, 1 << 20, 0},  {0, 2, 1 << 20, 0}, {0, 3, 1 << 20, 2},
        {0, 4, 65535, 0},    {0, 4, 65536, 3},   {0, 16, 1 << 20, 5},
        {1, 16, 1 << 20, 0}, {2, 1, 100, 1},     {9, 2, 100, 5},
    };
    for (const Case& c : cases) {
        CodecContext ctx;
        ctx.coder_threads = c.coderThreads;
        ctx.cores = c.cores;
        ctx.remaining = c.size;
        EXPECT_EQ(finderThreadsFor(ctx), c.finders)
            << c.coderThreads << " threads, " << c.cores << " cores, " << c.size << " bytes";
    }
}

TEST(EngineExactness, FinderThreadsLeaveTheMirrorBytesForTheNextEntry) {
    // Three letters at random: the short second entry's last comparisons read the mirror bytes
    // the long first one left, and they change its coded bytes.
    std::mt19937 rng(4);
    Bytes first(9000), second(62);
    for (auto& b : first) b = std::uint8_t('a' + rng() % 3);
    for (auto& b : second) b = std::uint8_t('a' + rng() % 3);
    CodecContext run;
    run.coder_threads = 3;
    testing::pack(first, &run);
    auto reference = std::make_unique<testing::ReferenceCoder>();
    reference->code(first);
    Bytes expected = reference->code(second);
    EXPECT_TRUE(testing::pack(second, &run).coded == expected);
    EXPECT_FALSE(testing::pack(second).coded == expected);
}

// The plain decoder, which the benchmarks measure the engine's against, expands what the coder
// writes; and on bytes that were never coded (random, long enough that no read passes their
// end) it gives what the engine's decoder gives: deep trees, rebuilds and long matches included.
TEST(EngineExactness, ReferenceDecoderAgreesWithTheEngine) {
    testing::ReferenceDecoder reference;
    unsigned seed = 300;
    for (const std::size_t n : std::to_array<std::size_t>({1, 61, 4097, 40000}))
        for (unsigned kind = 0; kind < 5; ++kind) {
            Bytes source = generated(n, kind, seed++);
            Bytes expanded;
            reference.decode(testing::pack(source).coded, std::uint32_t(n), expanded);
            EXPECT_TRUE(expanded == source) << n << " bytes of kind " << kind;
        }
    for (std::uint32_t size : {1u, 100u, 50000u}) {
        Bytes noise = generated(8 * size, 0, seed++);
        Bytes expanded;
        reference.decode(noise, size, expanded);
        auto engine = testing::unpack(noise, size);
        ASSERT_TRUE(engine.result.ok());
        EXPECT_TRUE(engine.data == expanded) << size << " bytes from noise";
        EXPECT_EQ(engine.crc, crc16(0, expanded));
    }
}

TEST(EngineExactness, TestDiskettes) {
    std::vector<Bytes> images;
    for (const char* name : {"fd-360", "fd-docs", "fd-bins"}) {
        auto path = tb::testing::fixtureDir() / (std::string(name) + ".img");
        std::string image = tb::testing::readFile(path);
        ASSERT_FALSE(image.empty()) << path << ": build the target test_diskettes";
        images.emplace_back(image.begin(), image.end());
    }
    expectSameBytes(images);
}

}  // namespace
}  // namespace tb::engine
