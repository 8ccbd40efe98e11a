// tbcrush's main flow over one or more archives.
#include "archiver/driver.h"

#include <cstdlib>
#include <optional>

#include "archiver/cli.h"
#include "archiver/extract.h"
#include "archiver/listing.h"
#include "archiver/names.h"
#include "archiver/run_state.h"
#include "archiver/update.h"
#include "platform/dosfs.h"
#include "platform/signals.h"

namespace tb::archiver {

namespace {

// On Linux "-" introduces options, so it is the switch character, and a word that begins with
// "/" is an absolute name.
constexpr char kSwitchCharacter = '-';
constexpr std::uint8_t kAllFiles = 7;

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

void runCommand(Run& run) {
    switch (run.line.command) {
        case Command::Add:
        case Command::Update:
        case Command::Move:
            updateArchive(run);
            break;
        case Command::Extract:
        case Command::Test:
            extractEntries(run);
            break;
        case Command::Print:
            printEntries(run);
            break;
        case Command::List:
        case Command::ListWithPaths:
            listEntries(run);
            break;
        default:
            break;  // F, D and S do nothing
    }
    run.screen.err("\n");
}

// For the reading commands: every file that matches the archive name, in search order.
void runOnMatchingArchives(Run& run) {
    const std::string pattern = run.archiveName;
    std::string directory = pattern;
    cutToDirectory(directory);
    dosfs::Finder finder;
    dosfs::FindEntry entry;
    bool any = false;
    std::vector<std::string> names;
    for (bool more = finder.first(pattern, kAllFiles, entry); more; more = finder.next(entry)) {
        if (entry.attributes & dosfs::attr::Directory) continue;
        names.push_back(entry.name);
        any = true;
    }
    if (!any) run.fatalError(Message::ArchiveNotOpened, pattern);
    for (const std::string& name : names) {
        run.checkBreak();
        run.archiveName = directory + name;
        runCommand(run);
    }
}

// After E, T, P and S: error 11 when no name selected anything, else one line for every name
// that selected nothing.
void reportSelection(Run& run) {
    std::uint64_t total = 0;
    for (const SelectionEntry& entry : run.line.selection) total += entry.matches;
    if (total == 0) run.fatalError(Message::NothingFound);
    run.reportUnmatched();
}

int runParsed(Run& run) {
    CommandLine& line = run.line;
    for (const std::string& name : line.refused) run.screen.showStatus("refused", name);
    if (line.error != Message::None) run.fatalError(line.error);
    if (!line.archiveName) run.fatalError(Message::NoArchiveName);
    finishCommandLine(line);
    run.archiveName = *line.archiveName;
    SwitchSet& sw = line.switches;
    switch (line.command) {
        case Command::Add:
            sw.raiseIgnoreDates();
            break;
        case Command::ExtractX:
            line.command = Command::Extract;
            sw.printToStandardOutput();
            break;
        case Command::Extract:
            sw.printToStandardOutput();
            break;
        case Command::Test:
            run.codec.test_only = true;
            sw.printToStandardOutput();
            break;
        default:
            break;
    }
    if (line.modifying) {
        if (run.archiveName.find_first_of("*?") != std::string::npos)
            run.fatalError(Message::ArchiveNotOpened, run.archiveName);
        runCommand(run);
    } else {
        runOnMatchingArchives(run);
    }
    Command command = line.command;
    if (command == Command::Extract || command == Command::Test || command == Command::Print ||
        command == Command::InertS)
        reportSelection(run);
    return run.exitStatus;
}

}  // namespace

int runArchiver(Terminal& terminal, const std::vector<std::string>& args) {
    Screen screen(terminal);
    screen.drawPicture();
    CommandLine line =
        parseCommandLine(args, environment("TMP"), environment("MOXEN"), kSwitchCharacter);
    Run run(terminal, std::move(line));
    try {
        return runParsed(run);
    } catch (const FatalExit& exit) {
        return exit.code;
    } catch (const ProgramEnd&) {
        // SIGTERM or SIGHUP, or the end of input, seen inside a key wait: the same end as at a
        // block or file wait.
        try {
            run.fatalError(Message::Interrupted);
        } catch (const FatalExit& exit) {
            return exit.code;
        }
    }
    return 2;
}

}  // namespace tb::archiver
