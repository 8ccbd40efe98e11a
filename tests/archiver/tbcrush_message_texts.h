// What tbcrush shows for each of its message numbers, as the user reads it, and the lines its
// error routine and its questions make of them: the expectations of the tests, written out
// here once rather than taken from the program.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace tb::testing {

inline constexpr std::array<std::string_view, 26> kMessageTexts = {
    "No error",
    "(not used)",
    "(not used)",
    "No archive name given",
    "(not used)",
    "Archive not found or unreadable (an update takes no wildcards)",
    "Cannot give the archive its backup name",
    "Cannot create the work file",
    "Two files would be stored under one name",
    "The file list cannot grow: out of memory",
    "Path too long",
    "Nothing selected, or not an archive (no header found)",
    "Cannot put the new archive in place of the old one",
    "Cannot read the file, or it changed while it was packed",
    "Cannot write the file (disk full or not writable)",
    "Out of memory",
    "Unknown switch (switches are lower case: r p x m a c n t v w k)",
    "Interrupted by Ctrl+C or a signal",
    "Nothing matches this name",
    "Copy back failed: the archive is as before, the new one is kept",
    "(not used)",
    "already exists; replace it? (Y replaces it, N keeps it) ",
    "has a missing directory; make it? (Y makes it, N skips the file) ",
    "Cannot make the directory (or a file has its name)",
    "(not used)",
    "Access denied (read-only, locked or in use)",
};

inline std::string messageOf(int number) {
    return std::string(kMessageTexts[static_cast<std::size_t>(number)]);
}

// The error routine's lines on the standard error stream: "\n<text>" and " : '<name>'" when a
// name is given, then "\n".
inline std::string fatalReport(int number) { return "\n" + messageOf(number) + "\n"; }
inline std::string fatalReport(int number, std::string_view name) {
    return "\n" + messageOf(number) + " : '" + std::string(name) + "'\n";
}

// A question of E about path (21 overwrite, 22 make a directory), answered with answer.
inline std::string questionLine(std::string_view path, int number, char answer) {
    return "'" + std::string(path) + "' : " + messageOf(number) + answer + "\n";
}

// The report of a name that selected nothing (message 18).
inline std::string unmatchedLine(std::string_view name) {
    return messageOf(18) + " : '" + std::string(name) + "'\n";
}

}  // namespace tb::testing
