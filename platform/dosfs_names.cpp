// DOS names without the file system: the 8.3 mapping, the 11-character pattern rule, the names
// DOS refused, and the packing of dates and times.
#include <algorithm>
#include <cstring>

#include "platform/ascii.h"
#include "platform/dosfs.h"
#include "platform/dosfs_internal.h"

namespace tb::dosfs {

namespace {

// The dot is left out because validName counts dots on its own; with ':' and both separators in
// the set, a whole path never passes as a name.
constexpr std::string_view kRefused = "\"*+,/:;<=>?[\\]|";

// The last component of a path (after the last '\' or '/').
std::string_view baseName(std::string_view path) {
    auto cut = path.find_last_of("\\/");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace

// The cut is made at the first dot. An empty extension loses its dot ("readme." gives "readme"),
// while a second dot can survive inside the three characters kept ("a.b.c" stays as it is).
std::string cutComponent(std::string_view name) {
    auto dot = name.find('.');
    std::string_view base = name.substr(0, dot);
    std::string out(base.substr(0, 8));
    if (dot != std::string_view::npos) {
        std::string_view ext = name.substr(dot + 1, 3);
        if (!ext.empty()) {
            out += '.';
            out += ext;
        }
    }
    return out;
}

// Both tests are needed: "a b" survives the cut but is refused, while "abcdefghi" and "readme."
// are valid but changed by it.
bool fitsEightThree(std::string_view hostName) {
    return validName(hostName) && cutComponent(hostName) == hostName;
}

std::string mapComponent(std::string_view name) { return asciiUpper(cutComponent(name)); }

bool validName(std::string_view name) {
    if (name.empty()) return false;
    int dots = 0;
    for (char c : name) {
        auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F || c == ' ') return false;
        if (kRefused.find(c) != std::string_view::npos) return false;
        if (c == '.') ++dots;
    }
    // A leading dot would leave the base empty, so ".", ".." and ".profile" are refused. Length is
    // not checked here, since mapping shortens long names.
    return dots <= 1 && name.front() != '.';
}

std::string elevenForm(std::string_view name) {
    name = baseName(name);
    std::string out;
    out.reserve(11);
    std::size_t i = 0;
    // Name field: a '.' or the end gives a blank and stays; '*' gives '?' and stays.
    for (int k = 0; k < 8; ++k) {
        if (i >= name.size() || name[i] == '.') {
            out += ' ';
        } else if (name[i] == '*') {
            out += '?';
        } else {
            out += asciiUpper(name[i++]);
        }
    }
    auto dot = name.find('.', i);
    i = (dot == std::string_view::npos) ? name.size() : dot + 1;
    // Extension field: the same, except that a '.' is copied like any other character.
    for (int k = 0; k < 3; ++k) {
        if (i >= name.size()) {
            out += ' ';
        } else if (name[i] == '*') {
            out += '?';
        } else {
            out += asciiUpper(name[i++]);
        }
    }
    return out;
}

bool matchPattern(std::string_view name, std::string_view pattern) {
    const std::string n = elevenForm(name), p = elevenForm(pattern);
    for (std::size_t k = 0; k < 11; ++k) {
        // A '?' also accepts the blank fill, so "A?.TXT" matches "A.TXT".
        if (p[k] != '?' && p[k] != n[k]) return false;
    }
    return true;
}

bool isNullDevice(std::string_view dosPath) {
    std::string_view name = baseName(dosPath);
    if (!name.empty() && name.back() == ':') name.remove_suffix(1);
    return asciiUpper(name.substr(0, name.find('.'))) == "NUL";
}

void packDateTime(std::time_t t, std::uint16_t& date, std::uint16_t& time) {
    std::tm tm{};
    // The year field has 7 bits counted from 1980, so it ends at 2107. A time that cannot be
    // converted is packed as the earliest date.
    if (!::localtime_r(&t, &tm) || tm.tm_year + 1900 < 1980) {
        tm = std::tm{};
        tm.tm_year = 80;
        tm.tm_mday = 1;
    } else if (tm.tm_year + 1900 > 2107) {
        tm = std::tm{};
        tm.tm_year = 207;
        tm.tm_mon = 11;
        tm.tm_mday = 31;
        tm.tm_hour = 23;
        tm.tm_min = 59;
        tm.tm_sec = 58;
    }
    // Example: 2024-03-15 gives 44<<9 | 3<<5 | 15 = 22639.
    date =
        static_cast<std::uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    // Odd seconds round down, and a leap second counts as 59, keeping the field at 29 or less.
    time = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) |
                                      (std::min(tm.tm_sec, 59) / 2));
}

std::time_t unpackDateTime(std::uint16_t date, std::uint16_t time) {
    std::tm tm{};
    tm.tm_year = 80 + (date >> 9);
    tm.tm_mon = std::clamp((date >> 5) & 0x0F, 1, 12) - 1;
    // Day 30 of February and the like: the month's last day, never a day of the next month.
    const int year = 1980 + (date >> 9), month = tm.tm_mon + 1;
    // The century rule matters within the range: 2100 is not a leap year, so its 29 February
    // becomes the 28th.
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    const bool thirty = month == 4 || month == 6 || month == 9 || month == 11;
    const int lastDay = month == 2 ? (leap ? 29 : 28) : thirty ? 30 : 31;
    tm.tm_mday = std::clamp(date & 0x1F, 1, lastDay);
    tm.tm_hour = std::min(time >> 11, 23);
    tm.tm_min = std::min((time >> 5) & 0x3F, 59);
    tm.tm_sec = std::min((time & 0x1F) * 2, 58);
    // Lets mktime work out daylight saving for that date, matching the local time used in packing;
    // 0 would shift summer times by the daylight saving offset.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

}  // namespace tb::dosfs
