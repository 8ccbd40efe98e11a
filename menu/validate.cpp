// Checks of the typed answers and the command lines built from them.
#include "menu/validate.h"

#include "panels/panels.h"
#include "platform/ascii.h"

namespace tb::menu {

namespace {

// Characters a disk file name may not hold (the first and the last are blanks).
constexpr std::string_view kRefusedCharacters = " `~!@#$%^&*()+=|}{][:;><,?/ ";

bool hasAnyOf(std::string_view text, std::string_view set) {
    return text.find_first_of(set) != std::string_view::npos;
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The unsigned parameter keeps code page bytes from 128 up from turning negative and counting as
// control codes.
bool isControl(unsigned char c) { return c < 32 || c == 127; }

// The prompts tell the user to "type ESC": the Esc key in an answer means that too.
bool holdsEscKey(std::string_view text) { return text.find('\x1B') != std::string_view::npos; }

bool typedEsc(std::string_view cleaned, int typed) {
    return holdsEscKey(cleaned) || (typed == 3 && contains(cleaned, "esc"));
}

bool unsafeForCommandLine(std::string_view name) {
    if (!name.empty() && name.front() == '-') return true;  // would read as a switch word
    for (const char ch : name) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\\' || isControl(c)) return true;  // a path separator, or unprintable
    }
    return false;
}

FileNameCheck refuse(std::string_view message) {
    FileNameCheck r;
    r.outcome = FileNameCheck::Outcome::Refused;
    r.message = message;
    return r;
}

std::string driveLetter(int drive) { return drive == 0 ? "a" : "b"; }

}  // namespace

std::string cleanAnswer(std::string_view typed) {
    std::string text = asciiLower(typed);
    squeezeBlanks(text);
    return text;
}

FileNameCheck checkFileName(std::string_view cleaned, int typed,
                            const std::function<bool(std::string_view)>& exists) {
    using Outcome = FileNameCheck::Outcome;
    if (holdsEscKey(cleaned)) return {Outcome::Leave, {}, {}, false};
    if (typed < 1 || typed > 12) return refuse(msg::TypeAgain);
    if (typedEsc(cleaned, typed)) return {Outcome::Leave, {}, {}, false};
    if (hasAnyOf(cleaned, "1234567890")) return refuse(msg::NoDigits);
    if (hasAnyOf(cleaned, kRefusedCharacters) || unsafeForCommandLine(cleaned)) {
        return refuse(msg::InvalidName);
    }
    // An answer of only blanks has a typed count but no text left: nothing to name a file.
    if (cleaned.empty() || cleaned.back() == '.') return refuse(msg::TypeAgain);

    FileNameCheck r;
    r.name = std::string(cleaned);
    if (!contains(cleaned, ".")) {
        if (cleaned.size() > 8) return refuse(msg::MaxEight);
        r.name += suite::kArchiveExtension;
        r.addedExtension = true;
    }
    if (contains(r.name, suite::kImageExtension)) {
        FileNameCheck refused = refuse(msg::NoImg);
        refused.addedExtension = r.addedExtension;
        return refused;
    }
    if (exists(r.name)) {
        FileNameCheck refused = refuse(msg::Exists);
        refused.addedExtension = r.addedExtension;
        return refused;
    }
    r.outcome = Outcome::Accepted;
    return r;
}

PatternCheck checkPattern(std::string_view cleaned, int typed) {
    PatternCheck r;
    if (typedEsc(cleaned, typed)) {
        r.outcome = PatternCheck::Outcome::Leave;
    } else if (typed == 0) {
        r.outcome = PatternCheck::Outcome::Default;
        r.pattern = suite::kArchivePattern;
    } else if (!cleaned.empty() && cleaned.front() == '*' && contains(cleaned, "*.") &&
               cleaned.size() >= 3 && cleaned.size() <= 5) {
        r.outcome = PatternCheck::Outcome::Pattern;
        r.pattern = std::string(cleaned);
    } else {
        r.outcome = PatternCheck::Outcome::Refused;
    }
    return r;
}

// The two leading blanks separate the suffix from the pattern, as the command builders join them
// directly.
std::string sortSuffixFor(int key) { return key == 'D' || key == 'd' ? "  ddd" : "  nnn"; }

DriveCheck checkDrive(std::string_view cleaned, int typed) {
    std::string_view text = typed == 0 ? std::string_view("a") : cleaned;
    if (text != "a" && text != "b") return {std::nullopt, msg::DriveAorB};
    if (typed > 1) return {std::nullopt, msg::OneLetter};
    return {text == "a" ? 0 : 1, {}};
}

std::string notesCommand() { return "tbnotes " + std::string(NotesFile); }

std::string imageCommand(int drive, std::string_view name) {
    return "tbimage " + driveLetter(drive) + " " + std::string(name);
}

// The "a" is a fixed argument here, not the drive letter.
std::string addNotesCommand(std::string_view name) {
    return "tbcrush a " + std::string(name) + " " + std::string(NotesFile);
}

// Drive 2, "*.lis" and "  ddd" give "tbclone  b *.lis  ddd".
std::string cloneCommand(int drive, std::string_view pattern, std::string_view suffix) {
    return "tbclone  " + driveLetter(drive) + " " + std::string(pattern) + std::string(suffix);
}

std::string purgeCommand(std::string_view pattern, std::string_view suffix) {
    return "tbpurge  " + std::string(pattern) + std::string(suffix);
}

}  // namespace tb::menu
