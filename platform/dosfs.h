// Files with DOS semantics over a POSIX file system. Every name the suite hands to the file
// system goes through here: components are separated by '\' or '/', each mapped to 8.3
// (base cut to 8, extension to 3) and resolved without regard to case.
// Errors are errno values (0 = success).
#pragma once

#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tb::dosfs {

// DOS attribute bits.
namespace attr {
constexpr std::uint8_t ReadOnly = 0x01, Hidden = 0x02, System = 0x04, Directory = 0x10,
                       Archive = 0x20;
}

// One file found by a search.
struct FindEntry {
    std::string name;          // upper case 8.3 name, as DOS gives it ("LOGOFILE", "MYDISK.LIS")
    std::uint8_t attributes = 0;
    std::uint32_t size = 0;
    std::uint16_t date = 0;    // DOS packing: (year-1980)<<9 | month<<5 | day
    std::uint16_t time = 0;    // DOS packing: hour<<11 | minute<<5 | seconds/2
};

// The 11-character form of a DOS name or pattern: 8 name characters and 3 extension characters,
// blank-filled, '*' filling its field with '?'. Upper-cased.
std::string elevenForm(std::string_view name);
// True when the 8.3 name matches the DOS pattern by the 11-character rule
// ("*.*" also matches a name without extension). Case-insensitive.
bool matchPattern(std::string_view name, std::string_view pattern);
// True when DOS could create this name (no blanks, control characters, "*+,/:;<=>?[\]| or two
// dots, base 1..8 characters after mapping).
bool validName(std::string_view name);
// The 8.3 mapping of one name component, upper case ("abcdefghi.xyzw" -> "ABCDEFGH.XYZ").
std::string mapComponent(std::string_view name);

// The host path for a DOS path: each existing component found case-insensitively by its 8.3
// mapping; a missing last component becomes its mapped name in lower case. "nul" stays "nul"
// (callers test isNullDevice first). Absolute paths keep their leading '/'.
std::string hostPath(std::string_view dosPath);
bool isNullDevice(std::string_view dosPath);

// Searches a directory. The pattern may carry a directory part ("SUB\*.LIS").
// Mask: files with hidden (0x02), system (0x04) or directory (0x10) bits are found only when the
// mask has those bits; normal files are always found. Names that do not fit 8.3, or that differ
// from another only by case, are left out.
class Finder {
public:
    Finder();
    ~Finder();
    Finder(Finder&&) noexcept;
    Finder& operator=(Finder&&) noexcept;
    // Starts a search; false when nothing matches (or the directory cannot be read).
    bool first(std::string_view pattern, std::uint8_t mask, FindEntry& out);
    bool next(FindEntry& out);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Convenience: the first match, if any.
std::optional<FindEntry> findFirst(std::string_view pattern, std::uint8_t mask);

struct FileInfo {
    std::uint8_t attributes = 0;
    std::uint64_t size = 0;
    std::uint16_t date = 0, time = 0;
    bool directory = false;
};
std::optional<FileInfo> stat(std::string_view dosPath);
bool exists(std::string_view dosPath);

// Attributes: only the read-only bit maps to the mode (owner write bit); others are ignored
// when set.
int getAttributes(std::string_view dosPath, std::uint8_t& out);
int setAttributes(std::string_view dosPath, std::uint8_t attributes);
// Sets the file's mtime from a DOS date and time.
int setDateTime(std::string_view dosPath, std::uint16_t date, std::uint16_t time);

// DOS packing of a local time (clamped to 1980..2107) and back.
void packDateTime(std::time_t t, std::uint16_t& date, std::uint16_t& time);
std::time_t unpackDateTime(std::uint16_t date, std::uint16_t time);

// Renames; never replaces an existing file (EEXIST then, both files unchanged).
int rename(std::string_view from, std::string_view to);
// Deletes a file (not a directory).
int remove(std::string_view dosPath);
int makeDirectory(std::string_view dosPath);

// Opens for reading; returns fd or -errno.
int openRead(std::string_view dosPath);
// Creates or truncates a regular file for writing (mode 0666 & umask); fd or -errno.
int openWrite(std::string_view dosPath);
// Creates a new file exclusively (O_CREAT|O_EXCL|O_NOFOLLOW); an existing one is EEXIST,
// left untouched. Returns fd or -errno.
int createExclusive(std::string_view dosPath);

}  // namespace tb::dosfs
