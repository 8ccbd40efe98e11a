// Writes the seed corpus of the fuzz targets from fixed seeds, so that every run starts from the
// same inputs: make_seeds FOLDER makes FOLDER/decoder, FOLDER/archive and FOLDER/extract. The
// archives are those of the engine's fuzz test; the decoder's seeds are coded entries of text,
// runs and random bytes of several sizes, each with its true size and flags.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "tests/archiver/engine_fuzz_support.h"

namespace {

using tb::engine::testing::Bytes;
namespace fs = std::filesystem;

void writeSeed(const fs::path& folder, int number, const Bytes& bytes) {
    fs::create_directories(folder);
    char name[32];
    std::snprintf(name, sizeof name, "seed-%02d", number);
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds FOLDER\n");
        return 2;
    }
    const fs::path root = argv[1];
    std::mt19937 rng(2026);
    tb::engine::CodecContext ctx;
    for (int i = 0; i < 24; ++i) {
        Bytes archive = tb::engine::testing::seedArchive(rng, ctx);
        writeSeed(root / "archive", i, archive);
        Bytes extract{static_cast<std::uint8_t>(i % 16)};  // every mix of the switch bits
        extract.insert(extract.end(), archive.begin(), archive.end());
        writeSeed(root / "extract", i, extract);
    }
    int number = 0;
    for (const std::size_t size : std::to_array<std::size_t>({1, 60, 700, 5000, 20000})) {
        for (int kind = 0; kind < 3; ++kind) {
            Bytes data = tb::engine::testing::seededData(rng, kind, size);
            tb::engine::testing::Packed packed = tb::engine::testing::pack(data, &ctx);
            auto claimed = static_cast<std::uint32_t>(size);
            Bytes seed{static_cast<std::uint8_t>(claimed), static_cast<std::uint8_t>(claimed >> 8),
                       static_cast<std::uint8_t>(claimed >> 16),
                       static_cast<std::uint8_t>(claimed >> 24),
                       static_cast<std::uint8_t>(number % 4)};
            seed.insert(seed.end(), packed.coded.begin(), packed.coded.end());
            writeSeed(root / "decoder", number++, seed);
        }
    }
    return 0;
}
