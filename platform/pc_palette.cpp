/*
 * Both value-based conversions start from the one table of PC values: the direct number packs an
 * entry's three bytes, and the palette search measures the fixed entries against it. The ANSI
 * conversion uses no values, just a reordering of the number.
 */
#include "platform/pc_palette.h"

#include <array>

namespace tb {

namespace {

constexpr std::array<Rgb, 16> kPcValues{{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

constexpr std::array<std::uint8_t, 6> kCubeLevels{0, 95, 135, 175, 215, 255};

// PC colour order onto ANSI order, for the eight dark colours.
constexpr std::array<int, 8> kAnsiOfPc{0, 4, 2, 6, 1, 5, 3, 7};

int squaredDistance(const Rgb& a, const Rgb& b) {
    const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
    return dr * dr + dg * dg + db * db;
}

}  // namespace

Rgb pcColourValue(int pc) { return kPcValues[static_cast<std::size_t>(pc & 15)]; }

int pcDirectColour(int pc) {
    const Rgb v = pcColourValue(pc);
    return (v.r << 16) | (v.g << 8) | v.b;
}

Rgb paletteValue(int entry) {
    if (entry >= 16 && entry < 232) {
        // The cube counts blue fastest: entry 130 gives 114, which splits into steps 3, 1, 0 and
        // so the levels 175, 95, 0.
        const int i = entry - 16;
        return {kCubeLevels[static_cast<std::size_t>(i / 36)],
                kCubeLevels[static_cast<std::size_t>(i / 6 % 6)],
                kCubeLevels[static_cast<std::size_t>(i % 6)]};
    }
    if (entry >= 232 && entry < 256) {
        const auto grey = static_cast<std::uint8_t>(8 + 10 * (entry - 232));
        return {grey, grey, grey};
    }
    return {};
}

int nearestPaletteEntry(int pc) {
    const Rgb want = pcColourValue(pc);
    int best = 16;
    // Brown (170, 85, 0) ends at entry 130, at distance 25 + 100 + 0 = 125.
    for (int entry = 17; entry < 256; ++entry)
        if (squaredDistance(paletteValue(entry), want) < squaredDistance(paletteValue(best), want))
            best = entry;
    return best;
}

// Bit 3 passes through unchanged: 9 gives 4 + 8 = 12.
int ansiColour(int pc) { return kAnsiOfPc[static_cast<std::size_t>(pc & 7)] + (pc & 8); }

}  // namespace tb
