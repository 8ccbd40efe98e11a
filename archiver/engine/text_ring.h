// The coder's window: a ring of 4096 bytes with 59 mirror bytes behind it, so that the 60 bytes
// starting at any position can be read without wrapping.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tb::engine {

inline constexpr unsigned kRingSize = 4096;
inline constexpr unsigned kRingMask = kRingSize - 1;
inline constexpr unsigned kMaxMatch = 60;                          // longest match, in bytes
inline constexpr unsigned kMinMatch = 3;                           // shortest coded match
inline constexpr unsigned kMirror = kMaxMatch - 1;                 // 59 mirror bytes
inline constexpr unsigned kFirstPosition = kRingSize - kMaxMatch;  // r at the start: 4036

// Positions 0 to 4095 are the ring; bytes[4096 + i] mirrors bytes[i] for i < 59. put() keeps the
// mirror; fillPattern() does not touch it, so the mirror keeps what the previous entry of the
// same run left there (0 at first). That only matters for comparisons that run past the end of
// a short source, and it is part of the coded bytes.
struct TextRing {
    std::array<std::uint8_t, kRingSize + kMirror> bytes{};

    // Positions 0..3327: each value 0..255 thirteen times; 3328..3583: 0..255; 3584..3839:
    // 255 down to 0; 3840..3967: 0x00; 3968..4095: spaces.
    void fillPattern();

    void put(unsigned position, std::uint8_t byte) {
        bytes[position] = byte;
        if (position < kMirror) bytes[kRingSize + position] = byte;
    }
};

}  // namespace tb::engine
