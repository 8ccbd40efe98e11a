// Extracting, testing and printing the entries of an archive.
#include "archiver/extract.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "archiver/engine/archive_format.h"
#include "archiver/engine/codec.h"
#include "archiver/names.h"
#include "platform/dosfs.h"
#include "platform/shell.h"

namespace tb::archiver {

namespace {

constexpr std::size_t kHeaderSearchBytes = 2048;
constexpr std::uint8_t kSearchEverything = 0x1F;

// The standard output as the engine's sink; failures there are not reported.
class StandardOutputSink : public engine::ByteSink {
public:
    explicit StandardOutputSink(Screen& screen) : screen_(screen) {}
    bool write(const std::uint8_t* data, std::size_t count) override {
        screen_.out(std::string_view(reinterpret_cast<const char*>(data), count));
        return true;
    }

private:
    Screen& screen_;
};

// Opens the archive and moves to its first header; the archive's name becomes input_name.
void openAtFirstHeader(Run& run) {
    run.archive.attach(run.openOrFail(run.archiveName, OpenMode::Read, 5));
    std::vector<std::uint8_t> start(kHeaderSearchBytes);
    start.resize(run.archive.read(start.data(), start.size()));
    std::optional<std::size_t> first = engine::findFirstHeader(start);
    if (!first) run.fatalError(11, run.archiveName);
    if (!run.archive.seek(*first)) run.fatalError(5, run.archiveName);
    run.codec.input_name = run.archiveName;
}

// The stored name with '/' turned into '\', so that both separate directories.
std::string normalised(std::string_view stored) {
    std::string name(stored);
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

// E's output path for a stored name, or empty when the name would leave the base directory.
std::string outputPathFor(const Run& run, const std::string& stored) {
    std::vector<std::string> parts = safeComponents(stored);
    if (parts.empty()) return {};
    std::string path = run.line.baseDirectory.value_or("");
    if (!run.line.switches.x) return path + parts.back();
    for (std::size_t i = 0; i < parts.size(); ++i) path += (i ? "\\" : "") + parts[i];
    return path;
}

// Creates every missing directory of path, asking first unless m is on. False when the user
// declined.
bool prepareDirectories(Run& run, const std::string& path) {
    std::size_t scan = 0;
    if (path.size() >= 2 && path[1] == ':') scan = 2;
    if (scan < path.size() && path[scan] == '\\') ++scan;
    char makeAnswer = run.switches().m ? 'Y' : 'N';
    for (std::size_t slash = mbFind(std::string_view(path).substr(scan), '\\');
         slash != std::string_view::npos;
         slash = mbFind(std::string_view(path).substr(scan), '\\')) {
        std::string directory = path.substr(0, scan + slash);
        scan += slash + 1;
        std::optional<dosfs::FileInfo> info = dosfs::stat(directory);
        if (info && info->directory) continue;
        if (info) run.fatalError(23, directory);
        if (makeAnswer == 'N') {
            run.screen.err("'" + path + "' : " + std::string(messageText(22)));
            makeAnswer = askYesNo(run);
            if (makeAnswer == 'N') return false;
        }
        if (dosfs::makeDirectory(directory) != 0) run.fatalError(23, directory);
    }
    return true;
}

// Expands one selected entry into its output (E: the file at run.outputPath; T: nothing;
// P: printSink, the pager file when toPagerFile) and checks its CRC.
void expandEntry(Run& run, const engine::EntryHeader& header, const std::string& stored,
                 engine::ByteSink* printSink, bool toPagerFile) {
    const char command = run.line.command;
    SwitchSet& sw = run.switches();
    auto print = [&](std::string_view text) {
        printSink->write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    };
    bool coded = header.method() == engine::kMethodCoded;
    // The output of this entry.
    NullSink nothing;
    engine::ByteSink* target = &nothing;
    run.codec.out_buffering = engine::OutputBuffering::Blocks;
    if (command == 'E') {
        run.working.attach(run.openOrFail(run.outputPath, OpenMode::Write, 14));
        run.workingIsOutput = true;
        run.codec.output_name = run.outputPath;
        target = &run.working;
    } else if (command == 'P') {
        target = printSink;
        if (sw.v != 2) print("<<< " + stored + " >>>\n");
        if (sw.v != 0) run.screen.window("thiis" + stored + " ");
        if (!toPagerFile && run.screen.outputIsConsole()) {
            sw.n = 1;
            run.codec.out_buffering = engine::OutputBuffering::PerByte;
        }
    }
    run.progress.begin(run.codec, header.fileSize(), command == 'T' ? "Testing " : "Unpacking",
                       sw.n ? engine::Ticks::Hidden : engine::Ticks::Shown);
    LimitedSink exact(*target, header.fileSize());
    run.codec.in = &run.archive;
    run.codec.out = &exact;
    run.codec.remaining = header.fileSize();
    run.codec.crc = 0;
    run.codec.input_name = run.archiveName;
    if (coded) {
        run.check(engine::decodeStream(run.codec));
    } else {
        run.codec.copy_with_crc = true;
        engine::CodecResult copied = engine::copyBlock(run.codec, header.fileSize());
        run.codec.copy_with_crc = false;
        run.check(copied);
    }
    // The decoder takes a failed read for the end of the data: no entry to keep or to test.
    if (run.archive.failed()) run.fatalError(13, run.archiveName);
    if (command == 'E') {
        if (!run.working.close()) run.fatalError(14, run.outputPath);
        run.workingIsOutput = false;
        if (dosfs::setDateTime(run.outputPath, header.date(), header.time()) != 0 ||
            dosfs::setAttributes(run.outputPath,
                                 static_cast<std::uint8_t>(header.attributeWord())) != 0)
            run.screen.showStatus("Date or attributes not set", run.outputPath);
    } else if (command == 'P') {
        if (toPagerFile && !run.working.flush()) run.fatalError(14, run.outputPath);
        if (sw.v != 2) print("\n");
    }
    if (header.hasCrc() && header.crc() != run.codec.crc) {
        run.exitStatus = 1;
        run.screen.out("CRC err\n");
    } else if (!(command == 'P' && sw.v == 0)) {
        run.screen.window(command == 'T' ? " Tested " : " Done !");
    }
}

}  // namespace

bool prepareOutputPath(Run& run, const std::string& path, const engine::EntryHeader& header) {
    if (!prepareDirectories(run, path)) return false;
    std::optional<dosfs::FileInfo> existing = dosfs::stat(path);
    if (!existing) return true;
    if ((existing->attributes & dosfs::attr::ReadOnly) &&
        existing->attributes != header.attributeWord()) {
        run.screen.err("'" + path + "' " + std::string(messageText(25)) + "\n");
        return false;
    }
    char overwrite = 'Y';
    std::uint32_t existingTime = std::uint32_t{existing->date} << 16 | existing->time;
    if (!run.switches().c && existingTime >= header.dateTime()) overwrite = 'N';
    if (overwrite == 'Y' && !run.switches().m) {
        run.screen.err("'" + path + "' : " + std::string(messageText(21)));
        overwrite = askYesNo(run);
    }
    if (overwrite == 'N') return false;
    if (existing->attributes & dosfs::attr::ReadOnly)
        dosfs::setAttributes(path, dosfs::attr::Archive);
    return true;
}

std::vector<std::string> safeComponents(std::string_view storedName) {
    std::vector<std::string> parts;
    if (storedName.empty() || storedName[0] == '\\' || storedName[0] == '/') return {};
    std::size_t start = 0;
    while (true) {
        std::size_t end = storedName.find_first_of("\\/", start);
        std::string_view part = storedName.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        bool onlyDots = part.find_first_not_of('.') == std::string_view::npos;
        if (onlyDots || part.find(':') != std::string_view::npos) return {};
        parts.emplace_back(part);
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

bool matchEntry(std::vector<SelectionEntry>& selection, std::string_view storedName,
                bool pathsMustMatch) {
    std::string directory(storedName);
    std::string pattern = makePattern(directory);
    bool selected = false;
    for (SelectionEntry& entry : selection) {
        if ((pathsMustMatch || !entry.directory.empty()) &&
            mbCompare(entry.directory, directory) != 0)
            continue;
        if (!patternMatches(entry.pattern, pattern)) continue;
        ++entry.matches;
        selected = true;
    }
    return selected;
}

char askYesNo(Run& run) {
    Terminal& terminal = run.screen.terminal();
    bool fromTerminal = terminal.interactive() && ::isatty(0);
    char answer = 'N';
    while (true) {
        run.checkBreak();
        int key = -1;
        if (fromTerminal) {
            // A blocked key read would not notice Ctrl+C: wait in short steps instead.
            if (!terminal.keyWaiting()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                continue;
            }
            key = terminal.readKey();
            if (key == 0) {  // the scan code of an extended key follows
                terminal.readKey();
                continue;
            }
        } else {
            pollfd in{0, POLLIN, 0};
            int ready = ::poll(&in, 1, 100);
            if (ready < 0 && errno != EINTR) break;  // no input to read: answer N
            if (ready <= 0) continue;
            unsigned char byte = 0;
            ssize_t got = ::read(0, &byte, 1);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;  // end of the input
            key = byte;
        }
        if (key == 'y' || key == 'Y') {
            answer = 'Y';
            break;
        }
        if (key == 'n' || key == 'N') break;
    }
    run.screen.err(std::string(1, answer) + "\n");
    return answer;
}

std::uint32_t extractEntries(Run& run, engine::ByteSink* output) {
    const char command = run.line.command;
    SwitchSet& sw = run.switches();
    run.screen.selectMessageWindow();
    openAtFirstHeader(run);
    run.screen.showStatus("Packed Source", run.archiveName);
    StandardOutputSink standardOutput(run.screen);
    engine::ByteSink* printSink = output ? output : &standardOutput;
    auto print = [&](std::string_view text) {
        printSink->write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    };
    if (command == 'P' && sw.v == 1) print("Extract from '" + run.archiveName + "'\n");

    std::uint32_t expanded = 0;
    engine::EntryHeader header;
    while (true) {
        run.checkBreak();
        std::optional<engine::HeaderNames> names = engine::readHeader(run.archive, header);
        if (!names) {
            // A failed read is no end of the archive: its later entries would go unseen.
            if (run.archive.failed()) run.fatalError(13, run.archiveName);
            break;
        }
        std::string stored = normalised(names->fullName);
        std::uint64_t nextHeader = run.archive.position() + header.packedSize();
        if (!matchEntry(run.line.selection, stored, sw.p != 0)) {
            if (!run.archive.seek(nextHeader)) run.fatalError(5, run.archiveName);
            continue;
        }
        std::string shownName = stored;
        if (command == 'E') {
            run.outputPath = outputPathFor(run, stored);
            if (run.outputPath.empty()) {
                run.screen.window("Skipped : '" + stored + "' : Unsafe path\n");
            } else if (prepareOutputPath(run, run.outputPath, header)) {
                shownName = run.outputPath;
            } else {
                run.outputPath.clear();
            }
            if (run.outputPath.empty()) {
                if (!run.archive.seek(nextHeader)) run.fatalError(5, run.archiveName);
                continue;
            }
        }
        std::string_view method = header.method();
        bool coded = method == engine::kMethodCoded;
        if (!coded && method != engine::kMethodStored) {
            run.screen.window("Skipped : '" + shownName + "' : Unknown method\n");
        } else if (command == 'T' && !header.hasCrc()) {
            run.screen.window("Skipped : '" + stored + "' : CRC not supported\n");
        } else {
            ++expanded;
            expandEntry(run, header, stored, printSink, output != nullptr);
        }
        if (!run.archive.seek(nextHeader)) run.fatalError(5, run.archiveName);
    }
    run.archive.discard();
    return expanded;
}

void printEntries(Run& run) {
    SwitchSet& sw = run.switches();
    if (sw.v == 0) {
        extractEntries(run);
        return;
    }
    run.outputPath = sw.workDirectory + "TBCRUSH.TMP";
    run.working.attach(run.openOrFail(run.outputPath, OpenMode::Exclusive, 7));
    run.workingIsOutput = true;
    run.codec.output_name = run.outputPath;
    std::uint32_t expanded = extractEntries(run, &run.working);
    if (!run.working.close()) run.fatalError(14, run.outputPath);
    if (expanded > 0) {
        runCommandLine(&run.screen.terminal(), sw.pager + " " + dosfs::hostPath(run.outputPath));
    }
    dosfs::remove(run.outputPath);
    run.workingIsOutput = false;
}

}  // namespace tb::archiver
