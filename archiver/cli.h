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

// How A, U and M collect files below a named directory (the r switch).
enum class Recursion : std::uint8_t {
    NamedDirectoryOnly = 0,  // the files of the named directory
    Subdirectories = 1,      // and of every subdirectory, each name tested against the pattern
    WholeSubtrees = 2,       // the wildcards pick files and subdirectories; a subdirectory whole
};

// What P writes, and where (the v switch).
enum class PrintTarget : std::uint8_t {
    StandardOutput = 0,  // the entries' bytes with a head and a tail line each, no pager
    PagerWithHeads = 1,  // a pager file: a line naming the archive, a head and a tail per entry
    PagerBare = 2,       // a pager file of the entries' bytes alone
};

// The ten switches, each 0, 1 or 2 as the command line set them, read through the named
// accessors below, and the three texts that go with them.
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

    Recursion recursion() const { return static_cast<Recursion>(r); }
    bool pathsMustMatch() const { return p != 0; }
    bool withPaths() const { return x != 0; }
    bool noQuestions() const { return m != 0; }
    bool everyAttribute() const { return a != 0; }
    bool ignoreDates() const { return c != 0; }
    bool ticksHidden() const { return n != 0; }
    bool datesTheArchive() const { return t != 0; }
    PrintTarget printTarget() const { return static_cast<PrintTarget>(v); }
    bool inWorkDirectory() const { return w != 0; }

    // What the commands set themselves: A compares no dates (c raised by one), E and T print
    // nothing through a pager, P to the console shows no ticks.
    void raiseIgnoreDates() { ++c; }
    void printToStandardOutput() { v = 0; }
    void hideTicks() { n = 1; }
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

// The command, each one the upper-case letter it is typed as.
enum class Command : char {
    Extract = 'E',
    ExtractX = 'X',  // another letter for Extract, turned into it before the run
    Test = 'T',
    Print = 'P',
    Add = 'A',
    Update = 'U',
    Move = 'M',
    List = 'L',
    ListWithPaths = 'V',
    InertD = 'D',  // D, F and S are accepted and do nothing
    InertF = 'F',
    InertS = 'S',
};

struct CommandLine {
    Command command = Command::List;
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
