// The compressor: the token loop over the ring and the match finder, coding every literal and
// match through the adaptive Huffman model. encodeStream picks the coder: long entries on a
// machine with three cores or more go to the coder with finder threads, which gives the same
// bytes, and whatever that coder leaves uncoded is coded here on the calling thread.
#include "archiver/engine/codec.h"
#include "archiver/engine/coder_steps.h"
#include "archiver/engine/parallel_coder.h"
#include "archiver/engine/workspace.h"

namespace tb::engine {

namespace {

// The source as a byte stream, block by block; the first block may have been read already.
class SourceReader {
public:
    SourceReader(SourceBlocks& blocks, std::array<std::uint8_t, kStreamBlock>& block,
                 std::size_t primed)
        : blocks_(blocks), block_(block), length_(primed) {}

    // The next byte, or -1 at the end of the source.
    int next() {
        if (position_ == length_) {
            length_ = blocks_.readBlock(block_.data());
            position_ = 0;
            if (length_ == 0) return -1;
        }
        return block_[position_++];
    }

private:
    SourceBlocks& blocks_;
    std::array<std::uint8_t, kStreamBlock>& block_;
    std::size_t position_ = 0;
    std::size_t length_ = 0;
};

// The single-threaded coder over the ring, with the model and the writer already reset. The
// first `primed` bytes of the source (up to one block) were read into the workspace's block
// already; the rest comes from `blocks`.
CodecResult encodeOnRing(CodecContext& ctx, CodecWorkspace& ws, SourceBlocks& blocks,
                         std::size_t primed) {
    TextRing& ring = ws.ring;
    MatchFinder& finder = ws.finder;
    AdaptiveHuffman& model = ws.model;
    BitWriter& writer = ws.writer;
    SourceReader source(blocks, ws.block, primed);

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
        codeToken(model, writer, length, finder.matchCode(), ring.bytes[r]);
        if (length < kMinMatch) length = 1;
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
            if (run > kMaxMatch)
                finder.insertRepeat(r);
            else if (i == length)
                finder.insertAndFind(r);
            else
                finder.insertNode(r);
        }
        if (blocks.interrupted()) return {EngineError::Interrupted, {}};
        if (writer.failed()) break;
    }
    return finishCoding(ctx, writer);
}

}  // namespace

CodecResult encodeStream(CodecContext& ctx) {
    if (ctx.remaining == 0) return {};
    CodecWorkspace* ws = workspaceOf(ctx);
    if (!ws) return {EngineError::NoMemory, {}};
    ws->model.resetModel();
    ws->writer.reset(ctx.out);
    SourceBlocks blocks(ctx);
    std::size_t primed = 0;
    if (unsigned finders = finderThreadsFor(ctx); finders > 0) {
        FinderOutcome threaded = encodeWithFinders(ctx, *ws, blocks, finders);
        if (threaded.coded) return threaded.result;
        primed = threaded.primed;  // a short source, or no threads or tables to be had
    }
    return encodeOnRing(ctx, *ws, blocks, primed);
}

}  // namespace tb::engine
