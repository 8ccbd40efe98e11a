// libFuzzer target: the decoder on any coded bytes with any claimed size. An input is the
// claimed size (4 bytes, little-endian), one byte of flags (bit 0: test only, bit 1: output one
// byte at a time, as to the console) and the coded bytes.
#include <cstddef>
#include <cstdint>

#include "fuzz/property.h"
#include "tests/archiver/engine_fuzz_support.h"

using namespace tb::engine;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 5) return 0;
    const auto byte = [data](int i) { return std::uint32_t{data[i]}; };
    std::uint32_t claimed = byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
    bool testOnly = (data[4] & 1) != 0;
    static CodecContext ctx;  // one per run, as in tbcrush: the tables are made once
    ctx.out_buffering = (data[4] & 2) ? OutputBuffering::PerByte : OutputBuffering::Blocks;
    testing::Bytes coded(data + 5, data + size);
    testing::Seen seen;
    std::string failed = testing::checkDecode(coded, claimed, ctx, testOnly, seen);
    if (!failed.empty()) tb::fuzz::fail(failed);
    return 0;
}
