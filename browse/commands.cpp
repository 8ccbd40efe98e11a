// Building the browsers' command lines.
#include "browse/commands.h"

#include "browse/storage_list.h"
#include "platform/ascii.h"
#include "platform/suite_names.h"

namespace tb::browse {

namespace {

// Turns a picked name field into the command lines for tbcrush and tbimage. The field is first
// reduced to a bare lower-case name, and that name decides whether the field goes out as it stands
// or is rebuilt with a final dot. cloneCommands() joins these words with the image name, and
// withCopies() completes the write command once the number of copies is known.
bool isSpace(char c) { return c == ' ' || (c >= 9 && c <= 13); }

std::string bareName(std::string_view nameField) {
    std::string name;
    for (char c : nameField)
        if (!isSpace(c)) name += c;
    return asciiLower(name);
}

std::string asField(std::string word) {
    // The padding only lengthens: a word longer than the field is kept whole, as cutting it would
    // name another file.
    std::string field = " " + word;
    if (field.size() < kNameFieldLength) field.resize(kNameFieldLength, ' ');
    return field;
}

}  // namespace

std::string trimmedRight(std::string_view text) {
    std::size_t end = text.size();
    while (end > 0 && isSpace(text[end - 1])) --end;
    return std::string(text.substr(0, end));
}

std::string archiverField(std::string_view nameField) {
    const std::string name = bareName(nameField);
    if (name.empty()) return asciiLower(nameField);
    if (name.find('.') != std::string::npos && name.front() != '-') return asciiLower(nameField);
    return asField(suite::archiverWord(suite::withFinalDot(name)));
}

std::string imageField(std::string_view nameField) {
    const std::string name = bareName(nameField);
    if (name.empty() || name.find('.') != std::string::npos) return asciiLower(nameField);
    return asField(suite::withFinalDot(name));
}

CloneCommands cloneCommands(std::string_view nameField) {
    const std::string crush = archiverField(nameField);
    const std::string name = bareName(nameField);
    const std::string image = suite::imageNameFor(name);
    // Exactly the one entry: never a wildcard, which could bring other entries into the Storage
    // (an image whose name begins with '-' is not extracted at all).
    return CloneCommands{"tbcrush x  " + crush + "  " + std::string(suite::kNotesFile),
                         "tbcrush x  " + crush + "  " + suite::archiverWord(image),
                         std::string(kWriteCommandStart) + imageField(nameField), image};
}

bool copiesAccepted(std::string_view copies) {
    // An empty text holds no letter and is accepted.
    for (char c : copies)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return false;
    return true;
}

std::string withCopies(std::string write, std::string_view drive, std::string_view copies) {
    const std::string d = asciiLower(drive);
    // Drive "A" with copies "3" turns "tbimage   game.lis    " into the same text followed by " a
    // 3".
    if (d == "a" || d == "b") write += " " + d + " " + std::string(copies);
    return write;
}

std::string purgeNotesCommand(std::string_view nameField) {
    return "tbcrush x " + trimmedRight(archiverField(nameField)) + "  " +
           std::string(suite::kNotesFile);
}

}  // namespace tb::browse
