// The coder's match finder: insertion with match search, and removal, in the binary trees.
#include "archiver/engine/match_finder.h"

#include <bit>
#include <cstring>

namespace tb::engine {

namespace {

template <typename Word>
Word loadOrdered(const std::uint8_t* p) {
    Word v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::little) {
        if constexpr (sizeof(Word) == 8)
            v = __builtin_bswap64(v);
        else
            v = __builtin_bswap32(v);
    }
    return v;
}

struct Comparison {
    unsigned equal;  // equal bytes at the start of the two keys, 0 to 59
    bool smaller;    // the first key is the smaller one (when equal < 59)
};

// Compares two 59-byte keys whose first `known` bytes are equal, eight bytes at a time. The
// last word overlaps the one before, so nothing past the 59th byte is read; the bytes it reads
// twice are equal, so they cannot hide a difference.
Comparison compareKeys(const std::uint8_t* a, const std::uint8_t* b, unsigned known) {
    constexpr unsigned lastWord = kMirror - 8;  // 51
    std::uint64_t x, y;
    unsigned k = known;
    for (;; k += 8) {
        if (k >= lastWord) {
            k = lastWord;
            std::memcpy(&x, a + k, 8);
            std::memcpy(&y, b + k, 8);
            if (x == y) return {kMirror, false};
            break;
        }
        std::memcpy(&x, a + k, 8);
        std::memcpy(&y, b + k, 8);
        if (x != y) break;
    }
    x = loadOrdered<std::uint64_t>(a + k);
    y = loadOrdered<std::uint64_t>(b + k);
    return {k + static_cast<unsigned>(std::countl_zero(x ^ y)) / 8, x < y};
}

}  // namespace

void MatchFinder::clear() {
    treeHeads_.fill(kNone);
    nodes_.fill(Node{{kNone, kNone}, kNone, 0});
    heads_.fill(0);
    matchLength_ = 0;
    matchCode_ = 0;
}

void MatchFinder::insertNode(unsigned p) {
    insert<false, KeyPlace::Ring>(p, ring_.bytes.data() + p);
}
void MatchFinder::insertAndFind(unsigned p) {
    insert<true, KeyPlace::Ring>(p, ring_.bytes.data() + p);
}
void MatchFinder::insertAndFindAt(std::uint64_t position, const std::uint8_t* at) {
    insert<true, KeyPlace::Text>(static_cast<unsigned>(position & kRingMask), at);
}

// The link that held oldChild (a tree head when parent is the root mark) now holds newChild.
// The spare record at kRootMark stands in for a parent when oldChild is a root, and a slot
// copied to a node that is no root is never read. Removals meet roots and inner nodes in no
// order a predictor could learn, so they select the link as a number (compilers turn a plain
// conditional into a branch here); the replacements inside runs keep the branch, which is
// always taken the same way there.
template <MatchFinder::LinkChoice Choice>
void MatchFinder::relink(unsigned parent, unsigned oldChild, unsigned newChild) {
    Node& up = nodes_[parent];
    std::uint16_t* link = &up.child[up.child[kSmaller] == oldChild ? kSmaller : kLarger];
    unsigned slot = nodes_[oldChild].slot;
    nodes_[newChild].slot = static_cast<std::uint16_t>(slot);
    if constexpr (Choice == LinkChoice::Select) {
        std::uintptr_t mask = std::uintptr_t{0} - std::uintptr_t{parent == kRootMark};
        std::uintptr_t chosen = (reinterpret_cast<std::uintptr_t>(&treeHeads_[slot]) & mask) |
                                (reinterpret_cast<std::uintptr_t>(link) & ~mask);
        link = reinterpret_cast<std::uint16_t*>(chosen);
    } else if (parent == kRootMark) {
        link = &treeHeads_[slot];
    }
    *link = static_cast<std::uint16_t>(newChild);
}

// newNode takes oldNode's place in its tree: its subtrees and its parent link.
void MatchFinder::replace(unsigned oldNode, unsigned newNode) {
    Node& n = nodes_[newNode];
    n.child[kSmaller] = nodes_[oldNode].child[kSmaller];
    n.child[kLarger] = nodes_[oldNode].child[kLarger];
    unsigned parent = nodes_[oldNode].parent;
    nodes_[newNode].parent = static_cast<std::uint16_t>(parent);
    nodes_[n.child[kSmaller]].parent = static_cast<std::uint16_t>(newNode);
    nodes_[n.child[kLarger]].parent = static_cast<std::uint16_t>(newNode);
    relink<LinkChoice::Branch>(parent, oldNode, newNode);
    nodes_[oldNode].parent = kNone;
}

void MatchFinder::insertRepeat(unsigned p) {
    replaceAt(p, ring_.bytes.data() + p, (p - 1) & kRingMask);
    matchLength_ = kMaxMatch;
    matchCode_ = 0;
}

void MatchFinder::replaceAt(std::uint64_t position, const std::uint8_t* at, unsigned older) {
    unsigned p = static_cast<unsigned>(position & kRingMask);
    heads_[p] = loadOrdered<std::uint64_t>(at + 1);
    replace(older, p);
}

template <bool Find, MatchFinder::KeyPlace Place>
void MatchFinder::insert(unsigned p, const std::uint8_t* at) {
    unsigned slot = slotOf(at);
    const std::uint8_t* key = at + 1;
    // The key of a tree node q: in the ring at q + 1. In a linear text a node lies up to 4036
    // positions before p, or (while the initial positions go in, the nearest first) up to 59
    // after it.
    auto keyOf = [&](unsigned q) {
        if constexpr (Place == KeyPlace::Ring) {
            return ring_.bytes.data() + q + 1;
        } else {
            unsigned behind = (p - q) & kRingMask;
            return behind <= kRingSize - kMaxMatch ? key - behind : key + (kRingSize - behind);
        }
    };
    const std::uint64_t head = loadOrdered<std::uint64_t>(key);
    Node& node = nodes_[p];
    heads_[p] = head;
    node.child[kSmaller] = node.child[kLarger] = kNone;
    unsigned q = treeHeads_[slot];
    if (q == kNone) {
        treeHeads_[slot] = static_cast<std::uint16_t>(p);
        nodes_[p].parent = kRootMark;
        nodes_[p].slot = static_cast<std::uint16_t>(slot);
        if (Find) matchLength_ = 0;
        return;
    }
    // Every key below a node lies between the keys of the last nodes left to the smaller and to
    // the larger side, so it shares with p at least the shorter of their common prefixes.
    unsigned boundSmaller = 0, boundLarger = 0;
    // The best match as one number: longer ones score higher, and of equally long ones the
    // nearer (distance 1 to 4096 fits the low 13 bits as 8192 - distance); 0 is none.
    unsigned best = 0;
    for (;;) {
        std::uint64_t otherHead = heads_[q];
        unsigned k;
        unsigned side;
        if (head != otherHead) {
            k = static_cast<unsigned>(std::countl_zero(head ^ otherHead)) / 8;
            side = head > otherHead;  // kLarger when p's key is the larger one
        } else {
            unsigned known = boundSmaller < boundLarger ? boundSmaller : boundLarger;
            Comparison c = compareKeys(key, keyOf(q), known > 8 ? known : 8);
            k = c.equal;
            side = c.smaller ? kSmaller : kLarger;
            if (k == kMirror) {
                if (Find) {
                    matchLength_ = kMaxMatch;
                    matchCode_ = ((p - q) & kRingMask) - 1;
                }
                replace(q, p);
                return;
            }
        }
        if (Find) {
            unsigned score = (k + 1) << 13 | (8192 - ((p - q) & kRingMask));
            score = k >= 2 ? score : 0;
            best = score > best ? score : best;
        }
        // q is now the nearest node on the other side of p.
        boundSmaller = side == kLarger ? k : boundSmaller;
        boundLarger = side == kLarger ? boundLarger : k;
        // The child is picked by a shift of both children at once, so that the step has no
        // branch on the unpredictable side.
        std::uint32_t children;
        std::memcpy(&children, nodes_[q].child, sizeof children);
        unsigned shift = 16 * (std::endian::native == std::endian::little ? side : 1 - side);
        unsigned next = children >> shift & 0xFFFFu;
        if (next == kNone) {
            nodes_[q].child[side] = static_cast<std::uint16_t>(p);
            nodes_[p].parent = static_cast<std::uint16_t>(q);
            break;
        }
        q = next;
    }
    if (Find) {
        matchLength_ = best >> 13;
        matchCode_ = (8192 - (best & 8191)) - 1;
    }
}

void MatchFinder::deleteNode(unsigned p) {
    unsigned parent = nodes_[p].parent;
    if (parent == kNone) return;
    unsigned smaller = nodes_[p].child[kSmaller], larger = nodes_[p].child[kLarger];
    unsigned q;
    if (smaller == kNone || larger == kNone) {
        q = smaller == kNone ? larger : smaller;
    } else {
        q = smaller;
        if (nodes_[q].child[kLarger] != kNone) {
            // The largest position of p's smaller subtree leaves its place to its smaller child.
            do q = nodes_[q].child[kLarger];
            while (nodes_[q].child[kLarger] != kNone);
            unsigned qParent = nodes_[q].parent;
            unsigned qSmaller = nodes_[q].child[kSmaller];
            nodes_[qParent].child[kLarger] = static_cast<std::uint16_t>(qSmaller);
            nodes_[qSmaller].parent = static_cast<std::uint16_t>(qParent);
            nodes_[q].child[kSmaller] = static_cast<std::uint16_t>(smaller);
            nodes_[smaller].parent = static_cast<std::uint16_t>(q);
        }
        nodes_[q].child[kLarger] = static_cast<std::uint16_t>(larger);
        nodes_[larger].parent = static_cast<std::uint16_t>(q);
    }
    nodes_[q].parent = static_cast<std::uint16_t>(parent);
    relink<LinkChoice::Select>(parent, p, q);
    nodes_[p].parent = kNone;
}

}  // namespace tb::engine
