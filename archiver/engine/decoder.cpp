// The decompressor: tokens from the adaptive Huffman model, bytes copied from the window of
// the last 4096 bytes produced.
#include <atomic>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <semaphore>
#include <thread>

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

    // Hands on what is due and slides the window when its end comes near. False when the
    // output failed or Ctrl-Break was seen (result() then tells which).
    bool settle() {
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

namespace {

// A decoded token as one number: a literal byte (0 to 255), or a match as length << 16 |
// distance (length 3 to 60, distance 1 to 4096).
using Token = std::uint32_t;

Token decodeToken(AdaptiveHuffman& model, BitReader& reader) {
    unsigned c = model.decodeSymbol(reader);
    if (c < 256) return c;
    unsigned distance = decodePosition(reader) + 1;
    return (c - 253) << 16 | distance;
}

// The bytes a token stands for: how many.
unsigned lengthOf(Token token) { return token < 256 ? 1 : token >> 16; }

// Writes the token's bytes at the window's end.
void produce(DecodeWindow& window, Token token) {
    std::uint8_t* out = window.at();
    if (token < 256) {
        *out = static_cast<std::uint8_t>(token);
        window.advance(1);
        return;
    }
    unsigned n = token >> 16, distance = token & 0xFFFF;
    const std::uint8_t* from = out - distance;
    if (distance >= 8) {
        // Eight bytes at a time: each group reads only bytes produced before it. Up to seven
        // bytes past the match are written too; the window has room for them and the next
        // bytes produced overwrite them.
        for (unsigned i = 0; i < n; i += 8) std::memcpy(out + i, from + i, 8);
    } else {
        // Close overlap: the bytes repeat with the distance as period. Once one whole multiple
        // of it of 8 bytes or more is there, groups of eight can be copied from that far back.
        unsigned period = distance * ((8 + distance - 1) / distance);
        unsigned i = 0;
        for (; i < n && i < period; ++i) out[i] = from[i];
        for (; i < n; i += 8) std::memcpy(out + i, out + i - period, 8);
    }
    window.advance(n);
}

// The output count as a signed 32-bit number: a match running past the end (damaged data only)
// makes it negative and ends the decoding. Held in 64 bits so that the count cannot overflow.
std::int64_t outputCount(const CodecContext& ctx) { return static_cast<std::int32_t>(ctx.remaining); }

// Decoding on two threads: the calling thread decodes tokens into batches, a second one
// produces their bytes, takes the CRC and hands them on. Worth it for long entries that go to
// a file or nowhere, on a machine with more than one core.
constexpr std::size_t kBatch = 8192;
constexpr std::ptrdiff_t kBatches = 4;
constexpr std::uint32_t kLongEntry = 65536;

bool decodeOnTwoThreads(const CodecContext& ctx) {
    if (ctx.coder_threads == 1 || ctx.out_buffering == OutputBuffering::PerByte) return false;
    return ctx.coder_threads > 1 ||
           (ctx.remaining >= kLongEntry && std::thread::hardware_concurrency() >= 2);
}

}  // namespace

struct TokenBatches {
    std::array<std::array<Token, kBatch>, kBatches> tokens;
    std::array<std::size_t, kBatches> counts;
};

void TokenBatchesDeleter::operator()(TokenBatches* batches) const { delete batches; }

namespace {

// Returns nothing when the second thread or its batches cannot be had.
std::optional<CodecResult> decodeInBatches(CodecContext& ctx, CodecWorkspace& ws,
                                           DecodeWindow& window) {
    if (!ws.tokenBatches) ws.tokenBatches.reset(new (std::nothrow) TokenBatches);
    if (!ws.tokenBatches) return std::nullopt;
    TokenBatches& batches = *ws.tokenBatches;
    std::counting_semaphore<kBatches> free(kBatches), full(0);
    // The calling thread decodes batch after batch; the writing thread produces their bytes
    // and stops producing when the output fails or Ctrl-Break is seen. A batch of fewer than
    // kBatch tokens is the last.
    std::atomic<bool> stopped{false};
    CodecResult result;
    auto writeAll = [&] {
        for (std::size_t b = 0;; b = (b + 1) % kBatches) {
            full.acquire();
            std::size_t count = batches.counts[b];
            if (!stopped.load(std::memory_order_relaxed)) {
                for (std::size_t i = 0; i < count; ++i) {
                    produce(window, batches.tokens[b][i]);
                    if (!window.settle()) {
                        stopped.store(true, std::memory_order_relaxed);
                        break;
                    }
                }
            }
            free.release();
            if (count < kBatch) break;  // the last batch
        }
        result = window.finish();
    };
    std::jthread writer;
    try {
        writer = std::jthread(writeAll);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    AdaptiveHuffman& model = ws.model;
    BitReader& reader = ws.reader;
    std::int64_t remaining = outputCount(ctx);
    for (std::size_t b = 0;; b = (b + 1) % kBatches) {
        free.acquire();
        std::size_t count = 0;
        while (count < kBatch && remaining > 0 && !stopped.load(std::memory_order_relaxed)) {
            Token token = decodeToken(model, reader);
            batches.tokens[b][count++] = token;
            remaining -= lengthOf(token);
        }
        batches.counts[b] = count;
        bool last = count < kBatch;
        full.release();
        if (last) break;
        if (remaining <= 0 || stopped.load(std::memory_order_relaxed)) {
            // A full batch that ends the entry: an empty one tells the writing thread so.
            b = (b + 1) % kBatches;
            free.acquire();
            batches.counts[b] = 0;
            full.release();
            break;
        }
    }
    writer.join();
    ctx.remaining = static_cast<std::uint32_t>(remaining);
    return result;
}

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

    if (decodeOnTwoThreads(ctx))
        if (auto result = decodeInBatches(ctx, *ws, window)) return *result;

    std::int64_t remaining = outputCount(ctx);
    bool going = true;
    do {
        Token token = decodeToken(model, reader);
        produce(window, token);
        remaining -= lengthOf(token);
        going = window.settle();
    } while (going && remaining > 0);
    ctx.remaining = static_cast<std::uint32_t>(remaining);
    return window.finish();
}

}  // namespace tb::engine
