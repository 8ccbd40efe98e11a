// Entry headers, the CRC-16, the header reader, the first-header search and the block copy.
#include "archiver/engine/archive_format.h"

#include <algorithm>
#include <cstring>

#include "archiver/engine/workspace.h"

namespace tb::engine {

namespace {

// Builds, parses and checks entry headers, searches an archive's leading bytes for the first one,
// and copies data in chunks with an optional running CRC-16. For writing, forFile lays out a
// header with packed size and CRC at 0; the setters fill these in, seal then sums the bytes, and
// writeHeader sends them out. For reading, findFirstHeader gives a candidate offset, and
// readHeader validates the header there before it extracts names. copyBlock and crc16Update share
// ctx.crc and the progress count.
constexpr std::size_t kCrcChunk = 4096;

std::uint32_t get32(const std::uint8_t* p) {
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit. Going byte by byte also suits odd offsets such as 7 and 11 on a
    // host of either byte order.
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}
std::uint16_t get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
void put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put16(std::uint8_t* p, std::uint16_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

constexpr std::array<std::uint16_t, 256> makeCrcTable() {
    std::array<std::uint16_t, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned v = i;
        // Index 0x80 shifts right seven times to reach 1, and the eighth step then gives 0xA001,
        // which is its table entry.
        for (int bit = 0; bit < 8; ++bit) v = (v & 1) ? (v >> 1) ^ 0xA001u : v >> 1;
        table[i] = static_cast<std::uint16_t>(v);
    }
    return table;
}
constexpr std::array<std::uint16_t, 256> kCrcTable = makeCrcTable();

// Slicing by sixteen: table k gives the CRC change of a byte followed by k zero bytes, so that
// sixteen bytes are taken in with sixteen independent lookups. Same result as byte by byte.
constexpr unsigned kSliceCount = 16;  // the loop below names all sixteen tables
constexpr std::array<std::array<std::uint16_t, 256>, kSliceCount> makeSliceTables() {
    std::array<std::array<std::uint16_t, 256>, kSliceCount> t{};
    t[0] = kCrcTable;
    // Each table runs the previous one's values through one more zero byte: t[0][0x80] = 0xA001
    // gives t[1][0x80] = 0xA0 ^ kCrcTable[1] = 0xA0 ^ 0xC0C1 = 0xC061.
    for (unsigned k = 1; k < kSliceCount; ++k)
        for (unsigned i = 0; i < 256; ++i)
            t[k][i] = static_cast<std::uint16_t>(t[k - 1][i] >> 8 ^ kCrcTable[t[k - 1][i] & 0xFF]);
    return t;
}
constexpr auto kSlices = makeSliceTables();

bool interrupted(CodecContext& ctx) { return ctx.progress && ctx.progress->interrupted(); }

}  // namespace

std::optional<EntryHeader> EntryHeader::forFile(std::string_view storedName, std::uint32_t fileSize,
                                                std::uint16_t time, std::uint16_t date,
                                                std::uint16_t attributeWord) {
    if (storedName.size() > kMaxStoredName) return std::nullopt;
    EntryHeader h;
    std::size_t n = storedName.size();
    // With n at most 76 this is at most 98, so it fits the byte and stays within what readHeader
    // accepts.
    h.bytes[0] = static_cast<std::uint8_t>(n + 22);
    h.setMethod(kMethodCoded);
    put32(&h.bytes[11], fileSize);
    put16(&h.bytes[15], time);
    put16(&h.bytes[17], date);
    // The high byte lands at offset 20, the level, so it has to be 0 for a level-0 entry.
    put16(&h.bytes[19], attributeWord);
    h.bytes[21] = static_cast<std::uint8_t>(n);
    std::copy(storedName.begin(), storedName.end(), h.bytes.begin() + 22);
    return h;
}

// The view points into bytes: it lives no longer than the header and shows later changes to it.
std::string_view EntryHeader::method() const {
    return {reinterpret_cast<const char*>(&bytes[2]), 5};
}
void EntryHeader::setMethod(std::string_view method) {
    for (std::size_t i = 0; i < 5; ++i)
        bytes[2 + i] = i < method.size() ? static_cast<std::uint8_t>(method[i]) : 0;
}
std::uint32_t EntryHeader::packedSize() const { return get32(&bytes[7]); }
void EntryHeader::setPackedSize(std::uint32_t size) { put32(&bytes[7], size); }
std::uint32_t EntryHeader::fileSize() const { return get32(&bytes[11]); }
std::uint16_t EntryHeader::time() const { return get16(&bytes[15]); }
std::uint16_t EntryHeader::date() const { return get16(&bytes[17]); }
std::uint16_t EntryHeader::attributeWord() const { return get16(&bytes[19]); }

std::string_view EntryHeader::storedName() const {
    // Clamped to the buffer, so that a header assembled by hand cannot reach past it.
    std::size_t n = std::min<std::size_t>(nameLength(), kHeaderBufferSize - 22);
    return {reinterpret_cast<const char*>(&bytes[22]), n};
}
bool EntryHeader::hasCrc() const { return headerSize() == nameLength() + 22; }
// A result of 0 may also be a genuine CRC, so hasCrc is what tells the two cases apart.
std::uint16_t EntryHeader::crc() const { return hasCrc() ? get16(&bytes[22 + nameLength()]) : 0; }
void EntryHeader::setCrc(std::uint16_t crc) {
    if (hasCrc()) put16(&bytes[22 + nameLength()], crc);
}
// The sum covers the packed size and the CRC too, so this has to come after the last setter and
// before writeHeader, which does not compute it.
void EntryHeader::seal() { bytes[1] = headerChecksum(*this); }

std::uint8_t headerChecksum(const EntryHeader& header) {
    unsigned sum = 0;
    std::size_t end = std::min<std::size_t>(header.totalSize(), kHeaderBufferSize);
    for (std::size_t i = 2; i < end; ++i) sum += header.bytes[i];
    return static_cast<std::uint8_t>(sum);
}

const std::array<std::uint16_t, 256>& crc16Table() { return kCrcTable; }

std::uint16_t crc16(std::uint16_t crc, std::span<const std::uint8_t> bytes) {
    const std::uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    unsigned c = crc;
    // Fewer than sixteen bytes are left over for the bytewise loop. Because both loops carry the
    // same state, data split over several calls give the same CRC as one call.
    for (; n >= kSliceCount; n -= kSliceCount, p += kSliceCount) {
        // The CRC's two bytes fold into the first two; the last byte takes table 0.
        c ^= unsigned{p[0]} | unsigned{p[1]} << 8;
        c = kSlices[15][c & 0xFF] ^ kSlices[14][c >> 8] ^ kSlices[13][p[2]] ^ kSlices[12][p[3]] ^
            kSlices[11][p[4]] ^ kSlices[10][p[5]] ^ kSlices[9][p[6]] ^ kSlices[8][p[7]] ^
            kSlices[7][p[8]] ^ kSlices[6][p[9]] ^ kSlices[5][p[10]] ^ kSlices[4][p[11]] ^
            kSlices[3][p[12]] ^ kSlices[2][p[13]] ^ kSlices[1][p[14]] ^ kSlices[0][p[15]];
    }
    for (; n > 0; --n, ++p) c = c >> 8 ^ kCrcTable[(c ^ *p) & 0xFF];
    return static_cast<std::uint16_t>(c);
}

// A call counts as one block whatever its length, so the caller's chunk size decides how fast the
// progress count advances.
void crc16Update(CodecContext& ctx, const std::uint8_t* bytes, std::size_t count) {
    if (count == 0) return;
    ctx.crc = crc16(ctx.crc, {bytes, count});
    progressTick(ctx);
}

// On success source stands just past the header, at the entry's data; on rejection the bytes
// already read stay consumed.
std::optional<HeaderNames> readHeader(ByteSource& source, EntryHeader& header) {
    header.bytes.fill(0);
    if (source.read(&header.bytes[0], 1) != 1) return std::nullopt;
    std::size_t h = header.bytes[0];
    // This bound comes before the second read, which fills offsets 1 to h + 1, at most 99, and so
    // stays inside the buffer.
    if (h == 0 || h > kMaxHeaderSize) return std::nullopt;
    if (source.read(&header.bytes[1], h + 1) != h + 1) return std::nullopt;
    if (headerChecksum(header) != header.bytes[1]) return std::nullopt;
    // A name longer than the header leaves room for would reach into the next entry's bytes.
    if (h < 20 || header.nameLength() > h - 20) return std::nullopt;
    HeaderNames names;
    std::string_view stored = header.storedName();
    // The names are copied out, so they remain valid when header is reused for the next entry.
    names.fullName.assign(stored.substr(0, stored.find('\0')));
    // "C:\DIR\A.B" and "C:A.B" both give "A.B"; a name that ends in a backslash gives an empty
    // baseName.
    std::size_t cut = names.fullName.rfind('\\');
    if (cut == std::string::npos) cut = names.fullName.find(':');
    names.baseName = cut == std::string::npos ? names.fullName : names.fullName.substr(cut + 1);
    return names;
}

CodecResult writeHeader(ByteSink& out, const EntryHeader& header, const std::string& outputName) {
    std::size_t size = std::min<std::size_t>(header.totalSize(), kHeaderBufferSize);
    if (!out.write(header.bytes.data(), size)) return {EngineError::WriteFailed, outputName};
    return {};
}

std::optional<std::size_t> findFirstHeader(std::span<const std::uint8_t> start) {
    // A header begins two bytes before its method, so a method can be found at 2 at the earliest.
    for (std::size_t p = 2; p + 6 <= start.size(); ++p)
        if (start[p] == '-' && start[p + 1] == 'l' && start[p + 4] == '-') return p - 2;
    return std::nullopt;
}

CodecResult copyBlock(CodecContext& ctx, std::uint32_t count) {
    ctx.crc = 0;
    // An empty copy also skips the cut at the end, so the output keeps its length.
    if (count == 0) return {};
    CodecWorkspace* ws = workspaceOf(ctx);
    if (!ws) return {EngineError::NoMemory, {}};
    // The smaller chunk equals the block that blocks_total counts, so each chunk gives one tick.
    // For count = 100000 without the CRC, the chunks are 40960, 40960 and 18080 bytes.
    std::size_t chunkSize = ctx.copy_with_crc ? kCrcChunk : kCopyChunk;
    while (count > 0) {
        std::size_t chunk = std::min<std::size_t>(chunkSize, count);
        // A partial chunk is dropped whole: neither the output nor the CRC takes in its bytes.
        if (ctx.in->read(ws->copy.data(), chunk) != chunk)
            return {EngineError::ShortRead, ctx.input_name};
        if (!ctx.test_only && !ctx.out->write(ws->copy.data(), chunk))
            return {EngineError::WriteFailed, ctx.output_name};
        count -= static_cast<std::uint32_t>(chunk);
        if (ctx.copy_with_crc) crc16Update(ctx, ws->copy.data(), chunk);
        // This is asked after the last chunk as well, so an interrupt there returns before the cut
        // although all bytes were copied.
        if (interrupted(ctx)) return {EngineError::Interrupted, {}};
    }
    if (!ctx.test_only && !ctx.out->cutHere()) return {EngineError::WriteFailed, ctx.output_name};
    return {};
}

}  // namespace tb::engine
