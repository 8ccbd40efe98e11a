// tbpurge: lists the stored diskettes, shows the notes of the one picked, and on Y erases its
// archive from the Storage.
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

struct PurgeArguments {
    std::string pattern;              // the archives to list
    std::optional<std::string> sort;  // "nnn" name order, "ddd" date order
    std::string parkedNotes;          // where the user's notes are parked: never listed
};
// The arguments (without the program name): pattern, optional sort. Nothing without a pattern.
std::optional<PurgeArguments> purgeArguments(const std::vector<std::string>& args);

// tbpurge ends with this code in every case.
constexpr int kPurgeExitCode = 1;

// The whole run on the terminal in the current folder, the command lines going to `run`.
// A "logofile" in the folder must have been parked by the caller. An archive that cannot be
// deleted keeps its entry (with a beep and the reason on the screen). Returns kPurgeExitCode.
int runPurge(Terminal& t, const PurgeArguments& arguments, const CommandRunner& run);

extern const std::string_view kPurgeUsage;

}  // namespace tb::browse
