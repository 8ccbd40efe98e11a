// The decompressor: tokens from the adaptive Huffman model, bytes copied through the ring.
#include "archiver/engine/archive_format.h"
#include "archiver/engine/codec.h"
#include "archiver/engine/workspace.h"

namespace tb::engine {

namespace {

// The produced bytes, handed to crc16Update and to out in blocks of 4096 (or one by one for
// the console). Stops taking bytes after a failed write or Ctrl-Break.
class OutputBlocks {
public:
    OutputBlocks(CodecContext& ctx, std::array<std::uint8_t, kStreamBlock>& block)
        : ctx_(ctx), block_(block) {}

    void put(std::uint8_t byte) {
        block_[used_++] = byte;
        if (used_ == (ctx_.out_buffering == OutputBuffering::PerByte ? 1 : block_.size())) drain();
    }

    // Hands the bytes still held over; the error that stopped the output, if any.
    CodecResult finish() {
        drain();
        return result_;
    }
    bool stopped() const { return !result_.ok(); }

private:
    void drain() {
        if (used_ == 0) return;
        if (result_.ok()) {
            crc16Update(ctx_, block_.data(), used_);
            if (!ctx_.test_only && !ctx_.out->write(block_.data(), used_))
                result_ = {EngineError::WriteFailed, ctx_.output_name};
            else if (ctx_.progress && ctx_.progress->interrupted())
                result_ = {EngineError::Interrupted, {}};
        }
        used_ = 0;
    }

    CodecContext& ctx_;
    std::array<std::uint8_t, kStreamBlock>& block_;
    std::size_t used_ = 0;
    CodecResult result_;
};

}  // namespace

CodecResult decodeStream(CodecContext& ctx) {
    if (ctx.remaining == 0) return {};
    CodecWorkspace* ws = workspaceOf(ctx);
    if (!ws) return {EngineError::NoMemory, {}};
    std::uint8_t* ring = ws->ring.bytes.data();
    AdaptiveHuffman& model = ws->model;
    BitReader& reader = ws->reader;
    OutputBlocks output(ctx, ws->block);

    model.resetModel();
    reader.reset(ctx.in);
    ws->ring.fillPattern();
    unsigned r = kFirstPosition;
    // Counted as a signed 32-bit number: a match running past the end (damaged data only) makes
    // it negative and ends the loop. Held in 64 bits so that the count itself cannot overflow.
    std::int64_t remaining = static_cast<std::int32_t>(ctx.remaining);
    do {
        unsigned c = model.decodeSymbol(reader);
        if (c < 256) {
            output.put(static_cast<std::uint8_t>(c));
            ring[r] = static_cast<std::uint8_t>(c);
            r = (r + 1) & kRingMask;
            --remaining;
        } else {
            unsigned i = (r - decodePosition(reader) - 1) & kRingMask;
            unsigned n = c - 253;
            remaining -= n;
            for (; n > 0; --n) {
                std::uint8_t b = ring[i];
                ring[r] = b;
                output.put(b);
                i = (i + 1) & kRingMask;
                r = (r + 1) & kRingMask;
            }
        }
        if (output.stopped()) break;
    } while (remaining > 0);
    ctx.remaining = static_cast<std::uint32_t>(remaining);
    return output.finish();
}

}  // namespace tb::engine
