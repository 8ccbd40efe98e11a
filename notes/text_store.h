// The editor's text store: one fixed region of 53,248 bytes holding the text as lines ended by
// zero bytes, with a zero sentinel at byte 0 and a zero at the end position E.
//
// Example: the text "ab", line end, "c" is held as
//     byte:  0    1    2    3    4    5
//            0   'a'  'b'   0   'c'   0        E = 5, lastLine = 1
// Invariants: bytes[0] == 0, bytes[end] == 0, 1 <= end <= kMaxEnd, and lastLine is the number
// of zero bytes between byte 1 and end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tb::notes {

constexpr int kStoreSize = 53248;
constexpr int kMaxEnd = kStoreSize - 1;  // the text holds at most 53,246 bytes
constexpr int kPartLimit = 52224;        // a part read from a file stops after a line at this E
constexpr int kBlockBufferSize = 1024;   // shorter blocks stay in memory
constexpr int kMaxColumn = 10000;

struct TextStore {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(kStoreSize, 0);
    int end = 1;
    int lastLine = 0;

    // The byte at a position of the text (0 to kMaxEnd), which the editor counts in ints.
    std::uint8_t& byte(int pos) { return bytes[static_cast<std::size_t>(pos)]; }
    std::uint8_t byte(int pos) const { return bytes[static_cast<std::size_t>(pos)]; }

    void clear() {
        bytes[0] = 0;
        bytes[1] = 0;
        end = 1;
        lastLine = 0;
    }
    // The zero byte that ends the line whose preceding zero byte is at lineStart.
    int lineEnd(int lineStart) const {
        const void* zero =
            std::memchr(bytes.data() + lineStart + 1, 0, static_cast<std::size_t>(end - lineStart));
        return static_cast<int>(static_cast<const std::uint8_t*>(zero) - bytes.data());
    }
    int lineLength(int lineStart) const { return lineEnd(lineStart) - lineStart - 1; }
};

// Blanks, for wrapping and word deletion: every code from 1 to 32 (the line end is not one).
inline bool isBlank(std::uint8_t c) { return c != 0 && c <= 32; }

}  // namespace tb::notes
