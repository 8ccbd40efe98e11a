// The time from the start of a browser's scan to a drawn list, for a Storage of 5,000
// archives: the directory search, the 5,000 list lines put in order (by name, and by date,
// where the dates come in no order), and the list window with its first 13 rows drawn.
// The scan reads names, dates and times only, so the archives here are small files.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>

#include "browse/picklist.h"
#include "browse/storage_list.h"
#include "platform/dosfs.h"
#include "platform/terminal.h"

namespace {

namespace fs = std::filesystem;
constexpr int kArchives = 5000;

// A folder of kArchives files "s0000001.lis" ..., each with a date and time of its own drawn
// with a fixed seed between 1980 and 2107, made current for the benchmarks.
class Storage {
public:
    Storage() {
        char pattern[] = "/tmp/tb-storage-bench-XXXXXX";
        if (!::mkdtemp(pattern)) throw std::runtime_error("cannot make a temporary folder");
        dir_ = pattern;
        std::mt19937 random(1997);
        for (int i = 0; i < kArchives; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "s%07d.lis", i);
            const std::string path = (dir_ / name).string();
            if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
                std::fputs("archive", f);
                std::fclose(f);
            }
            const auto date = static_cast<std::uint16_t>(
                (random() % 128) << 9 | (random() % 12 + 1) << 5 | (random() % 28 + 1));
            const auto time =
                static_cast<std::uint16_t>((random() % 24) << 11 | (random() % 60) << 5);
            tb::dosfs::setDateTime(path, date, time);
        }
        saved_ = fs::current_path();
        fs::current_path(dir_);
    }
    ~Storage() {
        fs::current_path(saved_);
        fs::remove_all(dir_);
    }

private:
    fs::path dir_, saved_;
};

void listStorage(benchmark::State& state, int keyColumn) {
    static Storage storage;
    for (auto _ : state) {
        tb::HeadlessTerminal terminal;
        tb::browse::PickKit kit(terminal);
        kit.initialise(1);
        kit.fillScreen();
        const auto list = tb::browse::buildStorageList(kit, "*.lis", keyColumn);
        if (!list || kit.count(*list) != kArchives) {
            state.SkipWithError("the Storage was not listed whole");
            return;
        }
        tb::browse::openListWindow(kit, *list, "Data In Storage");
        kit.run(*list, 12, 8, 13, tb::browse::RunMode::DisplayOnly, "");
        benchmark::DoNotOptimize(terminal.console().cell(12, 8));
    }
    state.counters["archives"] = kArchives;
}

void BM_ListInNameOrder(benchmark::State& state) { listStorage(state, tb::browse::kNameOrder); }
void BM_ListInDateOrder(benchmark::State& state) { listStorage(state, tb::browse::kDateOrder); }

BENCHMARK(BM_ListInNameOrder)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListInDateOrder)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
