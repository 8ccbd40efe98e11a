// Parsing the archiver's command line, its switch words and its environment defaults.
#include "archiver/cli.h"

#include <algorithm>

#include "archiver/names.h"
#include "platform/ascii.h"

namespace tb::archiver {

// Turns the archiver's arguments and two environment values into one CommandLine. parseCommandLine
// takes the command letter first, then the environment defaults, then the remaining arguments from
// left to right, and both sources of switches go through parseSwitchWord into the same SwitchSet.
// Later words therefore act on the values earlier ones left. A bad switch ends parsing with an
// error in the result, and finishCommandLine fills in the last defaults once parsing has
// succeeded.
std::uint8_t* SwitchSet::byLetter(char letter) {
    switch (letter) {
        case 'r':
            return &r;
        case 'p':
            return &p;
        case 'x':
            return &x;
        case 'm':
            return &m;
        case 'a':
            return &a;
        case 'c':
            return &c;
        case 'n':
            return &n;
        case 't':
            return &t;
        case 'v':
            return &v;
        case 'w':
            return &w;
        default:
            return nullptr;
    }
}

bool parseSwitchWord(std::string_view word, SwitchSet& switches) {
    std::size_t i = 0;
    while (i < word.size()) {
        char letter = word[i];
        // The keyword takes the rest of the word, even characters that are switch letters, so
        // "ak+x" flips a and stores "+x".
        if (letter == 'k') {
            switches.keyword = std::string(word.substr(i + 1));
            return true;
        }
        std::uint8_t* value = switches.byLetter(letter);
        if (!value) return false;
        char next = i + 1 < word.size() ? word[i + 1] : '\0';
        // An explicit value uses two characters and a bare letter flips between off and on:
        // "r2a-m" sets r to 2 and a to 0, then flips m. This test comes before the text forms of v
        // and w, so their text can't begin with '+', '-' or '2'.
        if (next == '+' || next == '-' || next == '2') {
            *value = next == '+' ? 1 : next == '-' ? 0 : 2;
            i += 2;
        } else if (letter == 'v' && next != '\0') {
            switches.pager = std::string(word.substr(i + 1));
            // A pager name turns v on but keeps a 2 set earlier.
            if (*value == 0) *value = 1;
            i = word.size();
        } else if (letter == 'w' && next != '\0') {
            switches.workDirectory = std::string(word.substr(i + 1));
            *value = 1;
            i = word.size();
        } else {
            *value = *value == 0 ? 1 : 0;
            i += 1;
        }
        // Runs after each r, so r overrides an x given before it, while a later x still counts:
        // from all zeros, "rx" ends with x at 0.
        if (letter == 'r' && switches.r != 0) switches.x = 1;
    }
    return true;
}

bool applyEnvironment(const std::optional<std::string>& tmp,
                      const std::optional<std::string>& moxen, SwitchSet& switches) {
    // TMP goes first so that MOXEN can still change w or name another directory.
    if (tmp) {
        switches.workDirectory = *tmp;
        switches.w = 1;
    }
    if (!moxen) return true;
    std::string_view text = *moxen;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = text.find_first_of(std::string_view(" \b", 2), i);
        if (end == std::string_view::npos) end = text.size();
        std::string_view word = text.substr(i, end - i);
        if (!word.empty() && (word[0] == '-' || word[0] == '/')) word.remove_prefix(1);
        // Two blanks in a row give an empty word, which parses as success and changes nothing.
        if (!parseSwitchWord(word, switches)) return false;
        i = end + 1;
    }
    return true;
}

bool addSelection(std::vector<SelectionEntry>& selection, std::string name) {
    if (selection.size() >= kMaxSelections) return false;
    SelectionEntry entry;
    // The pattern must be made before the next line moves name away.
    entry.pattern = makePattern(name);
    entry.directory = std::move(name);
    selection.push_back(std::move(entry));
    return true;
}

CommandLine parseCommandLine(const std::vector<std::string>& args,
                             const std::optional<std::string>& tmp,
                             const std::optional<std::string>& moxen, char switchCharacter) {
    CommandLine line;
    std::size_t first = 0;
    // A longer first word, or a letter outside the table, stays in the list as an ordinary
    // argument, and the command remains List.
    if (!args.empty() && args[0].size() == 1) {
        char letter = args[0][0];
        letter = asciiUpper(letter);
        if (kCommandLetters.find(letter) != std::string_view::npos) {
            line.command = static_cast<Command>(letter);
            first = 1;
        }
    }
    line.modifying =
        kModifyingLetters.find(static_cast<char>(line.command)) != std::string_view::npos;
    if (!applyEnvironment(tmp, moxen, line.switches)) {
        line.error = Message::UnknownSwitch;
        return line;
    }
    bool baseDirectoryPossible = false;
    for (std::size_t i = first; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!arg.empty() && (arg[0] == switchCharacter || arg[0] == '-')) {
            if (!parseSwitchWord(std::string_view(arg).substr(1), line.switches)) {
                line.error = Message::UnknownSwitch;
                return line;
            }
            continue;
        }
        std::string name = arg;
        mbUpper(name);
        std::replace(name.begin(), name.end(), '/', '\\');
        if (!line.archiveName) {
            // The search begins at start, so a dot earlier in the path does not keep ".LIS" from
            // being added.
            std::size_t start = baseNameStart(name);
            if (name.find('.', start) == std::string::npos) name += ".LIS";
            line.archiveName = std::move(name);
            baseDirectoryPossible = true;
            continue;
        }
        // Only the first name after the archive name can be the base directory; switch words in
        // between leave the flag alone.
        if (baseDirectoryPossible && !name.empty() && (name.back() == '\\' || name.back() == ':')) {
            line.baseDirectory = std::move(name);
            baseDirectoryPossible = false;
            continue;
        }
        baseDirectoryPossible = false;
        // name is passed as a copy, so it is still whole for the refused list.
        if (!addSelection(line.selection, name)) line.refused.push_back(std::move(name));
    }
    return line;
}

void finishCommandLine(CommandLine& line) {
    if (line.selection.empty() && line.refused.empty() && line.command != Command::InertD)
        addSelection(line.selection, "*.*");
    std::string& work = line.switches.workDirectory;
    // An empty work directory means the current one and must stay empty, since a lone backslash
    // would name the root.
    if (!work.empty() && work.back() != '\\' && work.back() != ':') work += '\\';
}

}  // namespace tb::archiver
