// The compressor: the token loop over the ring and the match finder, coding every literal and
// match through the adaptive Huffman model.
#include "archiver/engine/archive_format.h"
#include "archiver/engine/codec.h"
#include "archiver/engine/workspace.h"

namespace tb::engine {

namespace {

// The source as a byte stream read in blocks of 4096; each block passes crc16Update as it
// arrives. A short read is the end of the source.
class SourceReader {
public:
    SourceReader(CodecContext& ctx, std::array<std::uint8_t, kStreamBlock>& block)
        : ctx_(ctx), block_(block) {}

    // The next byte, or -1 at the end of the source.
    int next() {
        if (position_ == length_ && !refill()) return -1;
        return block_[position_++];
    }
    bool interrupted() const { return interrupted_; }

private:
    bool refill() {
        if (ended_) return false;
        length_ = ctx_.in->read(block_.data(), block_.size());
        position_ = 0;
        if (length_ < block_.size()) ended_ = true;
        ctx_.remaining -= std::min<std::uint32_t>(ctx_.remaining, static_cast<std::uint32_t>(length_));
        crc16Update(ctx_, block_.data(), length_);
        if (length_ > 0 && ctx_.progress && ctx_.progress->interrupted()) interrupted_ = true;
        return length_ > 0;
    }

    CodecContext& ctx_;
    std::array<std::uint8_t, kStreamBlock>& block_;
    std::size_t position_ = 0;
    std::size_t length_ = 0;
    bool ended_ = false;
    bool interrupted_ = false;
};

}  // namespace

CodecResult encodeStream(CodecContext& ctx) {
    if (ctx.remaining == 0) return {};
    CodecWorkspace* ws = workspaceOf(ctx);
    if (!ws) return {EngineError::NoMemory, {}};
    TextRing& ring = ws->ring;
    MatchFinder& finder = ws->finder;
    AdaptiveHuffman& model = ws->model;
    BitWriter& writer = ws->writer;
    SourceReader source(ctx, ws->block);

    model.resetModel();
    writer.reset(ctx.out);
    finder.clear();
    ring.fillPattern();

    unsigned r = kFirstPosition, s = 0;
    unsigned lookahead = 0;
    // Source bytes of one value written last, up to the newest ring byte r + 59 (counted from
    // the loop's first write, so it never covers bytes from before this entry).
    unsigned run = 0;
    for (; lookahead < kMaxMatch; ++lookahead) {
        int c = source.next();
        if (c < 0) break;
        ring.bytes[r + lookahead] = static_cast<std::uint8_t>(c);
    }
    for (unsigned i = 1; i <= kMaxMatch; ++i) finder.insertNode(r - i);
    finder.insertAndFind(r);

    while (lookahead > 0) {
        unsigned length = finder.matchLength();
        if (length > lookahead) length = lookahead;
        if (length < kMinMatch) {
            length = 1;
            model.encodeSymbol(ring.bytes[r], writer);
        } else {
            model.encodeSymbol(253 + length, writer);
            encodePosition(finder.matchCode(), writer);
        }
        for (unsigned i = 1; i <= length; ++i) {
            finder.deleteNode(s);
            int c = source.next();
            if (c >= 0) {
                run = c == ring.bytes[(s - 1) & kRingMask] ? run + 1 : 1;
                ring.put(s, static_cast<std::uint8_t>(c));
            } else {
                --lookahead;
                run = 0;
            }
            s = (s + 1) & kRingMask;
            r = (r + 1) & kRingMask;
            // Inside a run of one byte value, r's key equals that of r - 1, inserted just before.
            if (run > kMaxMatch) finder.insertRepeat(r);
            else if (i == length) finder.insertAndFind(r);
            else finder.insertNode(r);
        }
        if (source.interrupted()) return {EngineError::Interrupted, {}};
        if (writer.failed()) break;
    }
    bool written = writer.flushBits();
    ctx.packed_size += writer.bytesWritten();
    if (!written) return {EngineError::WriteFailed, ctx.output_name};
    return {};
}

}  // namespace tb::engine
