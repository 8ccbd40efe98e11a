// The token model of "-lh5-" entries: an adaptive Huffman code over 314 symbols that both sides
// update alike after every symbol, and the fixed prefix code of a match position's upper six
// bits.
//
// Symbols 0..255 are literal bytes, 256..313 matches of length symbol - 253 (3 to 60). The tree
// has 627 nodes, root 626; the children of an internal node are the adjacent nodes k and k + 1.
// Invariants: an internal node weighs the sum of its children; weights never decrease with the
// node number; weight[627] = 0xFFFF stops the swap search. A fresh tree gives symbols 0..115
// codes of 9 bits and 116..313 codes of 8 bits (65, the byte "A": 111001101).
#pragma once

#include <array>
#include <cstdint>

#include "archiver/engine/bit_io.h"

namespace tb::engine {

inline constexpr unsigned kSymbols = 314;                // 256 literals + 58 lengths
inline constexpr unsigned kNodes = 2 * kSymbols - 1;     // 627
inline constexpr unsigned kRoot = kNodes - 1;            // 626
inline constexpr std::uint16_t kRebuildWeight = 0x8000;  // root weight that halves the tree

// Which side a model serves: the decoder keeps a table that takes its walk down the first
// levels in one read.
enum class ModelUse { Coding, Decoding };

class AdaptiveHuffman {
public:
    // The initial tree: every leaf weighs 1; node 314 + j joins nodes 2j and 2j + 1.
    void resetModel(ModelUse use = ModelUse::Coding);

    // Writes the symbol's code (root first, any length), then updateModel(symbol).
    void encodeSymbol(unsigned symbol, BitWriter& writer);
    // Follows one code from the root to a leaf, updateModel on it, and returns its symbol.
    unsigned decodeSymbol(BitReader& reader);

    // Raises the symbol's weight by one and restores the invariants by swapping nodes; rebuilds
    // first when the root weighs 0x8000 or more.
    void updateModel(unsigned symbol);
    // Halves every leaf weight (rounding up) and builds a new tree from them.
    void rebuildModel();

    // The code of a symbol as (length, bits) for tests and tools; the path is not limited to 32
    // bits in encodeSymbol, this view is (a fresh tree has codes of 8 and 9 bits).
    struct Code {
        unsigned length;
        std::uint64_t bits;
    };
    Code codeOf(unsigned symbol) const;
    unsigned depthOf(unsigned symbol) const { return codeOf(symbol).length; }
    std::uint16_t rootWeight() const { return weight_[kRoot]; }

private:
    // Levels taken from one peek of the bit reader (it guarantees 57 bits).
    static constexpr unsigned kPeekLimit = 40;

    // Raises one node by one and restores the invariants there; returns the node to go on with
    // (its parent), with kMoved added when it had to swap, which leaves the known path.
    static constexpr unsigned kMoved = 0x10000;
    unsigned raiseNode(unsigned x);
    unsigned swapUp(unsigned x, std::uint16_t w);
    void linkBelow(unsigned c, unsigned n);

    // For the decoder: the next kLookupBits bits of input index a table of the tree positions
    // they lead to from the root, a leaf above that depth or the node at that depth, where the
    // walk goes on bit by bit. An entry holds the node and its depth (depth << 12 | node); the
    // symbol is read from the node, so a swap of two leaves changes no entry. A swap that moves
    // a subtree changes the entries of the prefixes under the two swapped positions when they
    // lie above the table's depth, and a rebuild all of them.
    static constexpr unsigned kLookupBits = 8;
    static constexpr unsigned kLookupSize = 1u << kLookupBits;
    std::array<std::uint16_t, kLookupSize> lookup_{};
    // The positions the prefix of each entry passes, at depths 1 to the entry's depth (the last
    // one is the entry's node), so that the update after a symbol need not wait for parent
    // links; they change with the entries.
    std::array<std::array<std::uint16_t, kLookupBits>, kLookupSize> lookupPath_{};
    // For the decoder, for each position above the table's depth: kShallow | depth << 10 | the
    // first table index under it; 0 for the others (at the table's depth or below).
    static constexpr std::uint16_t kShallow = 0x8000;
    std::array<std::uint16_t, kNodes> prefix_{};
    bool lookupKept_ = false;
    void refreshLookup(unsigned n, unsigned depth, unsigned first, std::uint16_t* path);
    void forgetShallow(unsigned n);
    // Kept out of line: inlined, its registers and frame would be set up and taken down in
    // every swap, although nearly all swaps never call it.
    [[gnu::noinline]] void afterSubtreeSwap(unsigned x, unsigned y);
    void setAllLookup();
    // The update from node x up to the root through parent links.
    void raiseFrom(unsigned x);

    // Slot 627 and the fifteen behind it hold the stop mark, so that the swap scan may read
    // sixteen weights at once.
    static constexpr unsigned kScanWidth = 16;
    std::array<std::uint16_t, kNodes + kScanWidth> weight_{};
    std::array<std::uint16_t, kNodes> child_{};
    // The node above each child value: up_[n] is the parent of node n (0 for the root), and
    // up_[627 + s] the node that holds the leaf of symbol s. One table for both lets a swap
    // re-link a moved subtree without asking which kind it is.
    std::array<std::uint16_t, kNodes + kSymbols> up_{};
};

// The 12-bit position code D of a match (distance - 1, 0 to 4095): D div 64 with the fixed
// prefix code (3 to 8 bits), then D mod 64 as six plain bits. encodePosition(0) writes
// 000 000000; encodePosition(4035) writes 11111111 000011.
void encodePosition(unsigned code, BitWriter& writer);
unsigned decodePosition(BitReader& reader);

}  // namespace tb::engine
