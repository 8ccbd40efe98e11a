// libFuzzer target: tbcrush extracting any bytes as an archive into a fresh folder, as
// "tbcrush x -m ARC OUT\" does (no questions). An input is one byte of switches (bit 0: x, paths
// as stored; bit 1: c, replace whatever the dates; bit 2: p; bit 3: extract a second time over
// the first run's files) and the archive's bytes. What must hold: an exit code of 0, 1 or 2,
// nothing written beside the folder or above it, the archive unchanged, no work file left, and
// nothing but folders and regular files in the output.
#include <cstddef>
#include <cstdint>

#include "fuzz/driver_run.h"

namespace {

void checkOutput(const std::filesystem::path& out) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(out)) {
        std::string name = entry.path().filename().string();
        if (name.starts_with(".tbcrush-")) tb::fuzz::fail("a work file is left: " + name);
        if (entry.is_symlink() || !(entry.is_regular_file() || entry.is_directory()))
            tb::fuzz::fail("something other than a file or folder: " + name);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tb::fuzz::clearArchiverEnvironment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::uint8_t switches = data[0];
    std::vector<std::string> args{"x", "-m"};
    if (switches & 1) args.push_back("-x");
    if (switches & 2) args.push_back("-c");
    if (switches & 4) args.push_back("-p");
    args.insert(args.end(), {"arc.lis", "out/"});
    tb::fuzz::FreshFolder folder;
    folder.write("arc.lis", data + 1, size - 1);
    std::filesystem::create_directory(folder.path() / "out");
    for (int run = 0; run < ((switches & 8) ? 2 : 1); ++run) {
        tb::fuzz::runDriver(args);
        if (tb::fuzz::namesIn(folder.path()) != std::vector<std::string>{"arc.lis", "out"})
            tb::fuzz::fail("written beside the output folder");
        if (tb::fuzz::namesIn(folder.outer()).size() != 1)
            tb::fuzz::fail("written above the output folder");
        if (folder.read("arc.lis") != std::string(data + 1, data + size))
            tb::fuzz::fail("the archive changed");
        checkOutput(folder.path() / "out");
    }
    return 0;
}
