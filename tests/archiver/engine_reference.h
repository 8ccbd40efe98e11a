// A plain coder and decoder for tests and benchmarks: the same coding as encodeStream and
// decodeStream, written as directly as the rules read (byte-by-byte key compares, parent walks,
// one bit at a time, one byte copied at a time), with no speed work at all. The engine must give
// exactly their bytes; a difference is a fault of the fast one.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace tb::engine::testing {

// The adaptive Huffman model both sides update alike after every symbol.
class ReferenceModel {
public:
    void resetModel() {
        // Positions 0 to 313 start as the leaves. A child_ value of 627 or more marks a leaf and
        // carries its symbol: 632 stands for symbol 5.
        for (unsigned s = 0; s < 314; ++s) {
            weight_[s] = 1;
            child_[s] = std::uint16_t(627 + s);
            leaf_[s] = std::uint16_t(s);
        }
        // Neighbours pair up from the bottom: 0 and 1 go under 314, 2 and 3 under 315, up to the
        // root at 626. A pair begins at an even position, so one child_ entry names both children.
        for (unsigned j = 314; j < 627; ++j) {
            unsigned i = 2 * (j - 314);
            weight_[j] = std::uint16_t(weight_[i] + weight_[i + 1]);
            child_[j] = std::uint16_t(i);
            up_[i] = up_[i + 1] = std::uint16_t(j);
        }
        // A sentinel above the root: a weight reaches 0x8000 at most, so the scan for a swap
        // partner in update() stops here at the latest.
        weight_[627] = 0xFFFF;
        // The root's parent of 0 ends the climb in update(); position 0 is no node's parent.
        up_[626] = 0;
    }

    // The code of a symbol, root first, one bit per entry.
    std::vector<unsigned> codeOf(unsigned symbol) const {
        std::vector<unsigned> bits;
        // The low bit of a position tells which child of its pair it is, so the climb collects the
        // code from leaf to root and the return reverses it.
        for (unsigned x = leaf_[symbol]; x != 626; x = up_[x]) bits.push_back(x % 2);
        return {bits.rbegin(), bits.rend()};
    }

    // The symbol whose code getBit delivers, root first.
    template <typename GetBit>
    unsigned symbolOf(GetBit getBit) const {
        unsigned x = child_[626];
        while (x < 627) x = child_[x + getBit()];
        return x - 627;
    }

    void update(unsigned symbol) {
        // The root's weight is the sum of all leaves. It starts at 314, so after 32454 updates it
        // is 0x8000 and the next update rebuilds first.
        if (weight_[626] >= 0x8000) rebuild();
        unsigned x = leaf_[symbol];
        do {
            unsigned w = ++weight_[x];
            // Weights must not decrease with position. If the raised weight breaks that, the node
            // trades places with the last one lighter than it: with weights 1, 1, 1, 2 and the
            // first raised to 2, it moves to the third place.
            if (w > weight_[x + 1]) {
                unsigned y = x + 1;
                while (w > weight_[y + 1]) ++y;
                weight_[x] = weight_[y];
                weight_[y] = std::uint16_t(w);
                std::swap(child_[x], child_[y]);
                // Only the subtrees move; the two positions keep their own parents. So the links
                // pointing back from the children or the leaf table are mended, and up_[x] and
                // up_[y] stay.
                for (unsigned n : {x, y}) {
                    if (child_[n] >= 627)
                        leaf_[child_[n] - 627] = std::uint16_t(n);
                    else
                        up_[child_[n]] = up_[child_[n] + 1] = std::uint16_t(n);
                }
                // The climb goes on from the new position, since it is that position's parent
                // whose sum has grown.
                x = y;
            }
            x = up_[x];
        } while (x != 0);
    }

private:
    // Halves the leaf weights and builds the tree anew over them. The leaves keep their relative
    // order, which both sides need to arrive at the same tree.
    void rebuild() {
        unsigned j = 0;
        for (unsigned i = 0; i < 627; ++i) {
            if (child_[i] >= 627) {
                // Rounding up keeps every weight at 1 or more: 5 becomes 3, and 1 stays 1. Writing
                // in place works because j does not overtake i.
                weight_[j] = std::uint16_t((weight_[i] + 1) / 2);
                child_[j] = child_[i];
                ++j;
            }
        }
        for (j = 314; j < 627; ++j) {
            unsigned i = 2 * (j - 314);
            unsigned f = weight_[i] + weight_[i + 1];
            // Finds the place for the new parent from the top down, behind nodes of equal weight.
            // The sum is no less than either child, so the search stops above the pair and later
            // shifts leave joined pairs where they are.
            unsigned k = j - 1;
            while (f < weight_[k]) --k;
            unsigned p = k + 1;
            for (unsigned m = j; m > p; --m) {
                weight_[m] = weight_[m - 1];
                child_[m] = child_[m - 1];
            }
            weight_[p] = std::uint16_t(f);
            child_[p] = std::uint16_t(i);
        }
        for (unsigned i = 0; i < 627; ++i) {
            if (child_[i] >= 627)
                leaf_[child_[i] - 627] = std::uint16_t(i);
            else
                up_[child_[i]] = up_[child_[i] + 1] = std::uint16_t(i);
        }
    }

    std::array<std::uint16_t, 628> weight_{};
    std::array<std::uint16_t, 627> child_{}, up_{};
    std::array<std::uint16_t, 314> leaf_{};
};

// The upper six bits of a match position: {count, code length} per row of the prefix code.
inline constexpr unsigned kReferencePositionRows[][2] = {{1, 3},  {3, 4},  {8, 5},
                                                         {12, 6}, {24, 7}, {16, 8}};

// Ring positions 0 to 4095 as every entry starts them.
inline void fillReferencePattern(std::uint8_t* ring) {
    unsigned p = 0;
    // The runs of 13 fill 3328 bytes; the rising and falling sequences bring p to 3840, and 128
    // zeros and 128 spaces complete the ring.
    for (unsigned v = 0; v < 256; ++v)
        for (int i = 0; i < 13; ++i) ring[p++] = std::uint8_t(v);
    for (unsigned v = 0; v < 256; ++v) ring[p++] = std::uint8_t(v);
    for (int v = 255; v >= 0; --v) ring[p++] = std::uint8_t(v);
    while (p < 3968) ring[p++] = 0;
    while (p < 4096) ring[p++] = ' ';
}

// Finds matches with binary search trees of ring positions, one tree per hash slot, ordered by the
// bytes that follow each position. insert() searches while it adds a position, and code() turns
// what it found into symbols and positions.
class ReferenceCoder {
public:
    // Codes one entry; the mirror bytes carry over to the next call, as in one run.
    std::vector<std::uint8_t> code(const std::vector<std::uint8_t>& source) {
        out_.clear();
        if (source.empty()) return out_;
        pending_ = 0;
        pendingCount_ = 0;
        model_.resetModel();
        heads_.fill(kNone);
        smaller_.fill(kNone);
        larger_.fill(kNone);
        parent_.fill(kNone);
        // Fills only the first 4096 bytes. A comparison that runs past them after the input has
        // ended can therefore meet mirror bytes of the entry before.
        fillReferencePattern(ring_.data());
        std::size_t next = 0;
        auto read = [&]() { return next < source.size() ? int{source[next++]} : -1; };
        // s stays 60 places ahead of r around the ring: it is both the next place to fill and the
        // oldest position to drop.
        unsigned r = 4036, s = 0, lookahead = 0;
        for (int c; lookahead < 60 && (c = read()) >= 0; ++lookahead)
            ring_[r + lookahead] = std::uint8_t(c);
        // Enters the 60 positions before the start, so the first bytes can already match the
        // initial pattern.
        for (unsigned p = 4035; p >= 3976; --p) insert(p, false);
        insert(r, true);
        while (lookahead > 0) {
            // A comparison may run on past the end of the input, so the match is cut to the bytes
            // really left.
            unsigned length = std::min(matchLength_, lookahead);
            if (length <= 2) {
                length = 1;
                encodeSymbol(ring_[r]);
            } else {
                // Lengths 3 to 60 become symbols 256 to 313, just above the literals.
                encodeSymbol(253 + length);
                encodePosition(matchCode_);
            }
            for (unsigned i = 1; i <= length; ++i) {
                // The position must leave its tree before its byte changes, as the tree's order
                // rests on the old bytes. No other entered string reaches s: the newest, at r,
                // ends at r + 59.
                remove(s);
                int c = read();
                if (c >= 0) {
                    ring_[s] = std::uint8_t(c);
                    if (s < 59) ring_[4096 + s] = std::uint8_t(c);
                } else {
                    --lookahead;
                }
                s = (s + 1) % 4096;
                r = (r + 1) % 4096;
                // Every position passed is entered, but only the last one is where the next symbol
                // begins, so only its match is kept.
                insert(r, i == length);
            }
        }
        // The last bits are moved to the top of their byte and padded with zeros: 101 becomes
        // 0xA0.
        if (pendingCount_ > 0) out_.push_back(std::uint8_t(pending_ << (8 - pendingCount_)));
        return out_;
    }

private:
    // Both lie outside the ring positions 0 to 4095. Index 4096 still exists in the link arrays,
    // so links to an absent child can be written without a test.
    static constexpr unsigned kNone = 4096, kRootMark = 4097;

    void putBit(unsigned bit) {
        pending_ = pending_ << 1 | bit;
        if (++pendingCount_ == 8) {
            out_.push_back(std::uint8_t(pending_));
            pending_ = 0;
            pendingCount_ = 0;
        }
    }

    void insert(unsigned p, bool find) {
        // The first byte is part of the slot, so strings in one tree share it and comparisons
        // start at the second. The other two bytes may differ: "abc" and "acb" fall into the same
        // slot.
        unsigned slot = ring_[p] + 256u * ((ring_[p + 1] ^ ring_[p + 2]) & 0x7Fu);
        smaller_[p] = larger_[p] = kNone;
        unsigned bestLength = 0, bestDistance = 0;
        unsigned q = heads_[slot];
        if (q == kNone) {
            heads_[slot] = std::uint16_t(p);
            parent_[p] = kRootMark;
            slot_[p] = std::uint16_t(slot);
            if (find) matchLength_ = 0;
            return;
        }
        for (;;) {
            unsigned k = 0;
            while (k < 59 && ring_[p + 1 + k] == ring_[q + 1 + k]) ++k;
            unsigned distance = (p - q) % 4096;
            // All 60 bytes agree, so the new position takes over the old one's children and place;
            // the tree keeps only the nearest of equal strings.
            if (k == 59) {
                if (find) {
                    matchLength_ = 60;
                    matchCode_ = distance - 1;
                }
                smaller_[p] = smaller_[q];
                larger_[p] = larger_[q];
                parent_[smaller_[p]] = std::uint16_t(p);
                parent_[larger_[p]] = std::uint16_t(p);
                takePlace(q, p);
                return;
            }
            // k leaves out the shared first byte, so a match has at least 3 bytes. Among equal
            // lengths the smaller distance wins.
            if (k >= 2 &&
                (k + 1 > bestLength || (k + 1 == bestLength && distance < bestDistance))) {
                bestLength = k + 1;
                bestDistance = distance;
            }
            auto& link = ring_[p + 1 + k] < ring_[q + 1 + k] ? smaller_[q] : larger_[q];
            if (link == kNone) {
                link = std::uint16_t(p);
                parent_[p] = std::uint16_t(q);
                break;
            }
            q = link;
        }
        if (find) {
            matchLength_ = bestLength;
            matchCode_ = bestDistance - 1;
        }
    }

    void remove(unsigned p) {
        // Absent already: not entered yet, or replaced by a later equal string.
        if (parent_[p] == kNone) return;
        unsigned q;
        if (smaller_[p] == kNone) {
            q = larger_[p];
        } else if (larger_[p] == kNone) {
            q = smaller_[p];
        } else {
            // With two children, the largest position of the smaller subtree moves up, which keeps
            // the order. If it lies deeper, its own smaller subtree first fills the gap it leaves,
            // before its links are overwritten.
            q = smaller_[p];
            if (larger_[q] != kNone) {
                while (larger_[q] != kNone) q = larger_[q];
                larger_[parent_[q]] = smaller_[q];
                parent_[smaller_[q]] = parent_[q];
                smaller_[q] = smaller_[p];
                parent_[smaller_[p]] = std::uint16_t(q);
            }
            larger_[q] = larger_[p];
            parent_[larger_[p]] = std::uint16_t(q);
        }
        // Without children q is kNone here, so the parent's link or the tree head becomes empty.
        takePlace(p, q);
    }

    // to takes from's parent link (or tree head); from becomes absent.
    void takePlace(unsigned from, unsigned to) {
        parent_[to] = parent_[from];
        if (parent_[from] == kRootMark) {
            slot_[to] = slot_[from];
            heads_[slot_[from]] = std::uint16_t(to);
        } else if (smaller_[parent_[from]] == from) {
            smaller_[parent_[from]] = std::uint16_t(to);
        } else {
            larger_[parent_[from]] = std::uint16_t(to);
        }
        parent_[from] = kNone;
    }

    void encodeSymbol(unsigned symbol) {
        // The code is taken before the update because the decoder can only update once it knows
        // the symbol.
        for (unsigned bit : model_.codeOf(symbol)) putBit(bit);
        model_.update(symbol);
    }

    void encodePosition(unsigned code) {
        // Rows hand out consecutive code values, and each longer row continues from the doubled
        // end of the last. Code 325 has upper 5: the third row starts at first 4 and value 10,
        // giving 11 in five bits, 01011, and then the lower six bits 000101.
        unsigned upper = code / 64, first = 0, value = 0;
        for (const auto& row : kReferencePositionRows) {
            if (upper < first + row[0]) {
                value += upper - first;
                for (unsigned i = row[1]; i-- > 0;) putBit(value >> i & 1);
                break;
            }
            first += row[0];
            value = (value + row[0]) * 2;
        }
        for (unsigned i = 6; i-- > 0;) putBit(code >> i & 1);
    }

    // The 59 extra bytes let a comparison from position 4095 run straight on without wrapping.
    std::array<std::uint8_t, 4096 + 59> ring_{};  // the mirror starts at 0
    std::array<std::uint16_t, 32768> heads_{};
    // slot_ is set for tree roots only, so takePlace() hands it on with the root.
    std::array<std::uint16_t, 4097> smaller_{}, larger_{}, parent_{}, slot_{};
    unsigned matchLength_ = 0, matchCode_ = 0;
    ReferenceModel model_;
    std::vector<std::uint8_t> out_;
    unsigned pending_ = 0, pendingCount_ = 0;
};

class ReferenceDecoder {
public:
    // Expands one entry of `size` bytes from its coded bytes, appending them to out (which it
    // does not clear, so that a caller may reserve it once). Past the end of `coded` the bit
    // reader loads 0xFF for single bits and 0x00 for groups; a last match may give up to 59 bytes
    // more than size.
    void decode(const std::vector<std::uint8_t>& coded, std::uint32_t size,
                std::vector<std::uint8_t>& out) {
        // Only borrowed: the coded bytes must outlive the call.
        coded_ = &coded;
        next_ = 0;
        buffer_ = 0;
        count_ = 0;
        model_.resetModel();
        fillReferencePattern(ring_.data());
        unsigned r = 4036;
        // Signed, because a last match may take it below zero, which ends the loop.
        std::int32_t remaining = std::int32_t(size);
        while (remaining > 0) {
            unsigned c = model_.symbolOf([this] { return getBit(); });
            model_.update(c);
            if (c < 256) {
                out.push_back(std::uint8_t(c));
                ring_[r] = std::uint8_t(c);
                r = (r + 1) % 4096;
                remaining -= 1;
            } else {
                unsigned i = (r - decodePosition() - 1) % 4096;
                unsigned n = c - 253;
                remaining -= std::int32_t(n);
                // Source and target may overlap, so each byte must be written before the next is
                // read: distance 1 repeats one byte n times.
                for (unsigned k = 0; k < n; ++k) {
                    std::uint8_t b = ring_[i];
                    ring_[r] = b;
                    out.push_back(b);
                    i = (i + 1) % 4096;
                    r = (r + 1) % 4096;
                }
            }
        }
    }

private:
    unsigned loadByte(unsigned padding) {
        return next_ < coded_->size() ? (*coded_)[next_++] : padding;
    }
    // A 16-bit buffer: two bytes come in whenever it runs empty, also right after a bit.
    unsigned getBit() {
        if (count_ == 0) {
            buffer_ = loadByte(0xFF) << 8;
            buffer_ |= loadByte(0xFF);
            count_ = 16;
        }
        --count_;
        unsigned bit = buffer_ >> count_ & 1;
        if (count_ == 0) {
            buffer_ = loadByte(0xFF) << 8;
            buffer_ |= loadByte(0xFF);
            count_ = 16;
        }
        return bit;
    }
    // One byte comes in when 8 or fewer bits are left; count from 1 to 8.
    unsigned getBits(unsigned count) {
        if (count_ <= 8) {
            buffer_ = (buffer_ << 8 | loadByte(0x00)) & 0xFFFF;
            count_ += 8;
        }
        // At least one bit stays in the buffer, as 9 or more were there and at most 8 are taken.
        count_ -= count;
        return buffer_ >> count_ & ((1u << count) - 1);
    }
    unsigned decodePosition() {
        // Eight bits cover the longest prefix; what a shorter one leaves over already belongs to
        // the lower six bits.
        unsigned b = getBits(8);
        unsigned upper = 0, first = 0, value = 0, length = 0;
        for (const auto& row : kReferencePositionRows) {
            unsigned shift = 8 - row[1];
            if ((b >> shift) < value + row[0]) {
                upper = first + (b >> shift) - value;
                length = row[1];
                break;
            }
            first += row[0];
            value = (value + row[0]) * 2;
        }
        // Of the eight bits, 8 - length belong to the lower part, so length - 2 are still to come.
        // For 01011000 101 the prefix gives upper 5, three more bits complete 000101, and the
        // result is 325.
        unsigned more = length - 2;
        unsigned lower = ((b << more) | getBits(more)) & 63;
        return upper << 6 | lower;
    }

    const std::vector<std::uint8_t>* coded_ = nullptr;
    std::size_t next_ = 0;
    unsigned buffer_ = 0, count_ = 0;
    ReferenceModel model_;
    std::array<std::uint8_t, 4096> ring_{};
};

}  // namespace tb::engine::testing
