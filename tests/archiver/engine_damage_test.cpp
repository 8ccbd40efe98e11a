// Damaged data: truncated, bit-flipped and random coded data, and mutated headers, fed to the
// decoder and the header reader. Run under AddressSanitizer, these show that nothing is read or
// written out of bounds; the checks show that the decoder always ends and never overruns.
#include <gtest/gtest.h>

#include <random>

#include "tests/archiver/engine_support.h"

namespace tb::engine {
namespace {

using testing::Bytes;

Bytes sampleData(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>(i % 700 < 300 ? 'a' + rng() % 6 : rng() % 256);
    return b;
}

// Decodes damaged data and checks what holds for any input: success, at most 59 bytes more
// than the file size, and a CRC that covers exactly the bytes produced. Fewer bytes than the
// file size only when the coded data ran out, and then remaining says how many are missing.
bool decodesWithinBounds(const Bytes& coded, std::uint32_t size) {
    auto u = testing::unpack(coded, size);
    EXPECT_TRUE(u.result.ok());
    EXPECT_LE(u.data.size(), size + 59u);
    EXPECT_EQ(u.crc, crc16(0, u.data));
    auto missing = static_cast<std::int32_t>(u.remaining);
    bool accounted = missing > 0 ? u.data.size() + static_cast<std::uint32_t>(missing) == size
                                 : u.data.size() >= size;
    EXPECT_TRUE(accounted) << u.data.size() << " of " << size << ", " << missing << " missing";
    return accounted && u.data.size() <= size + 59u;
}

TEST(EngineDamage, TruncatedCodedData) {
    Bytes data = sampleData(20000, 1);
    auto packed = testing::pack(data);
    int mismatches = 0, cuts = 0;
    for (std::size_t keep = 0; keep < packed.coded.size(); keep += 1 + keep / 8) {
        Bytes cut(packed.coded.begin(), packed.coded.begin() + static_cast<std::ptrdiff_t>(keep));
        ASSERT_TRUE(decodesWithinBounds(cut, 20000)) << keep;
        mismatches += testing::unpack(cut, 20000).crc != packed.crc;
        ++cuts;
    }
    EXPECT_EQ(mismatches, cuts);  // the CRC shows every truncation here
}

TEST(EngineDamage, BitFlippedCodedData) {
    Bytes data = sampleData(12000, 2);
    auto packed = testing::pack(data);
    std::mt19937 rng(3);
    int mismatches = 0;
    for (int trial = 0; trial < 200; ++trial) {
        Bytes damaged = packed.coded;
        for (unsigned flips = 1 + rng() % 8; flips > 0; --flips)
            damaged[rng() % damaged.size()] ^= static_cast<std::uint8_t>(1u << rng() % 8);
        ASSERT_TRUE(decodesWithinBounds(damaged, 12000)) << trial;
        mismatches += testing::unpack(damaged, 12000).crc != packed.crc;
    }
    EXPECT_GT(mismatches, 190);
}

TEST(EngineDamage, RandomBytesAsCodedData) {
    std::mt19937 rng(4);
    for (int trial = 0; trial < 100; ++trial) {
        Bytes junk(rng() % 3000);
        for (auto& b : junk) b = static_cast<std::uint8_t>(rng());
        std::uint32_t size = static_cast<std::uint32_t>(rng() % 40000);
        if (size == 0) continue;
        ASSERT_TRUE(decodesWithinBounds(junk, size)) << trial;
    }
    // A size far beyond what a few bytes can give: the work ends with the bytes, not the size.
    auto huge = testing::unpack(Bytes(77, 0x5A), 0x7FFFFFFF);
    EXPECT_TRUE(huge.result.ok());
    EXPECT_LT(huge.data.size(), 77u * 8 * 60);
    EXPECT_GT(static_cast<std::int32_t>(huge.remaining), 0);
    // Sizes of 2 GB and more count as negative and end after the first token.
    auto u = testing::unpack({0x00, 0x00}, 0x80000000u);
    EXPECT_TRUE(u.result.ok());
    EXPECT_LE(u.data.size(), 60u);
}

TEST(EngineDamage, MutatedHeadersNeverReadPastTheirBuffer) {
    // An archive of three entries whose headers get random bytes replaced, with the checksum
    // sometimes made right again so that the checks behind it are reached.
    std::mt19937 rng(5);
    Bytes archive;
    for (const char* name : {"LOGOFILE", "SUB\\MYDISK.IMG", "A"}) {
        auto h = EntryHeader::forFile(name, 1000, 1, 2, 0x20);
        h->setPackedSize(3);
        h->seal();
        archive.insert(archive.end(), h->bytes.begin(),
                       h->bytes.begin() + static_cast<std::ptrdiff_t>(h->totalSize()));
        archive.insert(archive.end(), {1, 2, 3});
    }
    archive.push_back(0);
    int accepted = 0, refused = 0;
    for (int trial = 0; trial < 3000; ++trial) {
        Bytes damaged = archive;
        std::size_t at = rng() % 25;
        switch (rng() % 4) {
            case 0:
                damaged[0] = static_cast<std::uint8_t>(rng());
                break;  // header size H
            case 1:
                damaged[21] = static_cast<std::uint8_t>(rng());
                break;  // name length N
            case 2:
                damaged[at] = static_cast<std::uint8_t>(rng());
                break;  // any byte
            default:
                damaged.resize(rng() % damaged.size());
                break;  // cut short
        }
        if (rng() % 2 && damaged.size() > 2 && damaged[0] + 2u <= damaged.size()) {
            unsigned sum = 0;
            for (std::size_t i = 2; i < damaged[0] + 2u; ++i) sum += damaged[i];
            damaged[1] = static_cast<std::uint8_t>(sum);
        }
        testing::MemorySource source(damaged);
        EntryHeader h;
        for (int entry = 0; entry < 4; ++entry) {
            auto names = readHeader(source, h);
            if (!names) {
                ++refused;
                break;
            }
            ++accepted;
            ASSERT_GE(h.headerSize(), 20 + h.nameLength());
            ASSERT_LE(h.headerSize(), 98);
            ASSERT_LE(names->fullName.size(), h.nameLength());
            // Skip the entry's data as a reader would, within what is there.
            std::uint8_t skip[3];
            source.read(skip, std::min<std::uint32_t>(h.packedSize(), 3));
        }
    }
    EXPECT_GT(accepted, 0);
    EXPECT_GT(refused, 0);
}

}  // namespace
}  // namespace tb::engine
