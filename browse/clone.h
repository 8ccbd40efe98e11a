// tbclone: lists the stored diskettes, shows the notes of the one picked, and on Y writes it
// onto diskettes through tbcrush and tbimage.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/shell.h"

namespace tb {
class Terminal;
}

namespace tb::browse {

struct CloneArguments {
    std::string drive;                // "a" or "b" (either case); anything else writes nothing
    std::string pattern;              // the archives to list
    std::optional<std::string> sort;  // "nnn" name order, "ddd" date order
    std::string parkedNotes;          // where the user's notes are parked: never listed
};
// The arguments (without the program name): drive, pattern, optional sort. Nothing when
// fewer than two are given.
std::optional<CloneArguments> cloneArguments(const std::vector<std::string>& args);

// The exit codes: after Esc, and when no file matches the pattern (or arguments are missing).
constexpr int kCloneLeft = 0;
constexpr int kCloneNothingListed = 1;

// The whole run on the terminal in the current folder, the command lines going to `run`.
// A "logofile" in the folder must have been parked by the caller. No match: kCloneNothingListed
// with the start screen left as drawn. Esc: the screen cleared, kCloneLeft.
int runClone(Terminal& t, const CloneArguments& arguments, const CommandRunner& run);

// The help text of tbclone.
extern const std::string_view kCloneUsage;

}  // namespace tb::browse
