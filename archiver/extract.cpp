// Extracting, testing and printing the entries of an archive.
#include "archiver/extract.h"

#include <algorithm>
#include <cerrno>
#include <random>

#include "archiver/engine/archive_format.h"
#include "archiver/engine/codec.h"
#include "archiver/names.h"
#include "platform/beneath.h"
#include "platform/dosfs.h"
#include "platform/durable.h"
#include "platform/fd.h"
#include "platform/input_wait.h"
#include "platform/shell.h"
#include "platform/signals.h"

namespace tb::archiver {

namespace {

constexpr std::size_t kHeaderSearchBytes = 2048;

// The standard output as the engine's sink: a write that fails there (a full disk, a closed
// pipe) fails the entry, so that a cut print never passes for a whole one.
class StandardOutputSink : public engine::ByteSink {
public:
    explicit StandardOutputSink(Screen& screen) : screen_(screen) {}
    bool write(const std::uint8_t* data, std::size_t count) override {
        return screen_.out(std::string_view(reinterpret_cast<const char*>(data), count));
    }

private:
    Screen& screen_;
};

// Opens the archive and moves to its first header; the archive's name becomes input_name.
void openAtFirstHeader(Run& run) {
    run.archive.attach(run.openOrFail(run.archiveName, OpenMode::Read, Message::ArchiveNotOpened));
    std::vector<std::uint8_t> start(kHeaderSearchBytes);
    start.resize(run.archive.read(start.data(), start.size()));
    std::optional<std::size_t> first = engine::findFirstHeader(start);
    if (!first) run.fatalError(Message::NothingFound, run.archiveName);
    if (!run.archive.seek(*first)) run.fatalError(Message::ArchiveNotOpened, run.archiveName);
    run.codec.input_name = run.archiveName;
}

// The stored name with '/' turned into '\', so that both separate directories.
std::string normalised(std::string_view stored) {
    std::string name(stored);
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

// The components under the base directory that E writes a stored name to: with x on the whole
// stored path, with x off its base name alone (so a rooted or drive name is fine then). Empty
// when they would leave the base directory or name a file DOS could not create.
std::vector<std::string> outputParts(const Run& run, const std::string& stored) {
    if (run.line.switches.withPaths()) return safeComponents(stored);
    std::vector<std::string> parts = safeComponents(stored.substr(baseNameStart(stored)));
    return parts.size() == 1 ? parts : std::vector<std::string>{};
}

// True for the names of the work files an update makes and removes as its own leftovers: an
// entry written under one of them would be taken for a killed run's remains.
bool isWorkName(const std::string& name) {
    const std::string mapped = dosfs::mapComponent(name);
    return mapped == "MOXEN.)1(" || mapped == "MOXEN.)2(";
}

// Creates every missing directory of the first `limit` characters of path (the base
// directory, whose links are the user's own), asking first unless the answer is Y already.
// False when the user declined.
bool prepareDirectories(Run& run, const std::string& path, std::size_t limit, char& makeAnswer) {
    std::size_t scan = 0;
    if (path.size() >= 2 && path[1] == ':') scan = 2;
    if (scan < path.size() && path[scan] == '\\') ++scan;
    for (std::size_t slash = mbFind(std::string_view(path).substr(scan), '\\');
         slash != std::string_view::npos && scan + slash < limit;
         slash = mbFind(std::string_view(path).substr(scan), '\\')) {
        std::string directory = path.substr(0, scan + slash);
        scan += slash + 1;
        std::optional<dosfs::FileInfo> info = dosfs::stat(directory);
        if (info && info->directory) continue;
        if (info) run.fatalError(Message::DirectoryFailed, directory);
        if (makeAnswer == 'N') {
            run.screen.err("'" + path +
                           "' : " + std::string(messageText(Message::MakeDirectoryQuestion)));
            makeAnswer = askYesNo(run);
            if (makeAnswer == 'N') return false;
        }
        if (dosfs::makeDirectory(directory) != 0)
            run.fatalError(Message::DirectoryFailed, directory);
    }
    return true;
}

}  // namespace

OutputPlace::Answer placeOutput(Run& run, const std::vector<std::string>& parts,
                                const std::string& path, const engine::EntryHeader& header,
                                OutputPlace& place) {
    const std::string base = run.line.baseDirectory.value_or("");
    char makeAnswer = run.switches().noQuestions() ? 'Y' : 'N';
    if (!prepareDirectories(run, path, base.size(), makeAnswer)) return OutputPlace::Declined;
    if (beneath::openBase(base, place.folder) != 0) run.fatalError(Message::DirectoryFailed, base);
    // Below the base directory no symbolic link is followed: each folder is opened from the
    // one before it, so a link planted in the target cannot lead the entry out of it.
    std::string shown = base;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        shown += parts[i];
        beneath::Entry entry = beneath::look(place.folder.get(), parts[i]);
        using Kind = beneath::Entry::Kind;
        if (entry.kind == Kind::Link) return OutputPlace::Unsafe;
        if (entry.kind == Kind::File || entry.kind == Kind::Other)
            run.fatalError(Message::DirectoryFailed, shown);
        if (entry.kind == Kind::Missing) {
            if (makeAnswer == 'N') {
                run.screen.err("'" + path +
                               "' : " + std::string(messageText(Message::MakeDirectoryQuestion)));
                makeAnswer = askYesNo(run);
                if (makeAnswer == 'N') return OutputPlace::Declined;
            }
            if (beneath::makeFolder(place.folder.get(), entry.hostName) != 0)
                run.fatalError(Message::DirectoryFailed, shown);
        }
        fd::UniqueFd below;
        int error = beneath::openFolder(place.folder.get(), entry.hostName, below);
        if (error == ELOOP) return OutputPlace::Unsafe;
        if (error != 0) run.fatalError(Message::DirectoryFailed, shown);
        place.folder = std::move(below);
        shown += "\\";
    }
    // Once per folder and run: the work files a killed extraction left there go.
    std::optional<durable::FileStamp> folder = durable::stampOf(place.folder.get());
    if (folder && run.sweptFolders.insert({folder->device, folder->inode}).second) {
        beneath::removeDeadWorkFiles(place.folder.get(), [&](const std::string& name) {
            run.screen.err("Leftover work file removed : '" + shown + name + "'\n");
        });
    }
    place.existing = beneath::look(place.folder.get(), parts.back());
    const beneath::Entry& existing = place.existing;
    if (existing.kind == beneath::Entry::Kind::Missing) return OutputPlace::Write;
    std::optional<durable::FileStamp> archive = durable::stampOf(run.archive.descriptor());
    if (archive && archive->device == existing.device && archive->inode == existing.inode)
        return OutputPlace::IsTheArchive;
    std::uint8_t attributes = existing.readOnly ? dosfs::attr::ReadOnly : 0;
    attributes |= existing.kind == beneath::Entry::Kind::Folder ? dosfs::attr::Directory
                                                                : dosfs::attr::Archive;
    if ((attributes & dosfs::attr::ReadOnly) && attributes != header.attributeWord()) {
        run.screen.err("'" + path + "' " + std::string(messageText(Message::AccessRefused)) + "\n");
        return OutputPlace::Declined;
    }
    char overwrite = 'Y';
    std::uint32_t existingTime = std::uint32_t{existing.date} << 16 | existing.time;
    if (!run.switches().ignoreDates() && existingTime >= header.dateTime()) overwrite = 'N';
    if (overwrite == 'Y' && !run.switches().noQuestions()) {
        run.screen.err("'" + path + "' : " + std::string(messageText(Message::OverwriteQuestion)));
        overwrite = askYesNo(run);
    }
    return overwrite == 'Y' ? OutputPlace::Write : OutputPlace::Declined;
}

namespace {

// Expands one selected entry into its output (E: a work file in place's folder, renamed to
// run.outputPath once complete; T: nothing; P: printSink, the pager file when toPagerFile) and
// checks its CRC.
void expandEntry(Run& run, const engine::EntryHeader& header, const std::string& stored,
                 engine::ByteSink* printSink, bool toPagerFile, const OutputPlace* place) {
    const Command command = run.line.command;
    SwitchSet& sw = run.switches();
    const PrintTarget target = sw.printTarget();
    const std::string printName(toPagerFile ? run.outputPath : kStandardOutputName);
    auto print = [&](std::string_view text) {
        if (!printSink->write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()))
            run.fatalError(Message::WriteFailed, printName);
    };
    bool coded = header.method() == engine::kMethodCoded;
    // The output of this entry.
    NullSink nothing;
    engine::ByteSink* sink = &nothing;
    run.codec.out_buffering = engine::OutputBuffering::Blocks;
    if (command == Command::Extract) {
        if (place->existing.kind == beneath::Entry::Kind::Folder)
            run.fatalError(Message::WriteFailed, run.outputPath);
        int fd = -1;
        int error = run.output.begin(place->folder.get(), place->existing.hostName, fd);
        if (error != 0)
            run.fatalError(isAccessRefused(error) ? Message::AccessRefused : Message::WriteFailed,
                           run.outputPath);
        run.working.attach(fd);
        run.codec.output_name = run.outputPath;
        sink = &run.working;
    } else if (command == Command::Print) {
        sink = printSink;
        run.codec.output_name = printName;
        if (target != PrintTarget::PagerBare) print("<<< " + stored + " >>>\n");
        // "thiis" is the window's text as it stands, not a typo to mend.
        if (target != PrintTarget::StandardOutput) run.screen.window("thiis" + stored + " ");
        if (!toPagerFile && run.screen.outputIsConsole()) {
            sw.hideTicks();
            run.codec.out_buffering = engine::OutputBuffering::PerByte;
        }
    }
    run.progress.begin(run.codec, header.fileSize(),
                       command == Command::Test ? "Testing " : "Unpacking",
                       sw.ticksHidden() ? engine::Ticks::Hidden : engine::Ticks::Shown);
    // The decoder sees only the entry's own bytes, so that a size claimed far beyond what they
    // can give ends with the CRC error once they are used up.
    LimitedSource entryBytes(run.archive, header.packedSize());
    run.codec.in = coded ? static_cast<engine::ByteSource*>(&entryBytes) : &run.archive;
    // Every byte produced goes out, also the up to 59 bytes of a last match that runs past the
    // header's size (damaged data only): what is written is exactly what the CRC covers.
    run.codec.out = sink;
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
    if (run.archive.failed()) run.fatalError(Message::ShortRead, run.archiveName);
    // Still bytes to produce (as a signed count) when the entry's packed bytes ran out.
    bool cutShort = coded && static_cast<std::int32_t>(header.fileSize()) > 0 &&
                    static_cast<std::int32_t>(run.codec.remaining) > 0;
    bool crcFailed = cutShort || (header.hasCrc() && header.crc() != run.codec.crc);
    if (command == Command::Extract) {
        int fd = run.working.descriptor();
        if (!run.working.flush()) run.fatalError(Message::WriteFailed, run.outputPath);
        if (beneath::setTimeAndReadOnly(fd, dosfs::unpackDateTime(header.date(), header.time()),
                                        (header.attributeWord() & dosfs::attr::ReadOnly) != 0) != 0)
            run.screen.showStatus("Date or attributes not set", run.outputPath);
        if (fd::syncToDisk(fd) != 0 || !run.working.close())
            run.fatalError(Message::WriteFailed, run.outputPath);
        // A damaged entry never takes the place of a file that is there: the old one stays.
        if (crcFailed && place->existing.kind != beneath::Entry::Kind::Missing) {
            run.output.abandon();
        } else if (run.output.commit() != 0) {
            run.fatalError(Message::WriteFailed, run.outputPath);
        }
    } else if (command == Command::Print) {
        if (toPagerFile && !run.working.flush())
            run.fatalError(Message::WriteFailed, run.outputPath);
        if (target != PrintTarget::PagerBare) print("\n");
    }
    if (crcFailed) {
        run.exitStatus = 1;
        run.screen.out("CRC err\n");
    } else if (!(command == Command::Print && target == PrintTarget::StandardOutput)) {
        run.screen.window(command == Command::Test ? " Tested " : " Done !");
    }
}

}  // namespace

std::vector<std::string> safeComponents(std::string_view storedName) {
    std::vector<std::string> parts;
    if (storedName.empty() || storedName[0] == '\\' || storedName[0] == '/') return {};
    std::size_t start = 0;
    while (true) {
        std::size_t end = storedName.find_first_of("\\/", start);
        std::string_view part = storedName.substr(
            start, end == std::string_view::npos ? std::string_view::npos : end - start);
        bool onlyDots = part.find_first_not_of('.') == std::string_view::npos;
        if (onlyDots || part.find(':') != std::string_view::npos || !dosfs::validName(part))
            return {};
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
    // The loop goes on after a match because each selection entry keeps its own count. An entry
    // without a directory selects the name in any directory while p is off; with p on it selects
    // only names that have no directory either.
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
    bool fromTerminal = terminal.interactive() && isTerminal(0);
    fd::UniqueFd tty = fromTerminal ? openControllingTerminal() : fd::UniqueFd();
    // Ctrl+C (or SIGTERM, SIGHUP) seen while waiting: raised as error 17 right after.
    bool signalled = false;
    auto seeSignals = [&] {
        signalled = takeInterrupt() || terminationRequested();
        return signalled;
    };
    char answer = 'N';
    while (true) {
        if (signalled) run.fatalError(Message::Interrupted);
        run.checkBreak();
        int key = -1;
        if (fromTerminal) {
            // The renderer reads the terminal; the wait watches it for a key or a signal.
            if (!terminal.keyWaiting()) {
                if (!tty || waitForInput(tty.get(), seeSignals) == InputWait::Unusable) {
                    terminal.readKey();  // nothing to watch: a plain blocking read
                }
                continue;
            }
            key = terminal.readKey();
            if (key == 0) {  // the scan code of an extended key follows
                terminal.readKey();
                continue;
            }
        } else {
            InputWait wait = waitForInput(0, seeSignals);
            if (wait == InputWait::Signal) continue;
            if (wait == InputWait::Unusable) break;  // no input to read: answer N
            key = readByte(0);
            if (key == kInputSignal) continue;
            if (key == kInputEnd) break;  // the end of the input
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
    const Command command = run.line.command;
    SwitchSet& sw = run.switches();
    run.screen.selectMessageWindow();
    openAtFirstHeader(run);
    run.screen.showStatus("Packed Source", run.archiveName);
    StandardOutputSink standardOutput(run.screen);
    engine::ByteSink* printSink = output ? output : &standardOutput;
    auto print = [&](std::string_view text) {
        printSink->write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    };
    if (command == Command::Print && sw.printTarget() == PrintTarget::PagerWithHeads)
        print("Extract from '" + run.archiveName + "'\n");

    std::uint32_t expanded = 0;
    engine::EntryHeader header;
    while (true) {
        run.checkBreak();
        std::optional<engine::HeaderNames> names = engine::readHeader(run.archive, header);
        if (!names) {
            // A failed read is no end of the archive: its later entries would go unseen.
            if (run.archive.failed()) run.fatalError(Message::ShortRead, run.archiveName);
            break;
        }
        std::string stored = normalised(names->fullName);
        std::uint64_t nextHeader = run.archive.position() + header.packedSize();
        if (!matchEntry(run.line.selection, stored, sw.pathsMustMatch())) {
            if (!run.archive.seek(nextHeader))
                run.fatalError(Message::ArchiveNotOpened, run.archiveName);
            continue;
        }
        std::string shownName = stored;
        OutputPlace place;
        if (command == Command::Extract) {
            std::vector<std::string> parts = outputParts(run, stored);
            OutputPlace::Answer answer = OutputPlace::Unsafe;
            if (!parts.empty() && isWorkName(parts.back())) {
                answer = OutputPlace::WorkName;
            } else if (!parts.empty()) {
                run.outputPath = run.line.baseDirectory.value_or("");
                for (std::size_t i = 0; i < parts.size(); ++i)
                    run.outputPath += (i ? "\\" : "") + parts[i];
                answer = placeOutput(run, parts, run.outputPath, header, place);
            }
            if (answer == OutputPlace::WorkName)
                run.screen.window("Skipped : '" + stored + "' : Name of a work file\n");
            if (answer == OutputPlace::Unsafe)
                run.screen.window("Skipped : '" + stored + "' : Unsafe path\n");
            if (answer == OutputPlace::IsTheArchive)
                run.screen.window("Skipped : '" + run.outputPath + "' : Archive being read\n");
            if (answer != OutputPlace::Write) {
                run.outputPath.clear();
                if (!run.archive.seek(nextHeader))
                    run.fatalError(Message::ArchiveNotOpened, run.archiveName);
                continue;
            }
            shownName = run.outputPath;
        }
        std::string_view method = header.method();
        bool coded = method == engine::kMethodCoded;
        if (!coded && method != engine::kMethodStored) {
            run.screen.window("Skipped : '" + shownName + "' : Unknown method\n");
        } else if (command == Command::Test && !header.hasCrc()) {
            run.screen.window("Skipped : '" + stored + "' : CRC not supported\n");
        } else {
            ++expanded;
            expandEntry(run, header, stored, printSink, output != nullptr, &place);
        }
        if (!run.archive.seek(nextHeader))
            run.fatalError(Message::ArchiveNotOpened, run.archiveName);
    }
    run.archive.discard();
    return expanded;
}

namespace {

// Creates the pager's file exclusively under a fresh name in the work folder ("tb", six random
// letters or digits, ".tmp"), so that no file there is ever opened, replaced or deleted in its
// stead, and one that a killed run left stands in nobody's way. Its name goes to
// run.outputPath; error 7 (or 25) when no such file can be made.
int createPagerFile(Run& run) {
    constexpr std::string_view kLetters = "abcdefghijklmnopqrstuvwxyz0123456789";
    constexpr int kAttempts = 100;
    std::random_device seed;
    std::mt19937 pick(seed());
    int fd = -EEXIST;
    for (int attempt = 0; attempt < kAttempts && fd == -EEXIST; ++attempt) {
        std::string name = "tb";
        for (int i = 0; i < 6; ++i) name += kLetters[pick() % kLetters.size()];
        run.outputPath = run.switches().workDirectory + name + ".tmp";
        fd = dosfs::createExclusive(run.outputPath);
    }
    if (fd < 0)
        run.fatalError(isAccessRefused(-fd) ? Message::AccessRefused : Message::TemporaryNotCreated,
                       run.outputPath);
    return fd;
}

}  // namespace

void printEntries(Run& run) {
    SwitchSet& sw = run.switches();
    if (sw.printTarget() == PrintTarget::StandardOutput) {
        extractEntries(run);
        return;
    }
    run.working.attach(createPagerFile(run));
    run.workingIsOutput = true;
    std::optional<durable::FileStamp> made = durable::stampOf(run.working.descriptor());
    run.codec.output_name = run.outputPath;
    std::uint32_t expanded = extractEntries(run, &run.working);
    if (!run.working.close()) run.fatalError(Message::WriteFailed, run.outputPath);
    if (expanded > 0) {
        runCommandLine(&run.screen.terminal(), sw.pager + " " + dosfs::hostPath(run.outputPath));
    }
    // The name goes only while it still names the file made here.
    std::optional<durable::FileStamp> now = durable::stampOfPath(run.outputPath);
    if (made && now && made->device == now->device && made->inode == now->inode)
        dosfs::remove(run.outputPath);
    run.workingIsOutput = false;
}

}  // namespace tb::archiver
