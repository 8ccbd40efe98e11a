// The steps both coders share: the source read in blocks, the coding of one token, and the end
// of an entry's coded bytes.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "archiver/engine/adaptive_huffman.h"
#include "archiver/engine/archive_format.h"
#include "archiver/engine/bit_io.h"
#include "archiver/engine/codec_context.h"
#include "archiver/engine/text_ring.h"

namespace tb::engine {

struct CodecWorkspace;

// The source being packed, read in blocks of 4096: each block passes crc16Update (and so the
// progress count) as it arrives and counts down ctx.remaining; after it Ctrl-Break is asked
// once. A short read is the end of the source.
class SourceBlocks {
public:
    explicit SourceBlocks(CodecContext& ctx) : ctx_(ctx) {}

    // Reads the next block into `to` (room for 4096 bytes) and returns its length; 0 once the
    // source has ended.
    std::size_t readBlock(std::uint8_t* to) {
        if (ended_) return 0;
        std::size_t length = ctx_.in->read(to, kStreamBlock);
        if (length < kStreamBlock) ended_ = true;
        ctx_.remaining -=
            std::min<std::uint32_t>(ctx_.remaining, static_cast<std::uint32_t>(length));
        crc16Update(ctx_, to, length);
        if (length > 0 && ctx_.progress && ctx_.progress->interrupted()) interrupted_ = true;
        return length;
    }
    bool ended() const { return ended_; }
    bool interrupted() const { return interrupted_; }

private:
    CodecContext& ctx_;
    bool ended_ = false;
    bool interrupted_ = false;
};

// Codes one token: a literal byte when length is below 3, else a match of that length whose
// position code is `code` (distance - 1).
inline void codeToken(AdaptiveHuffman& model, BitWriter& writer, unsigned length, unsigned code,
                      std::uint8_t literal) {
    if (length < kMinMatch) {
        model.encodeSymbol(literal, writer);
    } else {
        model.encodeSymbol(253 + length, writer);
        encodePosition(code, writer);
    }
}

// The bytes written for the entry go into packed_size; a failed write is error 14.
inline CodecResult finishCoding(CodecContext& ctx, BitWriter& writer) {
    bool written = writer.flushBits();
    ctx.packed_size += writer.bytesWritten();
    if (!written) return {EngineError::WriteFailed, ctx.output_name};
    return {};
}

}  // namespace tb::engine
