// The archive format: header fields and the accepted range of the header reader, the first
// header search, the block copy, and how the engine reports failed writes and Ctrl-Break.
#include <gtest/gtest.h>

#include "tests/archiver/engine_support.h"

namespace tb::engine {
namespace {

using testing::Bytes;

// A sealed header for the name, as the bytes an archive holds.
Bytes headerBytes(const std::string& name, std::uint32_t size = 10) {
    auto h = EntryHeader::forFile(name, size, 0x6000, 0x2A21, 0x20);
    EXPECT_TRUE(h);
    h->setPackedSize(7);
    h->setCrc(0xBEEF);
    // Sealing comes last: the checksum covers the packed size and the CRC, so a field set after it
    // would no longer match.
    h->seal();
    return Bytes(h->bytes.begin(), h->bytes.begin() + static_cast<std::ptrdiff_t>(h->totalSize()));
}

// The checksum is the low byte of the sum of everything from byte 2 on; the length byte and the
// checksum itself stay out. The sum runs to the end of b, so b must hold one header and nothing
// behind it.
void reseal(Bytes& b) {
    unsigned sum = 0;
    for (std::size_t i = 2; i < b.size(); ++i) sum += b[i];
    b[1] = static_cast<std::uint8_t>(sum);
}

TEST(ArchiveFormat, HeaderFieldsSurviveWritingAndReading) {
    auto h = EntryHeader::forFile("SUB\\NAME.EXT", 123456, 0x6000, 0x2A21, 0x21);
    ASSERT_TRUE(h);
    h->setPackedSize(654321);
    h->setCrc(0x9738);
    h->seal();
    testing::MemorySink sink;
    ASSERT_TRUE(writeHeader(sink, *h, "T.LIS").ok());
    // The header has 24 bytes besides the name: the length and checksum bytes, 20 fixed ones and
    // the CRC's two. The name adds 12.
    ASSERT_EQ(sink.bytes.size(), 24u + 12u);
    // No packed data follows, although the header claims 654321 bytes: readHeader stops behind the
    // header and leaves skipping the data to its caller, so the second read meets the end mark at
    // once.
    Bytes archive = sink.bytes;
    archive.push_back(0);  // end mark
    testing::MemorySource source(archive);
    EntryHeader read;
    auto names = readHeader(source, read);
    ASSERT_TRUE(names);
    EXPECT_EQ(names->fullName, "SUB\\NAME.EXT");
    EXPECT_EQ(names->baseName, "NAME.EXT");
    EXPECT_EQ(read.method(), "-lh5-");
    EXPECT_EQ(read.packedSize(), 654321u);
    EXPECT_EQ(read.fileSize(), 123456u);
    // The time word 0x6000 is the low half and the date word 0x2A21 the high half.
    EXPECT_EQ(read.dateTime(), 0x2A216000u);
    EXPECT_EQ(read.attributeWord(), 0x21);
    EXPECT_TRUE(read.hasCrc());
    EXPECT_EQ(read.crc(), 0x9738);
    EXPECT_FALSE(readHeader(source, read));  // the end mark
    // The end mark is consumed too, although it gives no header.
    EXPECT_EQ(source.position(), archive.size());
}

TEST(ArchiveFormat, StoredNamesUpTo76BytesFitAHeader) {
    // With a CRC field, H is the name length plus 22, so 76 gives 98, the largest H the reader
    // takes; 77 would need 99.
    EXPECT_EQ(EntryHeader::forFile(std::string(76, 'N'), 0, 0, 0, 0)->headerSize(), 98);
    EXPECT_FALSE(EntryHeader::forFile(std::string(77, 'N'), 0, 0, 0, 0));
}

// The last backslash decides. A colon ends the path only where there is no backslash, so "C:X.TXT"
// loses its drive while "E:F" behind a backslash keeps its colon. A name that ends in a backslash
// has an empty base name.
TEST(ArchiveFormat, BaseNameOfStoredNames) {
    struct {
        const char* stored;
        const char* base;
    } cases[] = {{"A.TXT", "A.TXT"},
                 {"\\DIR\\SUB\\B.TXT", "B.TXT"},
                 {"C:X.TXT", "X.TXT"},
                 {"C:D\\E:F", "E:F"},
                 {"DIR\\", ""}};
    for (const auto& c : cases) {
        Bytes b = headerBytes(c.stored);
        testing::MemorySource source(b);
        EntryHeader h;
        auto names = readHeader(source, h);
        ASSERT_TRUE(names) << c.stored;
        EXPECT_EQ(names->baseName, c.base) << c.stored;
    }
}

// Each refused header is built to break one rule while the others still hold where possible, so
// that a refusal points to the check it is meant for.
TEST(ArchiveFormat, ReaderAcceptsExactlyTheValidRange) {
    struct Case {
        const char* what;
        Bytes bytes;
        bool accepted;
    };
    std::vector<Case> cases;
    cases.push_back({"end mark", {0}, false});
    cases.push_back({"empty archive", {}, false});
    cases.push_back({"plain", headerBytes("A.B"), true});
    cases.push_back({"largest", headerBytes(std::string(76, 'N')), true});
    Bytes noCrc = headerBytes("A.B");
    // The CRC is the last field, so dropping it takes two bytes off the end and two off H: 25
    // becomes 23, and with N = 3 that leaves H - N = 20.
    noCrc.resize(noCrc.size() - 2);
    noCrc[0] = static_cast<std::uint8_t>(noCrc[0] - 2);
    reseal(noCrc);
    cases.push_back({"without CRC field (H - N = 20)", noCrc, true});
    Bytes bad = headerBytes("A.B");
    bad[1] ^= 1;
    cases.push_back({"bad checksum", bad, false});
    Bytes shortRead = headerBytes("A.B");
    shortRead.pop_back();
    cases.push_back({"short read", shortRead, false});
    Bytes tooLong = headerBytes("A.B");
    tooLong[21] = 6;  // N > H - 20 = 5
    // Without a matching checksum the header would be refused for that, and the name length would
    // go untested.
    reseal(tooLong);
    cases.push_back({"name longer than the header", tooLong, false});
    Bytes h99 = headerBytes(std::string(76, 'N'));
    h99[0] = 99;
    // The zeros supply the byte that H = 99 now asks for and add nothing to the sum, and H itself
    // is not summed. The checksum thus still fits, and only the limit of 98 can refuse this
    // header.
    h99.insert(h99.end(), 10, 0);
    cases.push_back({"H = 99", h99, false});
    // Five bytes follow the first two, as H says, and their sum of 0 matches the checksum, so only
    // the small H is wrong.
    Bytes tiny = {5, 0, 0, 0, 0, 0, 0};
    cases.push_back({"H below the fixed fields", tiny, false});
    for (const auto& c : cases) {
        testing::MemorySource source(c.bytes);
        EntryHeader h;
        EXPECT_EQ(readHeader(source, h).has_value(), c.accepted) << c.what;
    }
    testing::MemorySource source(noCrc);
    EntryHeader h;
    ASSERT_TRUE(readHeader(source, h));
    EXPECT_FALSE(h.hasCrc());
    EXPECT_EQ(h.crc(), 0);
}

TEST(ArchiveFormat, NulInsideTheNameEndsIt) {
    Bytes b = headerBytes("AB.C");
    // The name starts at byte 22, so byte 23 is the 'B'. N stays 4, and the reader ends the name
    // at the NUL.
    b[23] = 0;
    reseal(b);
    testing::MemorySource source(b);
    EntryHeader h;
    auto names = readHeader(source, h);
    ASSERT_TRUE(names);
    EXPECT_EQ(names->fullName, "A");
}

TEST(ArchiveFormat, FirstHeaderIsFoundAfterLeadingBytes) {
    Bytes header = headerBytes("A.B");
    Bytes archive = header;
    archive.insert(archive.begin(), 100, 'x');
    // The search looks for the method and answers with the position two bytes before it, where the
    // header starts.
    EXPECT_EQ(findFirstHeader(archive), std::optional<std::size_t>(100));
    EXPECT_EQ(findFirstHeader(header), std::optional<std::size_t>(0));
    EXPECT_FALSE(findFirstHeader(Bytes(2048, 'x')));
    // A method at the very start has no room for the two bytes before it.
    EXPECT_FALSE(findFirstHeader(testing::bytesOf("-lh5-xx")));
    // The method must end before the last byte read: p goes up to n - 6.
    EXPECT_FALSE(findFirstHeader(testing::bytesOf("xx-lh5-")));
    // Here n is 8 and the method stands at 2, just within n - 6 = 2. The search does not check the
    // header's length or checksum: 'x' would be an H of 120, which readHeader refuses.
    EXPECT_EQ(findFirstHeader(testing::bytesOf("xx-lh5-x")), std::optional<std::size_t>(0));
}

struct CopyRun {
    CodecResult result;
    Bytes out;
    std::vector<std::size_t> reads;
    int cuts = 0;
    int writes = 0;
    std::uint16_t crc = 0;
};

CopyRun copy(const Bytes& in, std::uint32_t count, bool withCrc, bool testOnly,
             std::size_t failAfter = SIZE_MAX) {
    CodecContext ctx;
    testing::MemorySource source(in);
    testing::MemorySink sink(failAfter);
    ctx.in = &source;
    ctx.out = &sink;
    // A start value other than 0 shows that copyBlock sets the CRC itself: the tests expect 0 for
    // a copy without CRC and for an empty one.
    ctx.crc = 0x1234;
    ctx.copy_with_crc = withCrc;
    ctx.test_only = testOnly;
    ctx.input_name = "IN.LIS";
    ctx.output_name = "OUT.IMG";
    CopyRun run;
    run.result = copyBlock(ctx, count);
    run.out = sink.bytes;
    run.reads = source.reads();
    run.cuts = sink.cuts;
    run.writes = sink.writes;
    run.crc = ctx.crc;
    return run;
}

TEST(ArchiveFormat, BlockCopyChunksAndCrc) {
    Bytes data(100000);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
    auto plain = copy(data, 90000, false, false);
    ASSERT_TRUE(plain.result.ok());
    // 40960 + 40960 + 8080 is 90000: the count ends the copy, not the source, which holds 10000
    // bytes more. With a CRC the chunks are 4096 bytes.
    EXPECT_EQ(plain.reads, (std::vector<std::size_t>{40960, 40960, 8080}));
    EXPECT_TRUE(plain.out == Bytes(data.begin(), data.begin() + 90000));
    EXPECT_EQ(plain.crc, 0);
    EXPECT_EQ(plain.cuts, 1);

    auto withCrc = copy(data, 9000, true, false);
    EXPECT_EQ(withCrc.reads, (std::vector<std::size_t>{4096, 4096, 808}));
    EXPECT_EQ(withCrc.crc, crc16(0, {data.data(), 9000}));

    auto tested = copy(data, 9000, true, true);
    EXPECT_EQ(tested.crc, withCrc.crc);
    // Testing reads and sums the data as a copy does, but neither writes nor cuts the output.
    EXPECT_EQ(tested.writes, 0);
    EXPECT_EQ(tested.cuts, 0);

    auto nothing = copy(data, 0, true, false);
    EXPECT_TRUE(nothing.result.ok());
    EXPECT_TRUE(nothing.reads.empty());
    EXPECT_EQ(nothing.crc, 0);
    EXPECT_EQ(nothing.cuts, 0);
}

TEST(ArchiveFormat, BlockCopyReportsShortReadsAndFailedWrites) {
    Bytes data(5000, 1);
    // The source ends 1000 bytes before the count. The result names the input here, and the output
    // when a write fails.
    auto shortRead = copy(data, 6000, false, false);
    EXPECT_EQ(shortRead.result.error, EngineError::ShortRead);
    EXPECT_EQ(shortRead.result.name, "IN.LIS");
    // The first chunk of 4096 bytes fills the sink exactly, so it is the second one, of 904 bytes,
    // that fails.
    auto failed = copy(data, 5000, true, false, 4096);
    EXPECT_EQ(failed.result.error, EngineError::WriteFailed);
    EXPECT_EQ(failed.result.name, "OUT.IMG");
    EXPECT_TRUE(copy(data, 5000, true, true, 0).result.ok());  // T writes nothing
}

TEST(ArchiveFormat, WriteHeaderReportsAFailedWrite) {
    auto h = EntryHeader::forFile("A", 0, 0, 0, 0);
    testing::MemorySink full(0);
    // The sink has no room for even one byte. The name passed in serves only the report and comes
    // back unchanged.
    auto result = writeHeader(full, *h, "moxen.)2(");
    EXPECT_EQ(result.error, EngineError::WriteFailed);
    EXPECT_EQ(result.name, "moxen.)2(");
}

TEST(EngineErrors, FailedWritesAndCtrlBreakStopTheCoderAndTheDecoder) {
    Bytes data(50000);
    std::uint32_t seed = 1;
    // A fixed seed gives the same noise-like bytes on every run, and the unsigned product wraps by
    // rule. Such bytes pack badly, which keeps the coded data above the sink's 4096 bytes;
    // otherwise the coder's write would never fail.
    for (auto& b : data) b = static_cast<std::uint8_t>((seed = seed * 1103515245 + 12345) >> 16);
    auto packed = testing::pack(data);
    ASSERT_GT(packed.coded.size(), 4096u);
    struct Case {
        bool decoding;
        bool breakIn;
        unsigned threads;  // 3 packs with finder threads
    };
    for (Case c : {Case{false, false, 1}, Case{false, true, 1}, Case{false, false, 3},
                   Case{false, true, 3}, Case{true, false, 1}, Case{true, true, 1}}) {
        SCOPED_TRACE(std::string(c.decoding ? "decoder" : "coder") +
                     (c.breakIn ? " break" : " write") + " on " + std::to_string(c.threads) +
                     " threads");
        CodecContext ctx;
        ctx.coder_threads = c.threads;
        const Bytes& input = c.decoding ? packed.coded : data;
        testing::MemorySource source(input);
        testing::MemorySink sink(c.breakIn ? SIZE_MAX : 4096);
        testing::CountingHook hook(c.breakIn ? 2 : -1);
        ctx.in = &source;
        ctx.out = &sink;
        ctx.progress = &hook;
        // Both directions take the size of the plain data here, also the decoder, whose input is
        // the coded bytes.
        ctx.remaining = static_cast<std::uint32_t>(data.size());
        ctx.output_name = "OUT";
        auto result = c.decoding ? decodeStream(ctx) : encodeStream(ctx);
        EXPECT_EQ(result.error, c.breakIn ? EngineError::Interrupted : EngineError::WriteFailed);
        // A break belongs to no file, so its result carries no name.
        EXPECT_EQ(result.name, c.breakIn ? "" : "OUT");
        // A failed write leaves no more than the sink's limit. After a break up to three blocks,
        // 12288 bytes, may already be out, far fewer than the 50000 a full decoding gives.
        EXPECT_LE(sink.bytes.size(), c.breakIn ? 3 * 4096u : 4096u);
    }
}

}  // namespace
}  // namespace tb::engine
