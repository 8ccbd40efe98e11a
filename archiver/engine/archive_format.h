// The archive file of the archiver: entry headers, the CRC-16 of entry data, the header reader,
// the search for an archive's first header, and the block copy.
//
// An archive is an optional stretch of other bytes, a sequence of entries (header + packed-size
// data bytes), and the end mark, one byte 0. A level-0 entry header, little-endian:
//
//   offset size field
//        0    1 H, the number of header bytes after the first two (H = 22 + N)
//        1    1 checksum: sum of the H bytes at offsets 2 .. H+1, modulo 256
//        2    5 method: "-lh5-" (coded) or "-lh0-" (stored)
//        7    4 packed size       11  4 file size
//       15    2 DOS time          17  2 DOS date
//       19    1 attributes        20  1 level (0); bytes 19-20 are the attribute word
//       21    1 name length N     22  N stored name (no NUL)
//   22 + N    2 CRC-16 of the uncompressed data (present when H - N = 22)
//
// Example: the name "A.B" gives H = 25, and the header takes 27 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "archiver/engine/codec_context.h"

namespace tb::engine {

inline constexpr std::size_t kHeaderBufferSize = 101;  // holds the largest readable header
inline constexpr std::uint8_t kMaxHeaderSize = 98;     // largest accepted H
inline constexpr std::size_t kMaxStoredName = 76;      // largest N a writable header carries
inline constexpr std::string_view kMethodCoded = "-lh5-";
inline constexpr std::string_view kMethodStored = "-lh0-";

// A header as raw bytes in a 101-byte buffer, with typed access to its fields. Accessors read
// and write the buffer only at the offsets of the layout above; a header made by readHeader or
// forFile is always consistent (N <= H - 20, so name and CRC lie inside the buffer).
class EntryHeader {
public:
    std::array<std::uint8_t, kHeaderBufferSize> bytes{};  // zeroed

    // A header for writing a file: method "-lh5-", N = name length, H = N + 22, packed size 0,
    // CRC 0, checksum not yet set. Nothing when the name is longer than 76 bytes.
    static std::optional<EntryHeader> forFile(std::string_view storedName, std::uint32_t fileSize,
                                              std::uint16_t time, std::uint16_t date,
                                              std::uint16_t attributeWord);

    std::uint8_t headerSize() const { return bytes[0]; }                 // H
    std::size_t totalSize() const { return std::size_t{bytes[0]} + 2; }  // bytes on disk
    std::uint8_t checksum() const { return bytes[1]; }
    std::string_view method() const;          // 5 bytes
    void setMethod(std::string_view method);  // exactly 5 bytes
    std::uint32_t packedSize() const;
    void setPackedSize(std::uint32_t size);
    std::uint32_t fileSize() const;
    std::uint16_t time() const;
    std::uint16_t date() const;
    std::uint32_t dateTime() const { return std::uint32_t{date()} << 16 | time(); }
    std::uint16_t attributeWord() const;                   // bytes 19 and 20
    std::uint8_t nameLength() const { return bytes[21]; }  // N
    std::string_view storedName() const;                   // the N name bytes
    bool hasCrc() const;                                   // H - N = 22
    std::uint16_t crc() const;                             // 0 when !hasCrc()
    void setCrc(std::uint16_t crc);                        // no effect if !hasCrc()
    void seal();                                           // byte 1 = headerChecksum
};

// The 8-bit sum of header bytes 2 to H + 1.
std::uint8_t headerChecksum(const EntryHeader& header);

// The CRC-16/ARC table (reflected polynomial 0xA001), one entry per byte value.
const std::array<std::uint16_t, 256>& crc16Table();
// The CRC of bytes continued from crc (initial value 0, no final inversion). crc16("abc") = 0x9738.
std::uint16_t crc16(std::uint16_t crc, std::span<const std::uint8_t> bytes);
// Takes count bytes into ctx.crc; when count is not 0, then calls progressTick(ctx) once.
void crc16Update(CodecContext& ctx, const std::uint8_t* bytes, std::size_t count);

// The names of an accepted header.
struct HeaderNames {
    std::string fullName;  // the stored name, cut at a NUL inside it
    std::string baseName;  // after its last '\', else after its first ':', else all of it
};

// Reads the next header from source into header. Accepted: H from 1 to 98, a complete read of
// H + 1 more bytes, a matching checksum, and N <= H - 20. Anything else (also the end mark 0 and
// the end of the data) means the archive has no further entry: nothing is returned, and header
// holds whatever was read. Reads exactly 1 + (H + 1) bytes at most.
std::optional<HeaderNames> readHeader(ByteSource& source, EntryHeader& header);

// Writes the H + 2 bytes of header to out. Error 14 with outputName when the write fails.
CodecResult writeHeader(ByteSink& out, const EntryHeader& header, const std::string& outputName);

// The offset of an archive's first header, given the first bytes of the file (the driver reads
// up to 2048): p - 2 for the first p from 2 up to n - 6 with "-" at p, "l" at p + 1 and "-" at
// p + 4. Nothing when there is none (the driver then reports error 11 with the archive name).
std::optional<std::size_t> findFirstHeader(std::span<const std::uint8_t> start);

// Copies count bytes from ctx.in to ctx.out in chunks of 40960 bytes, or 4096 when
// ctx.copy_with_crc is set (then each chunk passes crc16Update). ctx.crc is set to 0 first.
// With ctx.test_only nothing is written. After a copy with count > 0, out.cutHere() cuts the
// output at its position (not with test_only). Errors: a short read gives 13 with input_name, a
// failed write or cut 14 with output_name, Ctrl-Break 17; the copy stops there.
CodecResult copyBlock(CodecContext& ctx, std::uint32_t count);

}  // namespace tb::engine
