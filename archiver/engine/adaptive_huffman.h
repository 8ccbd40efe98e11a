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

// Which side a model serves: the decoder keeps a table that lets its walk down take two
// levels per step.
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
    // Longest path kept for a symbol's update; deeper ones (which no tree of these weights has)
    // take the walk through parent links.
    static constexpr unsigned kPathLimit = 64;
    // Levels taken from one peek of the bit reader (it guarantees 57 bits).
    static constexpr unsigned kPeekLimit = 40;

    // Raises one node by one and restores the invariants there; returns the node to go on with
    // (its parent), with kMoved added when it had to swap, which leaves the known path.
    static constexpr unsigned kMoved = 0x10000;
    unsigned raiseNode(unsigned x);
    unsigned swapUp(unsigned x, std::uint16_t w);
    void linkBelow(unsigned c, unsigned n);

    // For the decoder, for every node n: child[n] and, when that is an internal node k, the
    // child values of k and k + 1, so that one read answers two levels of the walk down. Each
    // child value c is kept as c * kEntryBytes, the offset of entry c (leaf values lie beyond
    // the table; they are never looked up). Swapping x and y changes the entries of x, y and
    // their parents; a rebuild all of them.
    struct Grandchildren {
        std::uint16_t child;
        std::uint16_t below[2];
        std::uint16_t unused;
    };
    static constexpr unsigned kEntryBytes = sizeof(Grandchildren);
    static_assert(kEntryBytes == 8 && (kNodes + kSymbols + 1) * kEntryBytes <= 0xFFFF);
    void setGrandchildren(unsigned n);
    void setAllGrandchildren();
    bool grand_ = false;
    std::array<Grandchildren, kNodes> grandchildren_{};
    // The update from node x up to the root through parent links.
    void raiseFrom(unsigned x);

    // Slot 627 and the fifteen behind it hold the stop mark, so that the swap scan may read
    // sixteen weights at once.
    static constexpr unsigned kScanWidth = 16;
    std::array<std::uint16_t, kNodes + kScanWidth> weight_{};
    // child_ has a zero entry behind every leaf value, so that setGrandchildren may read below
    // a leaf.
    std::array<std::uint16_t, kNodes + kSymbols + 1> child_{};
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
