// libFuzzer target: any bytes read as an archive, first by the engine's reading loop (header
// after header, each coded entry decoded from its own bytes, kept and in test mode), then by
// tbcrush's driver as t and l run it on a file of those bytes. Both must hold their properties;
// the driver may end with any of its exit codes for these commands, and leaves the folder as
// it found it.
#include <cstddef>
#include <cstdint>

#include "fuzz/driver_run.h"
#include "tests/archiver/engine_fuzz_support.h"

using namespace tb::engine;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tb::fuzz::clearArchiverEnvironment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    testing::Bytes input(data, data + size);
    static CodecContext ctx;
    testing::Seen seen;
    for (bool testOnly : {false, true}) {
        std::string failed = testing::readAsArchive(input, ctx, testOnly, seen);
        if (!failed.empty()) tb::fuzz::fail(failed);
    }
    tb::fuzz::FreshFolder folder;
    folder.write("arc.lis", data, size);
    tb::fuzz::runDriver({"t", "arc.lis"});
    if (tb::fuzz::runDriver({"l", "arc.lis"}) == 1) tb::fuzz::fail("l ended with 1");
    if (tb::fuzz::namesIn(folder.path()) != std::vector<std::string>{"arc.lis"})
        tb::fuzz::fail("t or l left a file behind");
    if (folder.read("arc.lis") != std::string(input.begin(), input.end()))
        tb::fuzz::fail("t or l changed the archive");
    return 0;
}
