// The archiver's numbered messages: one table of 26 texts (every one a single blank), shown with
// the fatal errors, the notices and the questions. The coding engine reports its failures with
// the same numbers, so the driver hands them on as they come (EngineError is this enumeration).
#pragma once

namespace tb::engine {

enum class Message : int {
    None = 0,                    // no message: success (text 0 is never shown)
    NoArchiveName = 3,           // no archive name on the command line
    ArchiveNotOpened = 5,        // the archive cannot be opened or found, or an update got
                                 // wildcards in its name
    BackupNotMade = 6,           // the old archive cannot take its backup name (updates here
                                 // make no backup, so this one is never raised)
    TemporaryNotCreated = 7,     // the temporary archive or the pager file cannot be created
    NameStoredTwice = 8,         // two different files would be stored under one name
    FileListNotGrown = 9,        // the file list cannot grow (never raised: it grows as needed)
    PathTooLong = 10,            // a search path beyond 80 characters, or a stored name beyond 76
    NothingFound = 11,           // nothing collected or selected; no header in an archive's first
                                 // 2048 bytes; a damaged old archive
    ArchiveNotReplaced = 12,     // the new archive cannot take the archive's name
    ShortRead = 13,              // a file cannot be opened, a read fails or gives fewer bytes, or a
                                 // source changed while it was packed
    WriteFailed = 14,            // a write, a flush, a cut or the end mark failed
    NoMemory = 15,               // memory for the file list or the coder's tables cannot be had
    UnknownSwitch = 16,          // a switch character outside the switch table
    Interrupted = 17,            // Ctrl-Break, Ctrl+C or a terminating signal
    NameUnmatched = 18,          // the report of a name that selected nothing
    CopyBackFailed = 19,         // the line before the error of a failed copy back
    OverwriteQuestion = 21,      // the question before an existing file is replaced
    MakeDirectoryQuestion = 22,  // the question before a missing directory is made
    DirectoryFailed = 23,        // a directory cannot be made, or a path component is a file
    AccessRefused = 25,          // the system refused access; also the read-only notice
};

// The number of texts in the table (0 to 25).
inline constexpr int kMessageCount = 26;

// The number of a message in the table.
constexpr int numberOf(Message message) { return static_cast<int>(message); }

}  // namespace tb::engine
