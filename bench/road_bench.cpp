// A new user's first hour as a benchmark: TARNBOX and the programs it runs, those of build/bin,
// in tmux with the virtual drives' waits off (TARNBOX_TIME_SCALE=0), timed step by step from
// the key that starts a step to the screen that ends it: Disk To File of a full 1.44 MB and of a
// 720 KB diskette with notes, File To Disk with two copies, Erase Data, Quit.
//
// Each road runs in a Storage of its own. One benchmark stands for one step, and one for each
// flow (the sum of its steps); their repetitions are road runs, the same runs for all of them.
// The screen is looked at without a pause between looks, so a time is at most one look (a tmux
// capture, a few milliseconds) longer than the step itself.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/screen/road.h"

namespace {

namespace road = tb::screen::road;
namespace fs = std::filesystem;

constexpr int kRuns = 5;

// One road from the start of TARNBOX to its end: the time of each step, in order.
std::vector<road::StepTime> runRoad() {
    tb::testing::TempDir dir;
    const fs::path storage = dir / "storage", driveA = dir / "drive-a.img",
                   driveB = dir / "drive-b.img";
    fs::create_directories(storage);
    const std::string letters = road::seededDiskette(1, road::k144);
    tb::testing::writeFile(driveA, letters);
    tb::testing::writeFile(driveB, road::seededDiskette(2, road::k720));

    tb::screen::LaunchOptions options((tb::testing::binDir() / "tarnbox").string(), storage);
    options.env["TARNBOX_TIME_SCALE"] = "0";
    options.env["TARNBOX_DRIVE_A"] = driveA.string();
    options.env["TARNBOX_DRIVE_B"] = driveB.string();
    options.unsetEnv = {"TMP", "MOXEN"};
    road::Road r(options, std::chrono::milliseconds(0));
    const auto stopped = [&] { return std::runtime_error("the road stopped: " + r.failure()); };
    if (!r.start()) throw stopped();
    // What a look at the screen costs (one tmux capture): every time below holds up to one.
    const auto from = std::chrono::steady_clock::now();
    constexpr int kLooks = 20;
    for (int i = 0; i < kLooks; ++i) r.session().capture();
    const std::chrono::duration<double, std::milli> looks = std::chrono::steady_clock::now() - from;
    if (!r.diskToFile("mydisk", "",
                      {{"Letters, budget and address book", "first diskette of the box"}}))
        throw stopped();
    if (!r.diskToFile("games", "b", {{"GAMES diskette, 720 KB"}, true})) throw stopped();
    // Blank diskettes in drive B for the two copies, one after the other.
    road::insertDiskette(driveB, road::blankDiskette(road::k144));
    if (!r.fileToDisk("MYDISK.LIS", 2, driveB, letters,
                      [&] { road::insertDiskette(driveB, road::blankDiskette(road::k144)); }))
        throw stopped();
    if (!r.eraseData("GAMES.LIS", 2)) throw stopped();
    if (r.quit() != 1) throw stopped();
    std::vector<road::StepTime> times{{"harness: one look at the screen", looks.count() / kLooks}};
    times.insert(times.end(), r.times().begin(), r.times().end());
    return times;
}

// The road runs made so far; run i is made when a benchmark first asks for it.
std::vector<std::vector<road::StepTime>>& roadRuns() {
    static std::vector<std::vector<road::StepTime>> runs;
    return runs;
}
const std::vector<road::StepTime>& roadRun(std::size_t i) {
    while (roadRuns().size() <= i) roadRuns().push_back(runRoad());
    return roadRuns()[i];
}

// The milliseconds of the steps whose names begin with `prefix` in one run.
double msOf(const std::vector<road::StepTime>& run, const std::string& prefix) {
    double ms = 0;
    for (const road::StepTime& t : run)
        if (t.step.rfind(prefix, 0) == 0) ms += t.ms;
    return ms;
}

double minimum(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The same figures once more, as a table to paste: the median and the fastest of the runs.
void printTable(const std::vector<std::pair<std::string, std::string>>& rows) {
    const auto& runs = roadRuns();
    if (runs.empty()) return;
    std::printf("\n%zu road runs, milliseconds from the key to the next screen:\n\n", runs.size());
    std::printf("| step | median ms | fastest ms |\n| --- | ---: | ---: |\n");
    for (const auto& [name, prefix] : rows) {
        std::vector<double> ms;
        for (const auto& run : runs) ms.push_back(msOf(run, prefix));
        std::printf("| %s | %.1f | %.1f |\n", name.c_str(), median(ms), minimum(ms));
    }
}

// A benchmark whose repetition j reports the time of `prefix` in road run j.
void registerStep(const std::string& name, const std::string& prefix) {
    auto next = std::make_shared<std::size_t>(0);
    benchmark::RegisterBenchmark(name.c_str(),
                                 [prefix, next](benchmark::State& state) {
                                     for (auto _ : state) {
                                         try {
                                             const auto& run = roadRun((*next)++);
                                             state.SetIterationTime(msOf(run, prefix) / 1000.0);
                                         } catch (const std::exception& e) {
                                             state.SkipWithError(e.what());
                                             break;
                                         }
                                     }
                                 })
        ->Iterations(1)
        ->Repetitions(kRuns)
        ->ReportAggregatesOnly(true)
        ->ComputeStatistics("min", minimum)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // A first road, not counted, fills the caches and gives the names of the steps.
    std::vector<road::StepTime> warmUp;
    try {
        warmUp = runRoad();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "road_bench: %s\n", e.what());
        return 1;
    }
    std::vector<std::pair<std::string, std::string>> rows;
    for (const char* flow : {"start", "Disk To File mydisk", "Disk To File games", "File To Disk",
                             "Erase Data", "Quit"})
        rows.emplace_back(std::string("flow: ") + flow, flow);
    for (const road::StepTime& t : warmUp) rows.emplace_back(t.step, t.step);
    for (const auto& [name, prefix] : rows) registerStep(name, prefix);
    benchmark::RunSpecifiedBenchmarks();
    printTable(rows);
    benchmark::Shutdown();
    return 0;
}
