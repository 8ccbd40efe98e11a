// Double-byte aware string routines and 8.3 patterns of the archiver.
#include "archiver/names.h"

#include "platform/ascii.h"

namespace tb::archiver {

// Walks byte strings from the left, so that the second byte of a double-byte character is not
// taken for a separator or a letter, and turns base names into 11-character patterns and back.
// Both searches share one walk, on which the path routines rest to cut at the last '\' or else at
// the first ':'. makePattern takes the base name off a path; patternMatches compares its result
// position by position, and patternToName turns it back into text.
bool isLeadByte(unsigned char c) { return (c >= 0x80 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFD); }

void mbUpper(std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (isLeadByte(c)) {
            if (i + 1 >= text.size()) return;
            ++i;  // the second byte stays as it is
        } else {
            text[i] = asciiUpper(text[i]);
        }
    }
}

namespace {

// Walks the single-byte positions of text holding byte; keeps the first or the last.
std::size_t findByte(std::string_view text, unsigned char byte, bool wantLast) {
    // The last match is also sought from the left: whether a byte is a second byte depends on
    // those before it. In 0x83 0x5C the 0x5C belongs to the character and is not a '\'.
    std::size_t found = std::string_view::npos;
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (isLeadByte(c)) {
            if (i + 1 >= text.size()) return wantLast ? found : std::string_view::npos;
            ++i;
            continue;
        }
        if (c == byte) {
            found = i;
            if (!wantLast) return found;
        }
    }
    return found;
}

// Reading 0 past the end lets mbCompare run without length checks: a shorter string differs there,
// and equal strings stop at the shared 0.
unsigned char byteAt(std::string_view s, std::size_t i) {
    return i < s.size() ? static_cast<unsigned char>(s[i]) : 0;
}

}  // namespace

std::size_t mbFind(std::string_view text, unsigned char byte) {
    return findByte(text, byte, false);
}

std::size_t mbFindLast(std::string_view text, unsigned char byte) {
    return findByte(text, byte, true);
}

int mbCompare(std::string_view a, std::string_view b) {
    bool secondByte = false;  // the position is the second byte of a double-byte character
    for (std::size_t i = 0;; ++i) {
        unsigned char ca = byteAt(a, i), cb = byteAt(b, i);
        if (ca != cb) {
            if (secondByte) return int(ca) - int(cb);
            bool leadA = isLeadByte(ca), leadB = isLeadByte(cb);
            // Plain subtraction would put lead byte 0x83 before the single byte 0xB1; this rule
            // puts it after.
            if (leadA && !leadB) return 1;
            if (leadB && !leadA) return -1;
            return int(ca) - int(cb);
        }
        if (ca == 0) return 0;
        // One flag serves both strings, as they are equal up to here. A second byte whose value
        // lies in the lead range does not start another character.
        secondByte = !secondByte && isLeadByte(ca);
    }
}

std::size_t baseNameStart(std::string_view path) {
    std::size_t slash = mbFindLast(path, '\\');
    if (slash != std::string_view::npos) return slash + 1;
    std::size_t colon = mbFind(path, ':');
    if (colon != std::string_view::npos) return colon + 1;
    return 0;
}

std::string makePattern(std::string& path) {
    std::size_t start = baseNameStart(path);
    std::string_view base = std::string_view(path).substr(start);
    std::string pattern;
    pattern.reserve(kPatternLength);
    std::size_t i = 0;
    // Produces count characters of one field from base; a '.' ends the name field only.
    auto field = [&](std::size_t count, bool dotEnds) {
        for (std::size_t n = 0; n < count; ++n) {
            if (i >= base.size() || (dotEnds && base[i] == '.')) {
                pattern += ' ';
            } else if (base[i] == '*') {
                // i stays on the '*', so each remaining position of the field becomes '?' too.
                pattern += '?';
            } else {
                pattern += base[i++];
            }
        }
    };
    field(8, true);
    // Skips what the name field left unread: in "LONGFILENAME.TXT" i is 8, the dot is found at 12
    // and the extension starts at 13.
    std::size_t dot = base.find('.', i);
    i = dot == std::string_view::npos ? base.size() : dot + 1;
    field(3, false);
    // Must follow the last use of base, which is a view into path.
    path.resize(start);
    return pattern;
}

void patternToName(std::string& destination, std::string_view pattern) {
    for (std::size_t i = 0; i < 8 && i < pattern.size(); ++i)
        if (pattern[i] != ' ') destination += pattern[i];
    destination += '.';
    for (std::size_t i = 8; i < kPatternLength && i < pattern.size(); ++i)
        if (pattern[i] != ' ') destination += pattern[i];
    if (destination.back() == '.') destination.pop_back();
}

std::size_t cutToDirectory(std::string& path) {
    std::size_t slash = mbFindLast(path, '\\');
    if (slash != std::string::npos) {
        path.resize(slash + 1);
    } else {
        std::size_t colon = mbFind(path, ':');
        path.resize(colon == std::string::npos ? 0 : colon + 1);
    }
    return path.size();
}

bool patternMatches(std::string_view wanted, std::string_view name) {
    if (wanted.size() < kPatternLength || name.size() < kPatternLength) return false;
    // Only a '?' in wanted is a wildcard, and case is not folded: 'a' does not match 'A'.
    for (std::size_t i = 0; i < kPatternLength; ++i)
        if (wanted[i] != '?' && wanted[i] != name[i]) return false;
    return true;
}

}  // namespace tb::archiver
