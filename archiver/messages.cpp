// The texts of the archiver's numbered messages: what a fatal error, a notice or a question
// tells the user. The numbers are fixed (the man page's table gives them); the texts say what
// happened in a few words.
#include "archiver/messages.h"

#include <array>

namespace tb::archiver {

namespace {

// Numbers 0 to 25. The numbers never raised keep a text all the same, so that every number of
// the table has one. The two questions end with a blank: the answer is written right after them.
constexpr std::array<std::string_view, kMessageCount> kTexts = {
    "No error",                                                           // 0
    "(not used)",                                                         // 1
    "(not used)",                                                         // 2
    "No archive name given",                                              // 3
    "(not used)",                                                         // 4
    "Archive not found or unreadable (an update takes no wildcards)",     // 5
    "Cannot give the archive its backup name",                            // 6
    "Cannot create the work file",                                        // 7
    "Two files would be stored under one name",                           // 8
    "The file list cannot grow: out of memory",                           // 9
    "Path too long",                                                      // 10
    "Nothing selected, or not an archive (no header found)",              // 11
    "Cannot put the new archive in place of the old one",                 // 12
    "Cannot read the file, or it changed while it was packed",            // 13
    "Cannot write the file (disk full or not writable)",                  // 14
    "Out of memory",                                                      // 15
    "Unknown switch (switches are lower case: r p x m a c n t v w k)",    // 16
    "Interrupted by Ctrl+C or a signal",                                  // 17
    "Nothing matches this name",                                          // 18
    "Copy back failed: the archive is as before, the new one is kept",    // 19
    "(not used)",                                                         // 20
    "already exists; replace it? (Y replaces it, N keeps it) ",           // 21
    "has a missing directory; make it? (Y makes it, N skips the file) ",  // 22
    "Cannot make the directory (or a file has its name)",                 // 23
    "(not used)",                                                         // 24
    "Access denied (read-only, locked or in use)",                        // 25
};

}  // namespace

std::string_view messageText(Message message) {
    int number = numberOf(message);
    if (number < 0 || number >= kMessageCount) return {};
    return kTexts[static_cast<std::size_t>(number)];
}

Message messageFor(engine::EngineError error) {
    switch (error) {
        case engine::EngineError::None:
            return Message::None;
        case engine::EngineError::ShortRead:
            return Message::ShortRead;
        case engine::EngineError::WriteFailed:
            return Message::WriteFailed;
        case engine::EngineError::NoMemory:
            return Message::NoMemory;
        case engine::EngineError::Interrupted:
            return Message::Interrupted;
    }
    return Message::None;
}

}  // namespace tb::archiver
