// The adaptive Huffman model and the position code of "-lh5-" entries.
#include "archiver/engine/adaptive_huffman.h"

namespace tb::engine {

namespace {

constexpr std::uint16_t kStopMark = 0xFFFF;

// The prefix code of a position's upper six bits U: its length, and the code left-aligned in a
// byte. Rows of equal length hold consecutive codes; a new row starts at the number after the
// last code of the row above, with a 0 appended.
struct PositionTables {
    std::array<std::uint8_t, 64> length{};
    std::array<std::uint8_t, 64> leftCode{};
    std::array<std::uint8_t, 256> upperOfByte{};    // the U whose code a byte begins with
    std::array<std::uint8_t, 256> lengthOfByte{};   // that code's length
};

constexpr PositionTables makePositionTables() {
    PositionTables t;
    constexpr unsigned rowCounts[] = {1, 3, 8, 12, 24, 16};  // codes of 3, 4, ..., 8 bits
    unsigned code = 0, upper = 0, length = 3;
    for (unsigned count : rowCounts) {
        for (unsigned i = 0; i < count; ++i, ++upper, ++code) {
            t.length[upper] = static_cast<std::uint8_t>(length);
            t.leftCode[upper] = static_cast<std::uint8_t>(code << (8 - length));
            for (unsigned b = 0; b < (1u << (8 - length)); ++b) {
                t.upperOfByte[t.leftCode[upper] + b] = static_cast<std::uint8_t>(upper);
                t.lengthOfByte[t.leftCode[upper] + b] = static_cast<std::uint8_t>(length);
            }
        }
        code <<= 1;
        ++length;
    }
    return t;
}

constexpr PositionTables kPosition = makePositionTables();

}  // namespace

void AdaptiveHuffman::resetModel() {
    for (unsigned s = 0; s < kSymbols; ++s) {
        weight_[s] = 1;
        child_[s] = static_cast<std::uint16_t>(kNodes + s);
        leafNode_[s] = static_cast<std::uint16_t>(s);
    }
    for (unsigned j = kSymbols; j < kNodes; ++j) {
        unsigned i = 2 * (j - kSymbols);
        weight_[j] = static_cast<std::uint16_t>(weight_[i] + weight_[i + 1]);
        child_[j] = static_cast<std::uint16_t>(i);
        parent_[i] = parent_[i + 1] = static_cast<std::uint16_t>(j);
    }
    weight_[kNodes] = kStopMark;
    parent_[kRoot] = 0;
}

AdaptiveHuffman::Code AdaptiveHuffman::codeOf(unsigned symbol) const {
    // Walking up gives the bits in reverse; the tree is at most about 22 levels deep, since a
    // tree with the sibling property whose root weighs less than 0x8000 + 314 cannot be deeper.
    Code code{0, 0};
    for (unsigned x = leafNode_[symbol]; x != kRoot; x = parent_[x]) {
        code.bits |= std::uint64_t{x & 1u} << code.length;
        ++code.length;
    }
    return code;
}

void AdaptiveHuffman::encodeSymbol(unsigned symbol, BitWriter& writer) {
    Code code = codeOf(symbol);
    if (code.length > 32) {
        writer.putBits(code.length - 32, static_cast<std::uint32_t>(code.bits >> 32));
        code.length = 32;
    }
    writer.putBits(code.length, static_cast<std::uint32_t>(code.bits));
    updateModel(symbol);
}

unsigned AdaptiveHuffman::decodeSymbol(BitReader& reader) {
    unsigned x = child_[kRoot];
    while (x < kNodes) x = child_[x + reader.getBit()];
    unsigned symbol = x - kNodes;
    updateModel(symbol);
    return symbol;
}

void AdaptiveHuffman::updateModel(unsigned symbol) {
    if (weight_[kRoot] >= kRebuildWeight) rebuildModel();
    unsigned x = leafNode_[symbol];
    do {
        std::uint16_t w = ++weight_[x];
        if (w > weight_[x + 1]) {
            unsigned y = x + 1;
            while (w > weight_[y + 1]) ++y;
            weight_[x] = weight_[y];
            weight_[y] = w;
            std::uint16_t cx = child_[x], cy = child_[y];
            child_[x] = cy;
            child_[y] = cx;
            if (cy >= kNodes) leafNode_[cy - kNodes] = static_cast<std::uint16_t>(x);
            else parent_[cy] = parent_[cy + 1] = static_cast<std::uint16_t>(x);
            if (cx >= kNodes) leafNode_[cx - kNodes] = static_cast<std::uint16_t>(y);
            else parent_[cx] = parent_[cx + 1] = static_cast<std::uint16_t>(y);
            x = y;
        }
        x = parent_[x];
    } while (x != 0);
}

void AdaptiveHuffman::rebuildModel() {
    unsigned j = 0;
    for (unsigned i = 0; i < kNodes; ++i) {
        if (child_[i] >= kNodes) {
            weight_[j] = static_cast<std::uint16_t>((weight_[i] + 1) / 2);
            child_[j] = child_[i];
            ++j;
        }
    }
    for (j = kSymbols; j < kNodes; ++j) {
        unsigned i = 2 * (j - kSymbols);
        std::uint16_t f = static_cast<std::uint16_t>(weight_[i] + weight_[i + 1]);
        unsigned k = j - 1;
        while (f < weight_[k]) --k;
        unsigned p = k + 1;
        for (unsigned m = j; m > p; --m) {
            weight_[m] = weight_[m - 1];
            child_[m] = child_[m - 1];
        }
        weight_[p] = f;
        child_[p] = static_cast<std::uint16_t>(i);
    }
    for (unsigned i = 0; i < kNodes; ++i) {
        unsigned c = child_[i];
        if (c >= kNodes) leafNode_[c - kNodes] = static_cast<std::uint16_t>(i);
        else parent_[c] = parent_[c + 1] = static_cast<std::uint16_t>(i);
    }
}

void encodePosition(unsigned code, BitWriter& writer) {
    unsigned upper = code >> 6 & 63;
    unsigned length = kPosition.length[upper];
    writer.putBits(length, kPosition.leftCode[upper] >> (8 - length));
    writer.putBits(6, code & 63);
}

unsigned decodePosition(BitReader& reader) {
    unsigned b = reader.getByte();
    unsigned upper = kPosition.upperOfByte[b];
    unsigned length = kPosition.lengthOfByte[b];
    unsigned more = length - 2;
    unsigned lower = ((b << more) | reader.getBits(more)) & 63;
    return upper << 6 | lower;
}

}  // namespace tb::engine

