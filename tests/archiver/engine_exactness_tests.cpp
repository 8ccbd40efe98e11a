// The engine's coder gives exactly the bytes of the plain reference coder: on the test
// diskettes, on generated data of many kinds and sizes, and over several entries of one run
// (whose mirror bytes carry from one entry to the next).
#include <gtest/gtest.h>

#include <memory>
#include <random>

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
            case 0: b[i] = std::uint8_t(rng()); break;                             // random
            case 1: b[i] = std::uint8_t("ab"[rng() % 2]); break;                   // two values
            case 2: b[i] = i % 1000 < 700 ? 0 : std::uint8_t(rng() % 4); break;   // runs
            case 3: b[i] = std::uint8_t("the disk image\r\n"[(i * 7 + i / 97) % 16]); break;
            default: b[i] = std::uint8_t(i / 300 % 2 ? 'x' : rng() % 3); break;
        }
    }
    return b;
}

// Codes the entries one after the other in one run, with the engine and with the reference.
void expectSameBytes(const std::vector<Bytes>& entries) {
    auto reference = std::make_unique<testing::ReferenceCoder>();
    CodecContext run;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        auto packed = testing::pack(entries[i], &run);
        ASSERT_TRUE(packed.result.ok());
        ASSERT_TRUE(packed.coded == reference->code(entries[i]))
            << "entry " << i << " of " << entries[i].size() << " bytes";
    }
}

TEST(EngineExactness, GeneratedDataOfManyKindsAndSizes) {
    std::vector<Bytes> entries;
    unsigned seed = 1;
    for (std::size_t n : {1, 2, 3, 58, 59, 60, 61, 62, 119, 121, 200, 4095, 4096, 4097, 30000})
        for (unsigned kind = 0; kind < 5; ++kind) entries.push_back(generated(n, kind, seed++));
    expectSameBytes(entries);
}

TEST(EngineExactness, LongRunsAndRepeats) {
    Bytes zeros(70000, 0);
    Bytes mixed = generated(50000, 2, 7);
    Bytes periodic(20000);
    for (std::size_t i = 0; i < periodic.size(); ++i) periodic[i] = std::uint8_t(i % 61 < 60 ? 'a' : 'b');
    expectSameBytes({zeros, mixed, periodic, Bytes(100, ' '), Bytes(10, 'a')});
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
