// The engine's fixed tables for one run: made once, reused for every entry.
#pragma once

#include <array>
#include <cstdint>

#include "archiver/engine/adaptive_huffman.h"
#include "archiver/engine/bit_io.h"
#include "archiver/engine/codec_context.h"
#include "archiver/engine/match_finder.h"
#include "archiver/engine/parallel_coder.h"
#include "archiver/engine/text_ring.h"

namespace tb::engine {

inline constexpr std::size_t kCopyChunk = 40960;
// The decoder's window: 4096 bytes of history, then up to this many produced bytes before they
// are handed on, plus room for one more match and the copy's overshoot of up to 7 bytes.
inline constexpr std::size_t kDecodeSpan = 16 * kStreamBlock;
inline constexpr std::size_t kDecodeWindow = kRingSize + kDecodeSpan + kMaxMatch + 8;

struct CodecWorkspace {
    TextRing ring;  // its mirror bytes carry over from one entry to the next
    MatchFinder finder{ring};
    AdaptiveHuffman model;
    BitWriter writer;
    BitReader reader;
    std::array<std::uint8_t, kStreamBlock> block{};    // source or output block
    std::array<std::uint8_t, kCopyChunk> copy{};       // copyBlock's chunk
    std::array<std::uint8_t, kDecodeWindow> window{};  // decodeStream's history and output
    FinderTablesPtr finderTables;                      // made for the first long entry
};

// The context's workspace, made on first use; nullptr when the memory cannot be had.
CodecWorkspace* workspaceOf(CodecContext& ctx);

}  // namespace tb::engine
