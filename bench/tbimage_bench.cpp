// The time of one whole capture or restore of a 1.44 MB virtual diskette (a file in a
// temporary folder) by tbimage's two modes on a headless screen, with every wait off: the
// capture of a sound diskette and of one with three unreadable sectors (each of their two
// sides read again sector by sector, three rounds), and the restore with each side read back
// and compared, and without. The archiver is not run (its command is answered at once).
// TBIMAGE_BENCH_DRIVE=<path> uses that drive instead, such as a loop device of 1.44 MB (its
// contents are overwritten; the damaged diskette is a virtual one's only).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "diskimage/transfer.h"
#include "platform/diskette.h"
#include "platform/terminal.h"

namespace {

namespace fs = std::filesystem;
constexpr std::size_t kDiskBytes = 1'474'560;

void writeFile(const fs::path& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Every sector different from every other (the same pattern as the tests' diskettes).
std::string patterned(unsigned seed) {
    std::string data(kDiskBytes, '\0');
    for (std::size_t i = 0; i < kDiskBytes; ++i)
        data[i] = static_cast<char>((i / 512 * 31 + i % 512 + seed) % 251);
    return data;
}

// A temporary folder made current, with the diskette file "drive.img" in it.
class Folder {
public:
    Folder() {
        char pattern[] = "/tmp/tb-tbimage-bench-XXXXXX";
        if (!::mkdtemp(pattern)) throw std::runtime_error("cannot make a temporary folder");
        dir_ = pattern;
        old_ = fs::current_path();
        fs::current_path(dir_);
        ::setenv("TARNBOX_TIME_SCALE", "0", 1);
        ::setenv("TARNBOX_SOUND", "off", 1);
    }
    ~Folder() {
        fs::current_path(old_);
        fs::remove_all(dir_);
    }
    fs::path diskette() const {
        const char* drive = std::getenv("TBIMAGE_BENCH_DRIVE");
        return drive && *drive ? fs::path(drive) : dir_ / "drive.img";
    }

private:
    fs::path dir_, old_;
};

void capture(benchmark::State& state, const char* faults) {
    Folder folder;
    if (*faults && std::getenv("TBIMAGE_BENCH_DRIVE")) {
        state.SkipWithError("damaged sectors only on a virtual diskette");
        return;
    }
    writeFile(folder.diskette(), patterned(1));
    if (*faults) writeFile(folder.diskette().string() + ".faults", faults);
    std::unique_ptr<tb::DisketteDrive> drive = tb::openDiskette(folder.diskette().string());
    for (auto _ : state) {
        tb::HeadlessTerminal t({13}, false);
        int code = tb::diskimage::runCapture(t, *drive, {0, "mydisk.lis"},
                                             [](tb::Terminal*, std::string_view) { return 0; });
        if (code != tb::diskimage::kExitFinished) state.SkipWithError("the capture failed");
    }
}

void restore(benchmark::State& state, tb::diskimage::Verify verify) {
    Folder folder;
    writeFile(folder.diskette(), std::string(kDiskBytes, '\0'));
    const std::string image = patterned(2);
    std::unique_ptr<tb::DisketteDrive> drive = tb::openDiskette(folder.diskette().string());
    for (auto _ : state) {
        state.PauseTiming();
        writeFile("mydisk.img", image);  // each restore deletes it at the end
        state.ResumeTiming();
        tb::HeadlessTerminal t({13}, false);
        int code = tb::diskimage::runRestore(t, *drive, {"mydisk.lis", 0, 1, verify});
        if (code != tb::diskimage::kExitFinished) state.SkipWithError("the restore failed");
    }
}

void BM_Capture(benchmark::State& state) { capture(state, ""); }
void BM_CaptureThreeLostSectors(benchmark::State& state) {
    capture(state, "5 1 0x10 7\n30 0 0x10 3\n30 0 0x10 4\n");
}
void BM_RestoreVerified(benchmark::State& state) { restore(state, tb::diskimage::Verify::On); }
void BM_RestoreUnverified(benchmark::State& state) { restore(state, tb::diskimage::Verify::Off); }

BENCHMARK(BM_Capture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptureThreeLostSectors)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreVerified)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestoreUnverified)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
