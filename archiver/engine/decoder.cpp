// The decompressor: tokens from the adaptive Huffman model, bytes copied from the window of
// the last 4096 bytes produced.
#include <cstring>

#include "archiver/engine/archive_format.h"
#include "archiver/engine/codec.h"
#include "archiver/engine/workspace.h"

namespace tb::engine {

namespace {

// The produced bytes in one linear buffer: window[0 .. 4096) holds the 4096 bytes before
// window[4096], so the byte at distance d before position i is window[i - d], never wrapped.
// At the start that history is the initial ring as seen from r = 4036. Produced bytes are
// handed on in blocks of 4096 counted from the entry's first byte (each block passes
// crc16Update once, then goes to out unless test_only), or one by one for the console; then
// the window slides back so that 4096 bytes of history stay in front.
class DecodeWindow {
public:
    DecodeWindow(CodecContext& ctx, std::array<std::uint8_t, kDecodeWindow>& window,
                 const TextRing& initial)
        : ctx_(ctx), bytes_(window.data()) {
        std::memcpy(bytes_, initial.bytes.data() + kFirstPosition, kRingSize - kFirstPosition);
        std::memcpy(bytes_ + (kRingSize - kFirstPosition), initial.bytes.data(), kFirstPosition);
        perByte_ = ctx.out_buffering == OutputBuffering::PerByte;
    }

    std::uint8_t* at() { return bytes_ + position_; }
    void advance(unsigned n) { position_ += n; }
    // settle() has work to do once the produced bytes reach this position: a block is due (or
    // the next byte, for the console), or the window must slide. Before it, settle() would do
    // nothing, so the decoder need not call it.
    std::size_t settleMark() const {
        return perByte_ ? handed_ + 1 : std::min(handed_ + kStreamBlock, kRingSize + kDecodeSpan);
    }
    bool due(std::size_t mark) const { return position_ >= mark; }

    // Hands on what is due and slides the window when its end comes near. False when the
    // output failed or Ctrl-Break was seen (result() then tells which).
    [[gnu::noinline]] bool settle() {
        if (perByte_) {
            handOn(position_ - handed_);
        } else {
            while (position_ - handed_ >= kStreamBlock) handOn(kStreamBlock);
        }
        if (position_ >= kRingSize + kDecodeSpan) slide();
        return result_.ok();
    }

    // Hands on every byte still held; the error that stopped the output, if any.
    CodecResult finish() {
        while (result_.ok() && position_ > handed_)
            handOn(std::min<std::size_t>(position_ - handed_, kStreamBlock));
        return result_;
    }

private:
    void handOn(std::size_t count) {
        if (!perByte_) {
            emit(bytes_ + handed_, count);
        } else {
            for (std::size_t i = 0; i < count && result_.ok(); ++i) emit(bytes_ + handed_ + i, 1);
        }
        handed_ += count;
    }
    void emit(const std::uint8_t* data, std::size_t count) {
        if (!result_.ok() || count == 0) return;
        crc16Update(ctx_, data, count);
        if (!ctx_.test_only && !ctx_.out->write(data, count))
            result_ = {EngineError::WriteFailed, ctx_.output_name};
        else if (ctx_.progress && ctx_.progress->interrupted())
            result_ = {EngineError::Interrupted, {}};
    }
    void slide() {
        std::size_t shift = handed_ - kRingSize;
        if (shift == 0) return;
        std::memmove(bytes_, bytes_ + shift, position_ - shift);
        position_ -= shift;
        handed_ -= shift;
    }

    CodecContext& ctx_;
    std::uint8_t* bytes_;
    std::size_t position_ = kRingSize;  // where the next produced byte goes
    std::size_t handed_ = kRingSize;    // produced bytes before this one were handed on
    bool perByte_ = false;
    CodecResult result_;
};

}  // namespace

CodecResult decodeStream(CodecContext& ctx) {
    if (ctx.remaining == 0) return {};
    CodecWorkspace* ws = workspaceOf(ctx);
    if (!ws) return {EngineError::NoMemory, {}};
    AdaptiveHuffman& model = ws->model;
    BitReader& reader = ws->reader;
    model.resetModel(ModelUse::Decoding);
    reader.reset(ctx.in);
    ws->ring.fillPattern();
    DecodeWindow window(ctx, ws->window, ws->ring);

    // Counted as a signed 32-bit number: a match running past the end (damaged data only) makes
    // it negative and ends the loop. Held in 64 bits so that the count itself cannot overflow.
    std::int64_t remaining = static_cast<std::int32_t>(ctx.remaining);
    bool going = true;
    std::size_t mark = window.settleMark();
    do {
        unsigned c = model.decodeSymbol(reader);
        std::uint8_t* out = window.at();
        if (c < 256) {
            *out = static_cast<std::uint8_t>(c);
            window.advance(1);
            --remaining;
        } else {
            unsigned distance = decodePosition(reader) + 1;
            unsigned n = c - 253;
            const std::uint8_t* from = out - distance;
            if (distance >= 8) {
                // Eight bytes at a time: each group reads only bytes produced before it. Up to
                // seven bytes past the match are written too; the window has room for them and
                // the next bytes produced overwrite them.
                for (unsigned i = 0; i < n; i += 8) std::memcpy(out + i, from + i, 8);
            } else {
                // Close overlap: the bytes repeat with the distance as period. Once one whole
                // multiple of it of 8 bytes or more is there, groups of eight can be copied
                // from that far back.
                unsigned period = distance * ((8 + distance - 1) / distance);
                unsigned i = 0;
                for (; i < n && i < period; ++i) out[i] = from[i];
                for (; i < n; i += 8) std::memcpy(out + i, out + i - period, 8);
            }
            window.advance(n);
            remaining -= n;
        }
        if (window.due(mark)) {
            going = window.settle();
            mark = window.settleMark();
        }
    } while (going && remaining > 0 && !reader.exhausted());
    ctx.remaining = static_cast<std::uint32_t>(remaining);
    return window.finish();
}

}  // namespace tb::engine
