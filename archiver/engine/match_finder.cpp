// The coder's match finder: insertion with match search, and removal, in the binary trees.
#include "archiver/engine/match_finder.h"

namespace tb::engine {

void MatchFinder::clear() {
    treeHeads_.fill(kNone);
    treeParent_.fill(kNone);
    smallerChild_.fill(kNone);
    largerChild_.fill(kNone);
    headSlot_.fill(0);
    matchLength_ = 0;
    matchCode_ = 0;
}

void MatchFinder::insertNode(unsigned p) { insert<false>(p); }
void MatchFinder::insertAndFind(unsigned p) { insert<true>(p); }

// newNode takes oldNode's place in its tree: its subtrees and its parent link.
void MatchFinder::replace(unsigned oldNode, unsigned newNode) {
    unsigned parent = treeParent_[oldNode];
    smallerChild_[newNode] = smallerChild_[oldNode];
    largerChild_[newNode] = largerChild_[oldNode];
    treeParent_[smallerChild_[newNode]] = static_cast<std::uint16_t>(newNode);
    treeParent_[largerChild_[newNode]] = static_cast<std::uint16_t>(newNode);
    treeParent_[newNode] = static_cast<std::uint16_t>(parent);
    if (parent == kRootMark) {
        headSlot_[newNode] = headSlot_[oldNode];
        treeHeads_[headSlot_[oldNode]] = static_cast<std::uint16_t>(newNode);
    } else if (smallerChild_[parent] == oldNode) {
        smallerChild_[parent] = static_cast<std::uint16_t>(newNode);
    } else {
        largerChild_[parent] = static_cast<std::uint16_t>(newNode);
    }
    treeParent_[oldNode] = kNone;
}

template <bool Find>
void MatchFinder::insert(unsigned p) {
    const std::uint8_t* ring = ring_.bytes.data();
    unsigned slot = ring[p] + 256u * ((ring[p + 1] ^ ring[p + 2]) & 0x7Fu);
    smallerChild_[p] = largerChild_[p] = kNone;
    unsigned bestLength = 0, bestDistance = 0;
    unsigned q = treeHeads_[slot];
    if (q == kNone) {
        treeHeads_[slot] = static_cast<std::uint16_t>(p);
        treeParent_[p] = kRootMark;
        headSlot_[p] = static_cast<std::uint16_t>(slot);
        if (Find) matchLength_ = 0;
        return;
    }
    const std::uint8_t* key = ring + p + 1;
    for (;;) {
        const std::uint8_t* other = ring + q + 1;
        unsigned k = 0;
        while (k < kMirror && key[k] == other[k]) ++k;
        if (k == kMirror) {
            if (Find) {
                matchLength_ = kMaxMatch;
                matchCode_ = ((p - q) & kRingMask) - 1;
            }
            replace(q, p);
            return;
        }
        if (Find && k >= 2) {
            unsigned distance = (p - q) & kRingMask;
            if (k + 1 > bestLength || (k + 1 == bestLength && distance < bestDistance)) {
                bestLength = k + 1;
                bestDistance = distance;
            }
        }
        std::uint16_t* link = key[k] < other[k] ? &smallerChild_[q] : &largerChild_[q];
        if (*link == kNone) {
            *link = static_cast<std::uint16_t>(p);
            treeParent_[p] = static_cast<std::uint16_t>(q);
            break;
        }
        q = *link;
    }
    if (Find) {
        matchLength_ = bestLength;
        matchCode_ = bestDistance - 1;
    }
}

void MatchFinder::deleteNode(unsigned p) {
    if (treeParent_[p] == kNone) return;
    unsigned q;
    if (smallerChild_[p] == kNone) {
        q = largerChild_[p];
    } else if (largerChild_[p] == kNone) {
        q = smallerChild_[p];
    } else {
        q = smallerChild_[p];
        if (largerChild_[q] != kNone) {
            do q = largerChild_[q]; while (largerChild_[q] != kNone);
            unsigned qParent = treeParent_[q];
            largerChild_[qParent] = smallerChild_[q];
            treeParent_[smallerChild_[q]] = static_cast<std::uint16_t>(qParent);
            smallerChild_[q] = smallerChild_[p];
            treeParent_[smallerChild_[p]] = static_cast<std::uint16_t>(q);
        }
        largerChild_[q] = largerChild_[p];
        treeParent_[largerChild_[p]] = static_cast<std::uint16_t>(q);
    }
    unsigned parent = treeParent_[p];
    treeParent_[q] = static_cast<std::uint16_t>(parent);
    if (parent == kRootMark) {
        if (q != kNone) headSlot_[q] = headSlot_[p];
        treeHeads_[headSlot_[p]] = static_cast<std::uint16_t>(q);
    } else if (smallerChild_[parent] == p) {
        smallerChild_[parent] = static_cast<std::uint16_t>(q);
    } else {
        largerChild_[parent] = static_cast<std::uint16_t>(q);
    }
    treeParent_[p] = kNone;
}

}  // namespace tb::engine
