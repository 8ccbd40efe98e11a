// The terminal colours of the 16 PC colours: the ANSI colour of the same name on terminals of 8
// or 16 colours, the nearest fixed entry of the 256-colour palette on 256, the PC's own value on
// terminals of direct colours.
#include "platform/pc_palette.h"

#include <gtest/gtest.h>

namespace tb {
namespace {

TEST(PcPalette, EachPcColourHasItsAnsiColourAndItsNearestPaletteEntry) {
    struct Case {
        int pc;
        const char* name;
        int ansi;
        int entry;  // 16..231: 16 + 36 r + 6 g + b over the levels 0, 95, 135, 175, 215, 255
        Rgb entryValue;
        int direct;  // the PC's own value, 0xRRGGBB, for terminals of direct colours
    };
    const Case cases[] = {
        {0, "black", 0, 16, {0, 0, 0}, 0x000000},
        {1, "blue", 4, 19, {0, 0, 175}, 0x0000AA},
        {2, "green", 2, 34, {0, 175, 0}, 0x00AA00},
        {3, "cyan", 6, 37, {0, 175, 175}, 0x00AAAA},
        {4, "red", 1, 124, {175, 0, 0}, 0xAA0000},
        {5, "magenta", 5, 127, {175, 0, 175}, 0xAA00AA},
        {6, "brown", 3, 130, {175, 95, 0}, 0xAA5500},  // brown, not the yellow of ANSI 3
        // The grey ramp is nearer light grey than the cube.
        {7, "light grey", 7, 248, {168, 168, 168}, 0xAAAAAA},
        {8, "dark grey", 8, 240, {88, 88, 88}, 0x555555},
        {9, "light blue", 12, 63, {95, 95, 255}, 0x5555FF},
        {10, "light green", 10, 83, {95, 255, 95}, 0x55FF55},
        {11, "light cyan", 14, 87, {95, 255, 255}, 0x55FFFF},
        {12, "light red", 9, 203, {255, 95, 95}, 0xFF5555},
        {13, "light magenta", 13, 207, {255, 95, 255}, 0xFF55FF},
        {14, "yellow", 11, 227, {255, 255, 95}, 0xFFFF55},
        {15, "white", 15, 231, {255, 255, 255}, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ansiColour(c.pc), c.ansi);
        EXPECT_EQ(nearestPaletteEntry(c.pc), c.entry);
        EXPECT_EQ(paletteValue(c.entry), c.entryValue);
        EXPECT_EQ(pcDirectColour(c.pc), c.direct);
    }
    EXPECT_EQ(pcColourValue(6), (Rgb{0xAA, 0x55, 0x00}));
    EXPECT_EQ(pcColourValue(14), (Rgb{0xFF, 0xFF, 0x55}));
    // The ends of the grey ramp; entries 0..15 belong to the terminal's scheme.
    EXPECT_EQ(paletteValue(232), (Rgb{8, 8, 8}));
    EXPECT_EQ(paletteValue(255), (Rgb{238, 238, 238}));
}

}  // namespace
}  // namespace tb
