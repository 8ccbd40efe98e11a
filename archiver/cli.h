// The archiver's command line: the command letter, the switch set, the environment defaults
// (TMP, MOXEN), the archive name, the base directory and the selection list of file names.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archiver/messages.h"

namespace tb::archiver {

// The ten switches, each 0, 1 or 2, and the three texts that go with them.
struct SwitchSet {
    std::uint8_t r = 0;  // collecting: 0 named directory, 1 subdirectories too, 2 whole subtrees
    std::uint8_t p = 0;  // extraction matching: directory parts must be equal
    std::uint8_t x = 0;  // store and extract paths
    std::uint8_t m = 0;  // E asks no questions
    std::uint8_t a = 0;  // collect hidden, system and read-only files too
    std::uint8_t c = 0;  // no date comparison
    std::uint8_t n = 0;  // no progress dots and ticks
    std::uint8_t t = 0;  // archive gets the date of its newest entry
    std::uint8_t v = 0;  // P through the pager (2: without head and tail lines)
    std::uint8_t w = 0;  // temporary archive in the work directory, copied back
    std::string pager = "less";
    std::string workDirectory;  // empty: the current directory
    std::string keyword;        // accepted, without effect

    // The switch named by letter (one of "rpxmacntvw"), or nullptr.
    std::uint8_t* byLetter(char letter);
};

// Parses one switch word (without its leading switch character or '-') into switches.
// Returns false at the first character outside the switch table (error 16); switches parsed
// before it keep their new values.
bool parseSwitchWord(std::string_view word, SwitchSet& switches);

// Applies the environment defaults: tmp (the value of TMP, when set) becomes the work directory
// and sets w; moxen (the value of MOXEN, when set) is split into words at blanks and backspaces,
// each word's leading '-' or '/' skipped (MOXEN holds nothing but switches, so either may begin
// them) and the rest parsed as a switch word. Returns false on a character outside the switch
// table (error 16).
bool applyEnvironment(const std::optional<std::string>& tmp,
                      const std::optional<std::string>& moxen, SwitchSet& switches);

// One selected file name: its directory part (empty, or ending in '\' or ':'), the 11-character
// pattern of its base name, and how many files or entries it selected.
struct SelectionEntry {
    std::string directory;
    std::string pattern;
    std::uint32_t matches = 0;
};

constexpr std::size_t kMaxSelections = 64;
constexpr std::string_view kCommandLetters = "EXTDLVAUMFPS";
constexpr std::string_view kModifyingLetters = "AUMFD";

struct CommandLine {
    char command = 'L';
    bool modifying = false;
    SwitchSet switches;
    std::optional<std::string> archiveName;  // upper case, '\' separators, ".LIS" added
    std::optional<std::string> baseDirectory;
    std::vector<SelectionEntry> selection;  // at most kMaxSelections
    std::vector<std::string> refused;       // names beyond the 64th, in order
    Message error = Message::None;          // or what ended parsing (UnknownSwitch)
};

// Parses the arguments (without the program name): the command word, then the environment
// defaults (already read by the caller: tmp and moxen), then the other arguments in order. A
// word that begins with the switch character or '-' is a switch word; every other word is a
// name, so with '-' as the switch character "/home/me/arc.lis" is an absolute archive name.
// Stops at the first switch error (error = UnknownSwitch). Does not add "*.*" and does not finish
// the work directory; see finishCommandLine.
CommandLine parseCommandLine(const std::vector<std::string>& args,
                             const std::optional<std::string>& tmp,
                             const std::optional<std::string>& moxen, char switchCharacter = '-');

// After a successful parse: with no file names (and a command other than D) selects "*.*";
// appends '\' to a work directory that ends in neither '\' nor ':'.
void finishCommandLine(CommandLine& line);

// Adds a file name (already upper-cased, '\' separators) to the selection. Returns false, adding
// nothing, when the list is full.
bool addSelection(std::vector<SelectionEntry>& selection, std::string name);

}  // namespace tb::archiver
