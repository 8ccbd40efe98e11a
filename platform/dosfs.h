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
    std::string name;  // upper case 8.3 name, as DOS gives it ("LOGOFILE", "MYDISK.LIS")
    std::uint8_t attributes = 0;
    std::uint32_t size = 0;
    std::uint16_t date = 0;  // DOS packing: (year-1980)<<9 | month<<5 | day
    std::uint16_t time = 0;  // DOS packing: hour<<11 | minute<<5 | seconds/2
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
// True when a name is a DOS name as it stands: valid and unchanged by the 8.3 cut, so that the
// file it names is found and made under that very name ("notes.txt", "LOGOFILE"; not
// "abcdefghi", "a.txtx" or "abc.", which the cut would turn into another name).
bool fitsEightThree(std::string_view name);

// The host path for a DOS path: each existing component found case-insensitively by its 8.3
// mapping; a missing last component becomes its mapped name in lower case. "nul" stays "nul"
// (callers test isNullDevice first). Absolute paths keep their leading '/'.
// Directory components ("/tmp/tarnbox-work/") that exist exactly as written are taken as they
// are, so host paths such as $TMP work even when they do not fit 8.3; "." and ".." pass through.
// When two names differ only by case, the one spelt as given wins, then the lower-case one.
std::string hostPath(std::string_view dosPath);
// True when the last component is the DOS null device ("nul", "NUL.LIS", "nul:").
// openRead, openWrite and createExclusive open /dev/null for it; it never exists as a file.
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
    // Entries come in byte order of their names; "." and ".." and entries that are neither
    // regular files nor directories are never returned.
    bool first(std::string_view pattern, std::uint8_t mask, FindEntry& out);
    bool next(FindEntry& out);
    // Why the last first() found nothing: ENOENT when nothing matched, or the errno of the
    // failed directory read (ENOTDIR, EACCES, ...). 0 after a successful first().
    int error() const;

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
// What a file or directory is (symbolic links followed); nullopt when it is missing, cannot be
// resolved, or is neither a regular file nor a directory.
std::optional<FileInfo> stat(std::string_view dosPath);
// True when stat() finds a file or directory.
bool exists(std::string_view dosPath);

// Attributes: only the read-only bit maps to the mode (owner write bit); others are ignored
// when set. Setting read-only clears every write bit; clearing it adds the owner's.
int getAttributes(std::string_view dosPath, std::uint8_t& out);
int setAttributes(std::string_view dosPath, std::uint8_t attributes);
// Sets the file's mtime from a DOS date and time.
int setDateTime(std::string_view dosPath, std::uint16_t date, std::uint16_t time);

// DOS packing of a local time (clamped to 1980-01-01 00:00:00 .. 2107-12-31 23:59:58) and back.
// Unpacking takes fields out of range to their nearest valid value (month 0 -> 1, ...).
void packDateTime(std::time_t t, std::uint16_t& date, std::uint16_t& time);
std::time_t unpackDateTime(std::uint16_t date, std::uint16_t time);

// Renames; never replaces an existing file (EEXIST then, both files unchanged).
int rename(std::string_view from, std::string_view to);
// Renames `from` to the first free name of the series firstName, then firstName cut to make
// room for 1..99 ("filebakk", "filebak1".."filebak9", "fileba10".."fileba99"), never replacing
// a file: a name taken between the look and the rename is passed over too. On success the name
// used is in usedName. 0, ENOENT when `from` is missing, EEXIST when every name is taken, or the
// errno of the failed rename.
int renameToFreeName(std::string_view from, std::string_view firstName, std::string& usedName);
// True when name is, without regard to case, one of the names of that series.
bool inFreeNameSeries(std::string_view name, std::string_view firstName);
// Deletes a file: EISDIR for a directory, EACCES for a read-only file (also for root).
int remove(std::string_view dosPath);
// Creates a directory (mode 0777 & umask); EEXIST when the name exists in any case.
int makeDirectory(std::string_view dosPath);

// All opens set O_CLOEXEC and refuse what is not a regular file (EISDIR, EINVAL), so a
// directory, FIFO or device in the Storage can never block or be written to. Names that DOS
// refused give ENOENT when looked up and EINVAL when created.
// Opens for reading; returns fd or -errno.
int openRead(std::string_view dosPath);
// Opens an existing file for reading and writing ("r+b"): EACCES when it is read-only (also for
// root), ENOENT when missing. fd or -errno.
int openReadWrite(std::string_view dosPath);
// Creates or truncates a regular file for writing (mode 0666 & umask); an existing read-only
// file is EACCES (also for root). fd or -errno.
int openWrite(std::string_view dosPath);
// Creates a new file exclusively (O_CREAT|O_EXCL|O_NOFOLLOW), opened for reading and writing;
// an existing one (in any case, or a symbolic link) is EEXIST, left untouched. Returns fd or
// -errno.
int createExclusive(std::string_view dosPath);

}  // namespace tb::dosfs
