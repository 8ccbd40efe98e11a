// Letter case of the ASCII letters only. DOS names, command letters and key answers compare
// without regard to case, and that must not depend on the locale: A to Z and a to z change,
// every other byte (code page 437 letters above 127 included) and every key code outside them
// stays as it is.
//
// Example: asciiUpper("Logo.fil") is "LOGO.FIL"; asciiLower(int{'N'}) is 'n'; asciiUpper(0x84)
// (a code page 437 letter) is 0x84.
#pragma once

#include <string>
#include <string_view>

namespace tb {

constexpr char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; }
constexpr char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 0x20) : c; }
// For key codes (a byte 0..255, or larger for extended keys).
constexpr int asciiUpper(int key) { return key >= 'a' && key <= 'z' ? key - 0x20 : key; }
constexpr int asciiLower(int key) { return key >= 'A' && key <= 'Z' ? key + 0x20 : key; }

inline std::string asciiUpper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = asciiUpper(c);
    return out;
}
inline std::string asciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = asciiLower(c);
    return out;
}

}  // namespace tb
