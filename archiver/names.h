// Name handling of the archiver: double-byte aware string routines and the 11-character
// 8.3 patterns that select files and archive entries.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tb::archiver {

// Length of a pattern: 8 name characters and 3 extension characters, blank-filled.
constexpr std::size_t kPatternLength = 11;

// True for a lead byte of a double-byte character (0x80..0x9F, 0xE0..0xFD). The lead byte and
// the byte after it are one character; the second byte is never taken for '\', ':', '.' or a
// letter.
bool isLeadByte(unsigned char c);

// Upper-cases every single-byte 'a'..'z'; double-byte characters are left alone. A lead byte
// at the very end stops the work (the rest is left as it is).
void mbUpper(std::string& text);

// Position of the first (mbFind) or last (mbFindLast) occurrence of byte outside double-byte
// characters, or std::string_view::npos. A lead byte at the very end ends the search.
std::size_t mbFind(std::string_view text, unsigned char byte);
std::size_t mbFindLast(std::string_view text, unsigned char byte);

// Compares unsigned bytes until the first difference (or the end of both). At a difference in
// the second byte of a double-byte character: the difference of the two bytes; otherwise a lone
// lead byte in a sorts after (1), in b before (-1); else the difference. 0 means equal.
int mbCompare(std::string_view a, std::string_view b);

// Where the base name of a path starts: after its last '\', else after its first ':', else 0.
std::size_t baseNameStart(std::string_view path);

// Splits path into its directory part (left in path) and the 11-character pattern of its base
// name (returned): '*' fills its field with '?', missing characters become blanks, characters
// beyond 8 (name) or 3 (extension) are dropped.
// Example: "SUB\*.TX" -> path "SUB\", pattern "????????TX ".
std::string makePattern(std::string& path);

// Appends to destination the name a pattern stands for: the name characters without blanks,
// '.', the extension characters without blanks; a '.' left at the end is removed.
// Example: "LOGOFILE   " -> "LOGOFILE", "????????TX " -> "????????.TX".
void patternToName(std::string& destination, std::string_view pattern);

// Cuts path after its last '\', else after its first ':'; a path with neither becomes empty.
// Returns the new length (where a name can be appended).
std::size_t cutToDirectory(std::string& path);

// True when every one of the 11 positions of wanted is '?' or equals the one of name.
// Both must be 11 characters long (shorter ones never match).
bool patternMatches(std::string_view wanted, std::string_view name);

}  // namespace tb::archiver
