// The coder's match finder: a forest of 32768 binary search trees over the ring positions,
// one per hash slot, each ordered by the 59-byte key that follows a position's first byte.
//
// hash(p) = ring[p] + 256 * ((ring[p + 1] ^ ring[p + 2]) & 0x7F), so every position of a tree
// begins with the same byte; the key of p is ring[p + 1 .. p + 59], compared as unsigned bytes.
// No two positions of a tree have equal keys: a newer position with an equal key takes the
// older one's place. The coder inserts a position only when all 60 bytes it covers are in the
// ring and removes it before its byte is overwritten, so keys never change inside a tree.
#pragma once

#include <array>
#include <cstdint>

#include "archiver/engine/text_ring.h"

namespace tb::engine {

inline constexpr unsigned kTreeCount = 32768;

class MatchFinder {
public:
    static constexpr std::uint16_t kNone = kRingSize;          // no position
    static constexpr std::uint16_t kRootMark = kRingSize + 1;  // treeParent of a tree's root

    explicit MatchFinder(const TextRing& ring) : ring_(ring) {}

    // Empties every tree and marks every position absent.
    void clear();

    // Puts p into the tree of its slot.
    void insertNode(unsigned p);
    // The same, and sets matchLength (0, or 3 to 60) and matchCode (distance - 1) to the
    // longest match met on the way down, the nearest of equally long ones; an equal key gives
    // 60 and that position's distance, whatever was found before.
    void insertAndFind(unsigned p);
    // The same as insertAndFind(p) when the 60 bytes at p - 1 are all one value, so that p's key
    // equals that of p - 1, which must be in its tree: p takes its place, and the match is 60
    // bytes at distance 1.
    void insertRepeat(unsigned p);
    // Takes p out of its tree; nothing happens when p is absent.
    void deleteNode(unsigned p);

    // insertAndFind on a linear copy of the text instead of the ring, for a finder that
    // keeps only some of the trees: position counts on without wrapping (its ring position is
    // position mod 4096), `at` points to its byte, and the 59 bytes behind it and the key
    // bytes of every position in its tree (up to 4036 positions back, or up to 59 ahead) lie
    // in the same array.
    void insertAndFindAt(std::uint64_t position, const std::uint8_t* at);
    // Position takes the place of `older`, a position in its tree with the same key; the match
    // is left alone. In a run of one byte value each position would take the place of the one
    // before it, and nothing else looks at that tree meanwhile: taking the place of the run's
    // first at once leaves the same tree.
    void replaceAt(std::uint64_t position, const std::uint8_t* at, unsigned older);

    // The tree a position belongs to, from its first three bytes.
    static unsigned slotOf(const std::uint8_t* at) {
        return at[0] + 256u * ((at[1] ^ at[2]) & 0x7Fu);
    }

    unsigned matchLength() const { return matchLength_; }
    unsigned matchCode() const { return matchCode_; }

    // Whether p is in a tree.
    bool contains(unsigned p) const { return nodes_[p].parent != kNone; }

private:
    // The links of one position, in 8 bytes; the first eight key bytes of each position stand
    // in heads_, so that a step down a tree rarely reads the ring and removals touch only these
    // records. The spare record at index 4096 (kNone) lets links of a missing node be set
    // without a test, the one at kRootMark stands in for the parent of a root.
    struct Node {
        std::uint16_t child[2];  // smallerChild, largerChild
        std::uint16_t parent;    // treeParent: a position, kRootMark or kNone (absent)
        std::uint16_t slot;      // headSlot, valid for roots
    };
    static constexpr int kSmaller = 0, kLarger = 1;

    enum class KeyPlace { Ring, Text };
    template <bool Find, KeyPlace Place>
    void insert(unsigned p, const std::uint8_t* at);
    void replace(unsigned oldNode, unsigned newNode);
    enum class LinkChoice { Branch, Select };
    template <LinkChoice Choice>
    void relink(unsigned parent, unsigned oldChild, unsigned newChild);

    const TextRing& ring_;
    std::array<std::uint16_t, kTreeCount> treeHeads_{};
    std::array<Node, kRingSize + 2> nodes_{};
    std::array<std::uint64_t, kRingSize + 2> heads_{};  // key bytes 1..8 as ordered numbers
    unsigned matchLength_ = 0;
    unsigned matchCode_ = 0;
};

}  // namespace tb::engine
