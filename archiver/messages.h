// The archiver's numbered messages: one table of 26 texts, shown with the fatal errors, the
// notices and the questions, and the message each failure of the coding engine is shown with.
#pragma once

#include <string_view>

#include "archiver/engine/codec_context.h"

namespace tb::archiver {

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

// The text of a message of the table: a few words on what happened (the two questions end in a
// blank, since the answer follows). Empty for a number outside the table.
std::string_view messageText(Message message);

// The message a failed engine operation is reported with: ShortRead 13, WriteFailed 14,
// NoMemory 15, Interrupted 17 (None: None).
Message messageFor(engine::EngineError error);

}  // namespace tb::archiver
