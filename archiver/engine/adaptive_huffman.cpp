// The adaptive Huffman model and the position code of "-lh5-" entries.
#include "archiver/engine/adaptive_huffman.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tb::engine {

namespace {

constexpr std::uint16_t kStopMark = 0xFFFF;

// The prefix code of a position's upper six bits U: its length, and the code left-aligned in a
// byte. Rows of equal length hold consecutive codes; a new row starts at the number after the
// last code of the row above, with a 0 appended.
struct PositionTables {
    std::array<std::uint8_t, 64> length{};
    std::array<std::uint8_t, 64> leftCode{};
    std::array<std::uint8_t, 256> upperOfByte{};   // the U whose code a byte begins with
    std::array<std::uint8_t, 256> lengthOfByte{};  // that code's length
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

// Node x has just been raised to w, above the next node: it changes places with y, the
// highest-numbered node that weighed w - 1 (the stop mark in slot 627 ends the scan). Returns
// y's parent, where the update goes on.
unsigned AdaptiveHuffman::swapUp(unsigned x, std::uint16_t w) {
    // Weights never decrease with the node number, so the nodes that weighed w - 1 are a run
    // from x + 1 on; its end is found sixteen weights at a time, which takes in nearly every
    // run at the first look, so that the loop's end is foreseen (the stop marks behind slot
    // 627 end every scan).
    unsigned y = x + 1;
#if defined(__SSE2__)
    const __m128i run = _mm_set1_epi16(static_cast<short>(w - 1));
    for (;;) {
        __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&weight_[y + 1]));
        __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&weight_[y + 9]));
        // One bit per weight, set where it is still w - 1.
        auto same = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_packs_epi16(_mm_cmpeq_epi16(low, run), _mm_cmpeq_epi16(high, run))));
        if (same != 0xFFFF) {
            // ~same has its upper half set, so it is never 0.
            y += static_cast<unsigned>(__builtin_ctz(~same));
            break;
        }
        y += kScanWidth;
    }
#else
    const std::uint64_t run = 0x0001000100010001ull * static_cast<std::uint16_t>(w - 1);
    for (;;) {
        std::uint64_t lanes;
        std::memcpy(&lanes, &weight_[y + 1], sizeof lanes);
        std::uint64_t other = lanes ^ run;
        if (other != 0) {
            if constexpr (std::endian::native == std::endian::little)
                y += static_cast<unsigned>(std::countr_zero(other)) / 16;
            else
                y += static_cast<unsigned>(std::countl_zero(other)) / 16;
            break;
        }
        y += 4;
    }
#endif
    weight_[x] = weight_[y];
    weight_[y] = w;
    std::uint16_t cx = child_[x], cy = child_[y];
    child_[x] = cy;
    child_[y] = cx;
    linkBelow(cy, x);
    linkBelow(cx, y);
    // The lookup table changes only when a subtree moves to or from a position above its
    // depth; nearly all swaps lie deeper, or are between two leaves.
    if (((prefix_[x] | prefix_[y]) & kShallow) != 0 && (cx < kNodes || cy < kNodes))
        afterSubtreeSwap(x, y);
    return up_[y];
}

// Child value c now hangs below node n: a leaf's entry, or the parent entries of both nodes of
// a pair, chosen without a branch.
inline void AdaptiveHuffman::linkBelow(unsigned c, unsigned n) {
    up_[c] = static_cast<std::uint16_t>(n);
    up_[c + (c < kNodes ? 1 : 0)] = static_cast<std::uint16_t>(n);
}

inline unsigned AdaptiveHuffman::raiseNode(unsigned x) {
    std::uint16_t w = ++weight_[x];
    if (w <= weight_[x + 1]) return up_[x];
    return swapUp(x, w) + kMoved;
}

void AdaptiveHuffman::resetModel(ModelUse use) {
    for (unsigned s = 0; s < kSymbols; ++s) {
        weight_[s] = 1;
        child_[s] = static_cast<std::uint16_t>(kNodes + s);
        up_[kNodes + s] = static_cast<std::uint16_t>(s);
    }
    for (unsigned j = kSymbols; j < kNodes; ++j) {
        unsigned i = 2 * (j - kSymbols);
        weight_[j] = static_cast<std::uint16_t>(weight_[i] + weight_[i + 1]);
        child_[j] = static_cast<std::uint16_t>(i);
        up_[i] = up_[i + 1] = static_cast<std::uint16_t>(j);
    }
    std::fill(weight_.begin() + kNodes, weight_.end(), kStopMark);
    up_[kRoot] = 0;
    lookupKept_ = use == ModelUse::Decoding;
    if (lookupKept_)
        setAllLookup();
    else
        prefix_.fill(0);
}

// Positions x and y have just exchanged their subtrees. The nodes that were above the table's
// depth in either subtree are marked deep first (the part of a subtree that lies above a depth
// is closed upwards, so the marks end where they stop); then the entries under x and y are
// written again from the tree as it is now, which marks the nodes above the depth afresh.
void AdaptiveHuffman::afterSubtreeSwap(unsigned x, unsigned y) {
    // Between two positions at one depth every moved node keeps its depth, and the refresh
    // below marks them all again.
    if (prefix_[x] >> 10 != prefix_[y] >> 10) {
        for (unsigned n : {x, y})
            if (child_[n] < kNodes) {
                forgetShallow(child_[n]);
                forgetShallow(child_[n] + 1u);
            }
    }
    for (unsigned n : {x, y}) {
        unsigned p = prefix_[n];
        if ((p & kShallow) == 0) continue;
        unsigned depth = p >> 10 & 0xF, first = p & 0x3FF;
        // The positions above n are those every entry under it passes.
        std::array<std::uint16_t, kLookupBits> path = lookupPath_[first];
        refreshLookup(n, depth, first, path.data());
    }
}

void AdaptiveHuffman::forgetShallow(unsigned n) {
    if ((prefix_[n] & kShallow) == 0) return;
    prefix_[n] = 0;
    if (child_[n] < kNodes) {
        forgetShallow(child_[n]);
        forgetShallow(child_[n] + 1u);
    }
}

// Writes the entries of the prefixes under position n, which lies at `depth` with its first
// table index at `first`; path[0 .. depth) holds the positions above n below the root.
void AdaptiveHuffman::refreshLookup(unsigned n, unsigned depth, unsigned first,
                                    std::uint16_t* path) {
    if (depth > 0) path[depth - 1] = static_cast<std::uint16_t>(n);
    if (depth < kLookupBits) {
        prefix_[n] = static_cast<std::uint16_t>(kShallow | depth << 10 | first);
        unsigned c = child_[n];
        if (c < kNodes) {
            unsigned half = kLookupSize >> (depth + 1);
            refreshLookup(c, depth + 1, first, path);
            refreshLookup(c + 1, depth + 1, first + half, path);
            return;
        }
    } else {
        prefix_[n] = 0;
    }
    // The whole path array goes into each entry at once (what lies below depth is never read).
    auto entry = static_cast<std::uint16_t>(depth << 12 | n);
    std::array<std::uint16_t, kLookupBits> whole;
    std::memcpy(whole.data(), path, sizeof whole);
    std::fill_n(lookup_.begin() + first, kLookupSize >> depth, entry);
    std::fill_n(lookupPath_.begin() + first, kLookupSize >> depth, whole);
}

void AdaptiveHuffman::setAllLookup() {
    prefix_.fill(0);
    std::array<std::uint16_t, kLookupBits> path{};
    refreshLookup(kRoot, 0, 0, path.data());
}

AdaptiveHuffman::Code AdaptiveHuffman::codeOf(unsigned symbol) const {
    // Walking up gives the bits in reverse; the tree is at most about 22 levels deep, since a
    // tree with the sibling property whose root weighs less than 0x8000 + 314 cannot be deeper.
    Code code{0, 0};
    for (unsigned x = up_[kNodes + symbol]; x != kRoot; x = up_[x]) {
        code.bits |= std::uint64_t{x & 1u} << code.length;
        ++code.length;
    }
    return code;
}

void AdaptiveHuffman::encodeSymbol(unsigned symbol, BitWriter& writer) {
    if (weight_[kRoot] >= kRebuildWeight) {
        // The update rebuilds the tree first; the code is the one of the tree before.
        Code code = codeOf(symbol);
        if (code.length > 32) {
            writer.putBits(code.length - 32, static_cast<std::uint32_t>(code.bits >> 32));
            code.length = 32;
        }
        writer.putBits(code.length, static_cast<std::uint32_t>(code.bits));
        updateModel(symbol);
        return;
    }
    // One walk up from the leaf forms the code and raises the nodes it passes, until a node
    // must swap: from there the code is read off the rest of the old path, and the update goes
    // on from the swapped node's new parent.
    std::uint64_t bits = 0;
    unsigned length = 0;
    unsigned x = up_[kNodes + symbol];
    unsigned resume = 0;
    for (;;) {
        if (x == kRoot) {
            ++weight_[kRoot];
            break;
        }
        bits |= std::uint64_t{x & 1u} << length;
        ++length;
        unsigned next = raiseNode(x);
        if (next >= kMoved) {
            resume = next - kMoved;
            for (x = up_[x]; x != kRoot; x = up_[x]) {
                bits |= std::uint64_t{x & 1u} << length;
                ++length;
            }
            break;
        }
        x = next;
    }
    if (length > 32) {
        writer.putBits(length - 32, static_cast<std::uint32_t>(bits >> 32));
        length = 32;
    }
    writer.putBits(length, static_cast<std::uint32_t>(bits));
    if (resume != 0) raiseFrom(resume);
}

unsigned AdaptiveHuffman::decodeSymbol(BitReader& reader) {
    unsigned node = kRoot;  // the position reached
    unsigned x = child_[kRoot];
    // The positions passed: those of the table's entry, then those walked bit by bit.
    const std::uint16_t* tablePath = nullptr;
    unsigned tableDepth = 0, walked = 0;
    std::array<std::uint16_t, kPeekLimit> deeper;
    if (reader.canPeek()) {
        // The first levels in one read of the lookup table, the rest one bit at a time from a
        // 64-bit window, so that each level waits only for its child link.
        std::uint64_t bits = reader.peek();
        if (lookupKept_) {
            unsigned index = static_cast<unsigned>(bits >> (64 - kLookupBits));
            unsigned entry = lookup_[index];
            tablePath = lookupPath_[index].data();
            node = entry & 0xFFF;
            tableDepth = entry >> 12;
            x = child_[node];
            bits <<= tableDepth;  // the walk goes on only from the table's depth
        }
        while (x < kNodes && tableDepth + walked < kPeekLimit) {
            node = x + static_cast<unsigned>(bits >> 63);
            bits <<= 1;
            x = child_[node];
            deeper[walked++] = static_cast<std::uint16_t>(node);
        }
        reader.skipAsGetBit(tableDepth + walked);
    }
    bool known = x >= kNodes;  // the whole path was seen in the window
    while (x < kNodes) {
        node = x + reader.getBit();
        x = child_[node];
    }
    unsigned symbol = x - kNodes;
    if (weight_[kRoot] >= kRebuildWeight) {
        updateModel(symbol);
        return symbol;
    }
    if (!known) {
        raiseFrom(node);
        return symbol;
    }
    // The update follows the path just walked, without waiting for each parent link, until a
    // swap moves it off the path. The leaf is the position reached, already at hand; it is the
    // last one walked bit by bit, or else the table's last.
    unsigned first = raiseNode(node);
    if (first >= kMoved) {
        raiseFrom(first - kMoved);
        return symbol;
    }
    unsigned fromTable = walked == 0 ? 1u : 0u;
    walked -= 1u - fromTable;
    tableDepth -= fromTable;
    for (unsigned i = walked; i-- > 0;) {
        unsigned next = raiseNode(deeper[i]);
        if (next >= kMoved) {
            raiseFrom(next - kMoved);
            return symbol;
        }
    }
    for (unsigned i = tableDepth; i-- > 0;) {
        unsigned next = raiseNode(tablePath[i]);
        if (next >= kMoved) {
            raiseFrom(next - kMoved);
            return symbol;
        }
    }
    raiseNode(kRoot);
    return symbol;
}

void AdaptiveHuffman::updateModel(unsigned symbol) {
    if (weight_[kRoot] >= kRebuildWeight) rebuildModel();
    raiseFrom(up_[kNodes + symbol]);
}

void AdaptiveHuffman::raiseFrom(unsigned x) {
    do x = raiseNode(x) & (kMoved - 1);
    while (x != 0);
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
        // Nodes p .. j - 1 move one up, the top one first (a memmove).
        std::copy_backward(weight_.begin() + p, weight_.begin() + j, weight_.begin() + j + 1);
        std::copy_backward(child_.begin() + p, child_.begin() + j, child_.begin() + j + 1);
        weight_[p] = f;
        child_[p] = static_cast<std::uint16_t>(i);
    }
    for (unsigned i = 0; i < kNodes; ++i) {
        linkBelow(child_[i], i);
    }
    if (lookupKept_) setAllLookup();
}

void encodePosition(unsigned code, BitWriter& writer) {
    unsigned upper = code >> 6 & 63;
    unsigned length = kPosition.length[upper];
    writer.putBits(length, static_cast<std::uint32_t>(kPosition.leftCode[upper]) >> (8 - length));
    writer.putBits(6, code & 63);
}

unsigned decodePosition(BitReader& reader) {
    if (reader.canPeek()) {
        std::uint64_t bits = reader.peek();
        unsigned b = static_cast<unsigned>(bits >> 56);
        unsigned length = kPosition.lengthOfByte[b];
        reader.skipAsGetBits(8);
        reader.skipAsGetBits(length - 2);
        unsigned lower = static_cast<unsigned>(bits >> (64 - length - 6)) & 63;
        return unsigned{kPosition.upperOfByte[b]} << 6 | lower;
    }
    unsigned b = reader.getByte();
    unsigned upper = kPosition.upperOfByte[b];
    unsigned length = kPosition.lengthOfByte[b];
    unsigned more = length - 2;
    unsigned lower = ((b << more) | reader.getBits(more)) & 63;
    return upper << 6 | lower;
}

}  // namespace tb::engine
