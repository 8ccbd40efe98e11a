// Speed of the notes editor on its largest jobs: replacing every occurrence in a full text
// store, and reading and saving a 1 MB notes file part by part through the temporary file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "notes/editor.h"
#include "platform/keys.h"
#include "platform/terminal.h"

namespace {

namespace fs = std::filesystem;
using tb::notes::Editor;

constexpr int ctrl(char c) { return c & 0x1F; }

// Seeded lines of words, 20 to 99 characters each; every word is "cat" with the chance 1/4.
std::string words(std::size_t bytes, char lineEnd) {
    static const char* const kWords[] = {"notes", "disk", "games", "of", "the", "1990"};
    std::mt19937 random(7);
    std::string text;
    std::size_t lineStart = 0;
    while (text.size() < bytes) {
        text += random() % 4 == 0 ? "cat" : kWords[random() % 6];
        if (text.size() - lineStart > 20 + random() % 80) {
            if (lineEnd == '\r') text += '\r';
            text += '\n';
            lineStart = text.size();
        } else {
            text += ' ';
        }
    }
    return text;
}

void run(tb::HeadlessTerminal& terminal, Editor& editor, std::string_view keys) {
    for (char c : keys) terminal.pushKey(static_cast<unsigned char>(c));
    while (terminal.keyWaiting() && editor.step()) {
    }
}

void ReplaceEverywhereOnAFullStore(benchmark::State& state) {
    // "x " then words up to the last byte the store holds.
    std::string text = "x " + words(tb::notes::kMaxEnd, '\n');
    text.resize(tb::notes::kMaxEnd - 1);
    std::int64_t replaced = 0;
    std::size_t occurrences = 0;
    for (std::size_t at = text.find("cat"); at != std::string::npos; at = text.find("cat", at + 3))
        ++occurrences;
    state.counters["occurrences"] = static_cast<double>(occurrences);
    for (auto _ : state) {
        state.PauseTiming();
        tb::HeadlessTerminal terminal;
        Editor editor(terminal, {}, [](tb::Terminal*, std::string_view) { return 0; });
        editor.start();
        editor.setText(text);
        run(terminal, editor, std::string{char(ctrl('F'))} + "cat\r");
        state.ResumeTiming();
        // Same length ("dog") or shorter ("ox", which moves the rest of the text each time).
        run(terminal, editor,
            std::string{char(ctrl('P')), 'r'} + (state.range(0) == 3 ? "dog\r" : "ox\r"));
        state.PauseTiming();
        if (editor.text().find("cat") != std::string::npos) state.SkipWithError("cat is left");
        replaced += 1;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * replaced);
}
BENCHMARK(ReplaceEverywhereOnAFullStore)
    ->ArgName("replacementLength")
    ->Arg(3)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

// A 1 MB file with CR LF lines; the editor reads it, passes every part on with the next-part
// command (or, with state.range(0) == 0, saves it all at once with Ctrl+Z), and renames the
// temporary file over it.
void ReadAndSaveOneMegabyteInParts(benchmark::State& state) {
    const fs::path folder = TB_BENCH_SCRATCH_DIR;
    fs::create_directories(folder);
    const fs::path file = folder / "notes.txt";
    const std::string content = words(1 << 20, '\r') + "\r\n";
    {
        std::ofstream out(file, std::ios::binary);
        out << content;
    }
    tb::notes::Options options;
    options.fileName = file.string();
    for (auto _ : state) {
        tb::HeadlessTerminal terminal;
        Editor editor(terminal, options, [](tb::Terminal*, std::string_view) { return 0; });
        editor.start();
        editor.beginCycle();
        run(terminal, editor, " \b");  // changed, text as it was
        if (state.range(0) != 0) {
            while (editor.inputOpen()) run(terminal, editor, std::string{char(ctrl('Q')), 'a'});
        }
        run(terminal, editor, std::string{char(ctrl('Z')), 'y'});
        if (!editor.leaveRequested()) state.SkipWithError("the save failed");
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(content.size()) * state.iterations());
    std::ifstream in(file, std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), {});
    if (saved != content) state.SkipWithError("the saved file differs");
    fs::remove_all(folder);
}
BENCHMARK(ReadAndSaveOneMegabyteInParts)
    ->ArgName("nextPartCommand")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // No waits: the frame opens at once, as in the tests.
    ::setenv("TARNBOX_TIME_SCALE", "0", 1);
    ::setenv("TARNBOX_SOUND", "off", 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
