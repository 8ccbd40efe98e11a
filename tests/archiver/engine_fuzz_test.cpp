// A fuzz run over the header reader and the decoder, deterministic so that it runs in every
// build, the sanitizer build included: the seed corpus of engine_fuzz_support.h, then a fixed
// number of inputs made from it by seeded mutations, each read by its reading loop. What must
// hold for any input: no read or write out of bounds (the sanitizers watch) and the properties
// that loop checks. fuzz/ runs the same loop under libFuzzer for as long as one likes.
#include <gtest/gtest.h>

#include <random>

#include "tests/archiver/engine_fuzz_support.h"

namespace tb::engine {
namespace {

using testing::Bytes;
using testing::Seen;

constexpr int kInputs = 30000;

void putLittleEndian(Bytes& b, std::size_t at, std::uint32_t v) {
    for (std::size_t i = 0; i < 4 && at + i < b.size(); ++i)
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

TEST(EngineFuzz, HeaderReaderAndDecoderHoldForSeededMutationsOfRealArchives) {
    std::mt19937 rng(2026);
    CodecContext ctx;
    std::vector<Bytes> corpus;
    for (int i = 0; i < 24; ++i) corpus.push_back(testing::seedArchive(rng, ctx));
    // The seeds themselves read back whole, every CRC right.
    for (const Bytes& seed : corpus) {
        Seen seen;
        ASSERT_EQ(testing::readAsArchive(seed, ctx, false, seen), "");
        ASSERT_EQ(seen.cutShort, 0);
    }
    Seen seen;
    for (int input = 0; input < kInputs; ++input) {
        Bytes mutated = mutate(rng, corpus);
        std::string failed = testing::readAsArchive(mutated, ctx, input % 5 == 0, seen);
        ASSERT_EQ(failed, "") << "input " << input << " of " << mutated.size() << " bytes";
    }
    // The mutations reach the decoder, and some of them run it out of packed bytes.
    EXPECT_GT(seen.headers, kInputs / 2);
    EXPECT_GT(seen.decoded, kInputs / 4);
    EXPECT_GT(seen.cutShort, 0);
}

}  // namespace
}  // namespace tb::engine
