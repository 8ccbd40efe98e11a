// One run of the archiver: the parsed command line, the open files and their names, the coding
// context, the picture, and the one error routine that cleans up and ends the run.
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "archiver/cli.h"
#include "archiver/engine/codec_context.h"
#include "archiver/file_stream.h"
#include "archiver/messages.h"
#include "archiver/screen.h"
#include "platform/beneath.h"
#include "platform/durable.h"

namespace tb::archiver {

// Thrown by fatalError after the cleanup; main() returns its exit code (2, or 3 when the copy of
// the temporary archive over the archive failed).
struct FatalExit {
    int code;
};

// How a guarded open opens its file.
enum class OpenMode {
    Read,       // an existing file, for reading
    Write,      // created or truncated, for writing
    Exclusive,  // a new file only, for reading and writing; an existing one is refused
};

// Invariant: every slot is open exactly while its file is in use, and the names beside them are
// current, so that fatalError can close, delete and restore at any moment.
class Run {
public:
    Run(Terminal& terminal, CommandLine line);
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

    Screen screen;
    ProgressDisplay progress;
    CommandLine line;  // command, switches, names and the selection list
    SwitchSet& switches() { return line.switches; }
    engine::CodecContext codec;

    // The three stream slots.
    FileStream archive;    // the archive being read, or the copy of the new archive being
                           // written beside it during the copy back
    FileStream temporary;  // the temporary archive being written
    FileStream working;    // the source being packed, or the output file being written

    std::string archiveName;       // the archive of the current command, as the user named it
    std::string archiveFile;       // the file an update reads and replaces: archiveName, or
                                   // where it leads when it is a symbolic link
    std::string temporaryName;     // the temporary archive ("moxen.)2(")
    std::string copyName;          // the copy of the new archive beside the archive (copy back)
    std::string outputPath;        // E's output file, or P's pager file
    bool temporaryExists = false;  // the temporary archive exists on disk (open or closed)
    bool copyExists = false;       // copyName exists on disk (open or closed)
    bool workingIsOutput = false;  // outputPath is a file this run is writing (deleted by
                                   // fatalError, also once its slot is closed)
    bool copyBack = false;         // the temporary archive is being copied over the archive
    beneath::Replacement output;   // E's work file, renamed over its output path once complete
    std::set<std::pair<std::uint64_t, std::uint64_t>> sweptFolders;  // output folders rid of
                                                                     // dead work files
    durable::FolderLock archiveLock, workLock;  // held by an update from start to end
    int exitStatus = 0;                         // 0, or 1 after a CRC error or an unmatched name
    bool listingCleared = false;  // a listing has cleared the picture; later archives follow it

    // Cleans up and throws FatalExit (see the .cpp for the order of the steps). name: the name
    // shown with the message, if any.
    [[noreturn]] void fatalError(Message message,
                                 std::optional<std::string_view> name = std::nullopt);
    // One line "<NameUnmatched> : '<name>'" on the standard error stream for every selection entry
    // that selected nothing; the exit status becomes 1 when there is one.
    void reportUnmatched();
    // Raises error 17 when Ctrl+C (or SIGTERM/SIGHUP) has arrived.
    void checkBreak();
    // fatalError for a failed engine operation; nothing when it succeeded.
    void check(const engine::CodecResult& result);

    // Opens path as the mode says and returns the descriptor. On failure raises AccessRefused
    // when the system refused access (EACCES, EPERM, ETXTBSY, EBUSY), otherwise error, with
    // shown as the name (the path when none is given).
    int openOrFail(std::string_view path, OpenMode mode, Message error,
                   std::optional<std::string_view> shown = std::nullopt);
};

// True for the errno values that count as access refused (error 25).
bool isAccessRefused(int error);

}  // namespace tb::archiver
