// Speed of encodeStream and decodeStream in MB/s of uncompressed data on each test diskette,
// and, side by side, the time of whole gzip -6 and gzip -d processes on the same images.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "archiver/engine/codec.h"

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
    return std::move(sink.bytes);
}

void encodeImage(benchmark::State& state, std::string name) {
    Bytes data = readImage(name);
    CodecContext ctx;
    std::size_t packed = 0;
    for (auto _ : state) packed = encode(ctx, data).size();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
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
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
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
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
}

int registerAll() {
    for (const char* name : kImages) {
        benchmark::RegisterBenchmark((std::string("encodeStream/") + name).c_str(), encodeImage,
                                     name)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("gzip-6/") + name).c_str(), gzipImage, name,
                                     false)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark((std::string("decodeStream/") + name).c_str(), decodeImage,
                                     name)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("gzip-d/") + name).c_str(), gzipImage, name, true)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
    return 0;
}
const int registered = registerAll();

}  // namespace

BENCHMARK_MAIN();
