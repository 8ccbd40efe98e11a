// Speed of encodeStream and decodeStream in MB/s of uncompressed data on each test diskette,
// side by side with the plain reference coder and decoder of the tests (in the same loops) and
// with whole gzip -6 and gzip -d processes on the same images. Every row is timed by the wall
// clock (the coder may use finder threads); a table of medians and ratios follows the rows.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "archiver/engine/archive_format.h"
#include "archiver/engine/codec.h"
#include "platform/cpu_count.h"
#include "tests/archiver/engine_reference.h"

// Times the coder in memory and gzip as a child process on the same images. encode connects a
// CodecContext to a VectorSource and a VectorSink; encodeImage calls it in the timed loop,
// decodeImage once before the loop to get its input. gzipImage works through files and runCommand
// instead. Rates are worked out from the uncompressed size on both sides, so they can be compared.
// The benchmarks are registered during static initialisation, before main looks for them.
extern char** environ;

namespace {

using Bytes = std::vector<std::uint8_t>;
using tb::engine::CodecContext;

const char* const kImages[] = {"fd-empty", "fd-docs", "fd-bins", "fd-mixed", "fd-packed"};

std::string imagePath(const std::string& name) {
    return std::string(TB_BENCH_FIXTURE_DIR) + "/" + name + ".img";
}

Bytes readImage(const std::string& name) {
    std::ifstream in(imagePath(name), std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + imagePath(name) +
                                 " (build the target test_diskettes)");
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

class VectorSource : public tb::engine::ByteSource {
public:
    explicit VectorSource(const Bytes& data) : data_(data) {}
    std::size_t read(std::uint8_t* out, std::size_t count) override {
        // position_ never passes the size, so the subtraction cannot wrap; once all is read the
        // result is 0, the end of the input.
        std::size_t n = std::min(count, data_.size() - position_);
        std::memcpy(out, data_.data() + position_, n);
        position_ += n;
        return n;
    }

private:
    const Bytes& data_;
    std::size_t position_ = 0;
};

class VectorSink : public tb::engine::ByteSink {
public:
    bool write(const std::uint8_t* data, std::size_t count) override {
        bytes.insert(bytes.end(), data, data + count);
        return true;
    }
    Bytes bytes;
};

// Leaves ctx.in and ctx.out pointing at locals that end with the call, so the next user of ctx
// must set both again, as decodeImage does. The reserve adds an eighth, giving 1,658,880 bytes for
// an image of 1,474,560, and spares the timed loop regrowth of the vector while the coded form
// fits.
Bytes encode(CodecContext& ctx, const Bytes& data) {
    VectorSource source(data);
    VectorSink sink;
    sink.bytes.reserve(data.size() + data.size() / 8);
    ctx.in = &source;
    ctx.out = &sink;
    ctx.remaining = static_cast<std::uint32_t>(data.size());
    ctx.crc = 0;
    ctx.packed_size = 0;
    if (!tb::engine::encodeStream(ctx).ok()) throw std::runtime_error("encodeStream failed");
    // bytes is a member of the local object, so without the move it would be copied, and that
    // inside the timed loop.
    return std::move(sink.bytes);
}

// The cores this process may run on, counted from its affinity mask as tbcrush counts them (so
// that under taskset the coder starts no threads it cannot run); 0 when unknown.
unsigned allowedCores() {
    static const unsigned cores = tb::usableCores();
    return cores;
}

// cores: what the coder is told the process may use, at most what the affinity mask allows
// (0: all of those).
void encodeImage(benchmark::State& state, std::string name, unsigned cores) {
    Bytes data = readImage(name);
    CodecContext ctx;
    unsigned allowed = allowedCores();
    ctx.cores = cores == 0 || (allowed != 0 && allowed < cores) ? allowed : cores;
    std::size_t packed = 0;
    for (auto _ : state) packed = encode(ctx, data).size();
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
    state.counters["packed"] = static_cast<double>(packed);
}

void decodeImage(benchmark::State& state, std::string name) {
    Bytes data = readImage(name);
    CodecContext ctx;
    Bytes coded = encode(ctx, data);
    for (auto _ : state) {
        VectorSource source(coded);
        VectorSink sink;  // writes nothing in test mode, as T does
        ctx.in = &source;
        ctx.out = &sink;
        ctx.remaining = static_cast<std::uint32_t>(data.size());
        ctx.crc = 0;
        ctx.test_only = true;
        if (!tb::engine::decodeStream(ctx).ok()) state.SkipWithError("decodeStream failed");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}

void referenceCode(benchmark::State& state, std::string name) {
    Bytes data = readImage(name);
    auto coder = std::make_unique<tb::engine::testing::ReferenceCoder>();
    for (auto _ : state) benchmark::DoNotOptimize(coder->code(data).size());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}

// The plain decoder, with the CRC of what it gives taken as the engine takes it in test mode.
void referenceDecode(benchmark::State& state, std::string name) {
    Bytes data = readImage(name);
    CodecContext ctx;
    Bytes coded = encode(ctx, data);
    tb::engine::testing::ReferenceDecoder decoder;
    Bytes out;
    out.reserve(data.size() + 64);
    for (auto _ : state) {
        out.clear();
        decoder.decode(coded, static_cast<std::uint32_t>(data.size()), out);
        if (tb::engine::crc16(0, out) != tb::engine::crc16(0, data))
            state.SkipWithError("the reference decoder gave other bytes");
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(data.size()));
}

// Runs a command with standard input from a file and standard output to another; false when
// it could not be started or failed.
bool runCommand(const std::vector<std::string>& args, const std::string& in,
                const std::string& out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void gzipImage(benchmark::State& state, std::string name, bool decompress) {
    std::string image = imagePath(name);
    std::string packed = std::string(TB_BENCH_SCRATCH_DIR) + "/tb-bench-" +
                         std::to_string(getpid()) + "-" + name + ".gz";
    std::size_t size = readImage(name).size();
    if (!runCommand({"gzip", "-6", "-c"}, image, packed)) {
        state.SkipWithError("gzip could not run");
        return;
    }
    for (auto _ : state) {
        bool ok = decompress ? runCommand({"gzip", "-d", "-c"}, packed, "/dev/null")
                             : runCommand({"gzip", "-6", "-c"}, image, "/dev/null");
        if (!ok) state.SkipWithError("gzip failed");
    }
    std::remove(packed.c_str());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}

template <typename... Args>
void add(const std::string& row, const char* image, Args&&... args) {
    benchmark::RegisterBenchmark((row + "/" + image).c_str(), std::forward<Args>(args)...)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

int registerAll() {
    for (const char* name : kImages) {
        add("encodeStream", name, encodeImage, name, 0u);
        add("encodeStream-1core", name, encodeImage, name, 1u);
        add("encodeStream-2cores", name, encodeImage, name, 2u);
        add("referenceCoder", name, referenceCode, name);
        add("gzip-6", name, gzipImage, name, false);
        add("decodeStream", name, decodeImage, name);
        add("referenceDecoder", name, referenceDecode, name);
        add("gzip-d", name, gzipImage, name, true);
    }
    return 0;
}
const int registered = registerAll();

// The console's rows, and the median wall time of each row kept for the table after them.
class TableReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal.
    TableReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const std::string& row = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians_[row] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration)
                times_[row].push_back(run.GetAdjustedRealTime());
        }
    }

    void printTable() const {
        std::printf(
            "\n| diskette | decode ms | reference ms | /reference | gzip -d ms | /gzip -d |"
            " code ms all cores | 2 cores | 1 core | reference ms | gzip -6 ms | all/gzip |"
            " 2/gzip | 1/gzip | 1/reference |\n|---|---:|---:|---:|---:|---:|---:|---:|---:|"
            "---:|---:|---:|---:|---:|---:|\n");
        for (const char* image : kImages) {
            auto ms = [&](const char* row) { return median(std::string(row) + "/" + image); };
            double decode = ms("decodeStream"), reference = ms("referenceDecoder");
            double gunzip = ms("gzip-d"), all = ms("encodeStream");
            double two = ms("encodeStream-2cores"), one = ms("encodeStream-1core");
            double coder = ms("referenceCoder"), gzip = ms("gzip-6");
            std::printf(
                "| %s | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.2f | %.1f | %.2f |"
                " %.2f | %.2f | %.2f | %.2f |\n",
                image, decode, reference, decode / reference, gunzip, decode / gunzip, all, two,
                one, coder, gzip, all / gzip, two / gzip, one / gzip, one / coder);
        }
    }

private:
    // NaN when the row did not run (filtered out or failed).
    double median(const std::string& row) const {
        if (auto m = medians_.find(row); m != medians_.end()) return m->second;
        auto t = times_.find(row);
        if (t == times_.end() || t->second.empty()) return std::nan("");
        std::vector<double> v = t->second;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    std::map<std::string, double> medians_;
    std::map<std::string, std::vector<double>> times_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTable();
    benchmark::Shutdown();
    return 0;
}
