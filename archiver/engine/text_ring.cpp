// The initial contents of the coder's window.
#include "archiver/engine/text_ring.h"

namespace tb::engine {

// Writes the ring from front to back through one running index; the runs add up to 3328 + 256 +
// 256 + 128 + 128 = 4096 bytes, so p stops exactly where the mirror begins.
void TextRing::fillPattern() {
    unsigned p = 0;
    for (unsigned value = 0; value < 256; ++value)
        for (unsigned i = 0; i < 13; ++i) bytes[p++] = static_cast<std::uint8_t>(value);
    for (unsigned value = 0; value < 256; ++value) bytes[p++] = static_cast<std::uint8_t>(value);
    for (unsigned value = 256; value-- > 0;) bytes[p++] = static_cast<std::uint8_t>(value);
    for (unsigned i = 0; i < 128; ++i) bytes[p++] = 0x00;
    for (unsigned i = 0; i < 128; ++i) bytes[p++] = 0x20;
}

}  // namespace tb::engine
