// The 16 colours of the PC text screen and the terminal colours that show them: on terminals of
// 8 or 16 colours the ANSI colour of the same name, on terminals of 256 the fixed palette entry
// nearest the PC's own value, on terminals of direct colours that value itself, so that brown is
// brown whatever the terminal's scheme.
#pragma once

#include <cstdint>

namespace tb {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The value of PC colour 0..15 as the PC's text mode shows it (brown is 0xAA5500, the bright
// colours add 0x55); colours outside 0..15 are taken modulo 16.
Rgb pcColourValue(int pc);
// The same value as one direct colour number, 0xRRGGBB.
int pcDirectColour(int pc);

// The value of entry 16..255 of the 256-colour palette: the 6 x 6 x 6 cube of 16..231 (levels
// 0, 95, 135, 175, 215, 255) and the grey ramp of 232..255 (8, 18, ... 238). Entries 0..15 are
// the terminal scheme's own and have no fixed value; they give black here.
Rgb paletteValue(int entry);

// The entry of 16..255 nearest PC colour 0..15 (the least sum of squared differences; the
// lower entry on a tie).
int nearestPaletteEntry(int pc);

// The ANSI colour 0..15 that stands for PC colour 0..15 on a terminal of 8 or 16 colours: the
// PC order (black, blue, green, cyan, red, magenta, brown, grey) onto the ANSI order (black,
// red, green, yellow, blue, magenta, cyan, white), brown as yellow, the bright ones + 8.
int ansiColour(int pc);

}  // namespace tb
