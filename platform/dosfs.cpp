// DOS file services over a POSIX file system: case-insensitive 8.3 resolution, find first and
// next, attributes, dates, and the operations that create, rename and delete.
#include "platform/dosfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <limits>
#include <map>
#include <vector>

#include "platform/ascii.h"
#include "platform/dosfs_internal.h"

namespace tb::dosfs {

namespace {

// Decides what a missing last component means to resolve(): with Existing it is ENOENT, with
// Create it is no error and the path carries the name a new entry would get. Missing directories
// before it are ENOENT either way.
enum class Need { Existing, Create };

// Test error before found: a "." or ".." after a failed component sets found again while error
// stays.
struct Resolved {
    int error = 0;       // 0, or why the path cannot be used
    std::string path;    // host path (best effort even on error)
    bool found = false;  // the last component exists
};

std::string joinPath(const std::string& dir, std::string_view name) {
    if (dir.empty()) return std::string(name);
    if (dir.back() == '/') return dir + std::string(name);
    return dir + "/" + std::string(name);
}

// Looks at the entry itself, so a symbolic link whose target is gone still counts as taken. Any
// lstat failure reads as absent.
bool entryExists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

// Unlike entryExists this follows links, so a link to a directory can be walked through.
bool isDirectory(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The host name in dir spelt as `name`, else in its lower case (either when `counts` accepts
// its path), else the smallest entry in byte order whose upper case equals name's and that
// `fits` accepts (by its name and path). Empty when there is none.
template <typename Counts, typename Fits>
std::string findSpelling(const std::string& dir, std::string_view name, Counts counts, Fits fits) {
    const std::string base = dir.empty() ? std::string(".") : dir;
    for (const std::string& spelling : {std::string(name), asciiLower(name)})
        if (counts(joinPath(base, spelling))) return spelling;
    DIR* d = ::opendir(base.c_str());
    if (!d) return {};
    const std::string wanted = asciiUpper(name);
    std::string best;
    while (const dirent* e = ::readdir(d)) {
        std::string_view entry = e->d_name;
        if (entry.size() != wanted.size() || asciiUpper(entry) != wanted) continue;
        if ((best.empty() || entry < best) && fits(entry, joinPath(base, entry))) best = entry;
    }
    ::closedir(d);
    return best;
}

// The host name in dir that is the DOS name `cut` (8.3 form in the caller's spelling): that
// spelling, else its lower case, else any entry that fits 8.3 and equals it without regard to
// case (the smallest in byte order). Empty when there is none.
std::string findHostName(const std::string& dir, const std::string& cut) {
    return findSpelling(dir, cut, entryExists, [](std::string_view entry, const std::string&) {
        return fitsEightThree(entry);
    });
}

// The host directory in dir whose whole name equals part without regard to case, in the same
// order of spellings. Empty when there is none.
std::string findHostDirectory(const std::string& dir, std::string_view part) {
    return findSpelling(dir, part, isDirectory, [](std::string_view, const std::string& path) {
        return isDirectory(path);
    });
}

// Resolves every component of a DOS path against the file system.
Resolved resolve(std::string_view dosPath, Need need) {
    Resolved r;
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= dosPath.size(); ++i) {
        if (i == dosPath.size() || dosPath[i] == '/' || dosPath[i] == '\\') {
            if (i > start) parts.push_back(dosPath.substr(start, i - start));
            start = i + 1;
        }
    }
    if (!dosPath.empty() && (dosPath.front() == '/' || dosPath.front() == '\\')) r.path = "/";
    if (parts.empty()) {
        r.found = !r.path.empty();
        if (!r.found) r.error = ENOENT;
        return r;
    }
    // A trailing separator says the last component is a directory too ("SUB\\" of "SUB\\*.*").
    const bool endsInDirectory = dosPath.back() == '/' || dosPath.back() == '\\';
    for (std::size_t k = 0; k < parts.size(); ++k) {
        const std::string_view part = parts[k];
        const bool last = k + 1 == parts.size() && !endsInDirectory;
        if (part == "." || part == "..") {
            r.path = joinPath(r.path, part);
            r.found = true;
            continue;
        }
        if (!last && !r.error && isDirectory(joinPath(r.path, part))) {
            r.path = joinPath(r.path, part);  // a host directory as written ($TMP and the like)
            continue;
        }
        const std::string cut = cutComponent(part);
        const bool valid = validName(part);
        // A folder is found by its whole name without regard to case: one on the way always
        // (nothing else can stand there), a last one when its name does not fit 8.3, so that
        // absolute paths through host folders such as /home/me/diskettes work, and a cut name
        // ("TARNBOX-" of "TARNBOX-TEST-AB12CD") never stands in for the folder that was typed.
        if (!r.error && (!last || !valid || cut.size() != part.size())) {
            const std::string folder = findHostDirectory(r.path, part);
            if (!folder.empty()) {
                r.path = joinPath(r.path, folder);
                r.found = true;
                continue;
            }
        }
        const std::string host = valid && !r.error ? findHostName(r.path, cut) : std::string();
        if (!valid) {
            if (!r.error) r.error = (last && need == Need::Create) ? EINVAL : ENOENT;
            r.path = joinPath(r.path, asciiLower(cut));
            r.found = false;
            continue;
        }
        r.found = !host.empty();
        r.path = joinPath(r.path, r.found ? host : asciiLower(cut));
        if (!r.found && !r.error && (!last || need == Need::Existing)) r.error = ENOENT;
    }
    return r;
}

// Builds the DOS attributes from the type, the owner write bit and a leading dot. A regular file
// with mode 0444 gives Archive and ReadOnly; a directory never gets Archive. The name may be
// empty, as it is for the root.
std::uint8_t attributesOf(std::string_view name, const struct stat& st) {
    std::uint8_t a = S_ISDIR(st.st_mode) ? attr::Directory : attr::Archive;
    if (!(st.st_mode & S_IWUSR)) a |= attr::ReadOnly;
    if (!name.empty() && name.front() == '.') a |= attr::Hidden;
    return a;
}

// The result points into hostPath, which must outlive it. For "/" it is empty.
std::string_view lastComponent(const std::string& hostPath) {
    auto cut = hostPath.find_last_of('/');
    return cut == std::string::npos ? std::string_view(hostPath)
                                    : std::string_view(hostPath).substr(cut + 1);
}

// Returns 0 or a positive errno, and sets host only on success. The stat follows links, so st
// describes the target.
int statExisting(std::string_view dosPath, std::string& host, struct stat& st) {
    Resolved r = resolve(dosPath, Need::Existing);
    if (r.error) return r.error;
    if (::stat(r.path.c_str(), &st) != 0) return errno;
    host = std::move(r.path);
    return 0;
}

bool readOnly(const struct stat& st) { return !(st.st_mode & S_IWUSR); }

// Opens a resolved host path and makes sure it is a regular file; fd or -errno.
int openChecked(const std::string& path, int flags, mode_t mode = 0) {
    // O_NONBLOCK keeps the open from hanging on a FIFO with no peer before its type can be
    // checked. It is taken off again below once the file proves to be regular.
    int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, mode);
    if (fd < 0) return -errno;
    struct stat st {};
    int err = 0;
    if (::fstat(fd, &st) != 0) {
        err = errno;
    } else if (S_ISDIR(st.st_mode)) {
        err = EISDIR;
    } else if (!S_ISREG(st.st_mode)) {
        err = EINVAL;
    } else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        err = errno;
    }
    // err was saved before the close, which may change errno. The caller owns the descriptor only
    // when the result is not negative.
    if (err) {
        ::close(fd);
        return -err;
    }
    return fd;
}

int openNull(int flags) {
    int fd = ::open("/dev/null", flags | O_CLOEXEC);
    return fd < 0 ? -errno : fd;
}

// Opens an existing file for writing, refusing a read-only one whatever the caller's rights,
// and anything but a regular file before O_TRUNC could touch it.
int openExistingForWrite(const std::string& path, int flags) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return -errno;
    if (S_ISDIR(st.st_mode)) return -EISDIR;
    if (!S_ISREG(st.st_mode)) return -EINVAL;
    // Comes after the type checks, so a write-protected directory still reports EISDIR rather than
    // EACCES.
    if (readOnly(st)) return -EACCES;
    return openChecked(path, flags);
}

}  // namespace

// ---- Finder ----

struct Finder::State {
    // A snapshot filled by first(): entries created or deleted afterwards do not change what
    // next() returns.
    std::vector<FindEntry> entries;
    std::size_t next = 0;
    int error = 0;
};

// The special members are defined here, where State is complete, as destroying the held State
// requires. A moved-from Finder has no State, which is why error(), first() and next() test for
// it.
Finder::Finder() : state_(std::make_unique<State>()) {}
Finder::~Finder() = default;
Finder::Finder(Finder&&) noexcept = default;
Finder& Finder::operator=(Finder&&) noexcept = default;

int Finder::error() const { return state_ ? state_->error : 0; }

bool Finder::first(std::string_view pattern, std::uint8_t mask, FindEntry& out) {
    if (!state_) state_ = std::make_unique<State>();
    State& s = *state_;
    s = State{};
    auto cut = pattern.find_last_of("\\/");
    std::string dir = ".";
    if (cut != std::string_view::npos) {
        Resolved r = resolve(pattern.substr(0, cut + 1), Need::Existing);
        if (r.error) {
            s.error = r.error;
            return false;
        }
        dir = r.path;
    }
    const std::string_view namePattern =
        cut == std::string_view::npos ? pattern : pattern.substr(cut + 1);

    DIR* d = ::opendir(dir.c_str());
    if (!d) {
        s.error = errno;
        return false;
    }
    std::vector<std::string> names;
    std::map<std::string, int> spellings;  // upper-case name -> how many host names have it
    errno = 0;
    while (const dirent* e = ::readdir(d)) {
        std::string_view name = e->d_name;
        if (!fitsEightThree(name)) continue;
        names.emplace_back(name);
        ++spellings[asciiUpper(name)];
    }
    const int readError = errno;
    ::closedir(d);
    if (readError) {
        s.error = readError;
        return false;
    }
    std::sort(names.begin(), names.end());
    const std::uint8_t hiding = attr::Hidden | attr::System | attr::Directory;
    for (const std::string& name : names) {
        std::string upper = asciiUpper(name);
        if (spellings[upper] > 1 || !matchPattern(upper, namePattern)) continue;
        struct stat st {};
        if (::stat(joinPath(dir, name).c_str(), &st) != 0) continue;
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) continue;
        FindEntry f;
        f.attributes = attributesOf(name, st);
        if ((f.attributes & hiding) & ~mask) continue;
        f.name = std::move(upper);
        f.size = static_cast<std::uint32_t>(std::min<std::uint64_t>(
            static_cast<std::uint64_t>(st.st_size), std::numeric_limits<std::uint32_t>::max()));
        packDateTime(st.st_mtime, f.date, f.time);
        s.entries.push_back(std::move(f));
    }
    if (s.entries.empty()) {
        s.error = ENOENT;
        return false;
    }
    return next(out);
}

bool Finder::next(FindEntry& out) {
    // At the end of the list out is left as it was and error() does not change.
    if (!state_ || state_->next >= state_->entries.size()) return false;
    out = state_->entries[state_->next++];
    return true;
}

// The reason for a failure is lost with the local Finder; use Finder itself where error() matters.
std::optional<FindEntry> findFirst(std::string_view pattern, std::uint8_t mask) {
    Finder f;
    FindEntry e;
    if (!f.first(pattern, mask, e)) return std::nullopt;
    return e;
}

// ---- names and information ----

std::string hostPath(std::string_view dosPath) {
    if (isNullDevice(dosPath)) return std::string(dosPath);
    // Ignores the error on purpose of getting a name: even for a path that cannot be used,
    // resolve() returns its best-effort spelling.
    return resolve(dosPath, Need::Create).path;
}

std::optional<FileInfo> stat(std::string_view dosPath) {
    if (isNullDevice(dosPath)) return std::nullopt;
    std::string host;
    struct stat st {};
    if (statExisting(dosPath, host, st) != 0) return std::nullopt;
    // Devices, FIFOs and sockets are treated as absent, in line with what Finder lists.
    if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode)) return std::nullopt;
    FileInfo info;
    info.attributes = attributesOf(lastComponent(host), st);
    info.size = static_cast<std::uint64_t>(st.st_size);
    info.directory = S_ISDIR(st.st_mode);
    packDateTime(st.st_mtime, info.date, info.time);
    return info;
}

bool exists(std::string_view dosPath) { return stat(dosPath).has_value(); }

int getAttributes(std::string_view dosPath, std::uint8_t& out) {
    if (isNullDevice(dosPath)) return ENOENT;
    std::string host;
    struct stat st {};
    if (int err = statExisting(dosPath, host, st)) return err;
    out = attributesOf(lastComponent(host), st);
    return 0;
}

// Only the ReadOnly bit has an effect; the others are accepted and ignored. Setting it removes all
// three write bits, clearing it restores the owner's alone: 0664 becomes 0444 and then 0644.
int setAttributes(std::string_view dosPath, std::uint8_t attributes) {
    if (isNullDevice(dosPath)) return EACCES;
    std::string host;
    struct stat st {};
    if (int err = statExisting(dosPath, host, st)) return err;
    mode_t mode = st.st_mode & 07777;
    if (attributes & attr::ReadOnly) {
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    } else {
        mode |= S_IWUSR;
    }
    // With nothing to change chmod is not called, so the request succeeds even on a file whose
    // mode the caller may not change.
    if (mode == (st.st_mode & 07777)) return 0;
    return ::chmod(host.c_str(), mode) == 0 ? 0 : errno;
}

int setDateTime(std::string_view dosPath, std::uint16_t date, std::uint16_t time) {
    if (isNullDevice(dosPath)) return EACCES;
    Resolved r = resolve(dosPath, Need::Existing);
    if (r.error) return r.error;
    struct timespec times[2];
    times[0].tv_sec = 0;
    // Leaves the access time alone; only the modification time in times[1] is set.
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = unpackDateTime(date, time);
    times[1].tv_nsec = 0;
    return ::utimensat(AT_FDCWD, r.path.c_str(), times, 0) == 0 ? 0 : errno;
}

// ---- operations that change the directory ----

namespace {

constexpr int kFreeNames = 100;

// The n-th name of the series firstName, firstName cut to make room for 1..99.
std::string freeName(const std::string& first, int n) {
    const std::string digits = n == 0 ? "" : std::to_string(n);
    return first.substr(0, first.size() - digits.size()) + digits;
}

}  // namespace

bool inFreeNameSeries(std::string_view name, std::string_view firstName) {
    // Every name of the series is as long as firstName: its head, then the number (if any).
    if (name.size() != firstName.size()) return false;
    const auto sameText = [](std::string_view a, std::string_view b) {
        return asciiLower(a) == asciiLower(b);
    };
    std::size_t digits = 0;
    while (digits < 2 && digits < name.size() &&
           std::isdigit(static_cast<unsigned char>(name[name.size() - 1 - digits])))
        ++digits;
    for (std::size_t d = 0; d <= digits; ++d) {
        const std::size_t head = name.size() - d;
        if (d > 0 && name[head] == '0') continue;  // the numbers are written without a leading 0
        if (sameText(name.substr(0, head), firstName.substr(0, head))) return true;
    }
    return false;
}

int renameToFreeName(std::string_view from, std::string_view firstName, std::string& usedName) {
    const std::string first(firstName);
    for (int n = 0; n < kFreeNames; ++n) {
        const std::string name = freeName(first, n);
        if (exists(name)) continue;
        const int rc = rename(from, name);
        if (rc == EEXIST) continue;
        if (rc == 0) usedName = name;
        return rc;
    }
    return exists(from) ? EEXIST : ENOENT;
}

int rename(std::string_view from, std::string_view to) {
    if (isNullDevice(from) || isNullDevice(to)) return EACCES;
    Resolved src = resolve(from, Need::Existing);
    if (src.error) return src.error;
    Resolved dst = resolve(to, Need::Create);
    if (dst.error) return dst.error;
    // The lookup disregards case, so renaming "foo" to FOO ends here too.
    if (dst.found) return EEXIST;  // also when both name the same file
    // RENAME_NOREPLACE makes the kernel refuse a target that appeared after the lookup, in the
    // same step as the rename.
    if (::renameat2(AT_FDCWD, src.path.c_str(), AT_FDCWD, dst.path.c_str(), RENAME_NOREPLACE) ==
        0) {
        return 0;
    }
    // These codes can mean the flag is not supported. EINVAL also comes from moving a directory
    // into itself; the plain rename below then reports it again.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
    // The file system cannot rename without replacing: a hard link cannot replace either.
    struct stat st {};
    if (::lstat(src.path.c_str(), &st) != 0) return errno;
    // Directories cannot be hard-linked, so they get a check followed by an ordinary rename.
    if (S_ISDIR(st.st_mode)) {
        if (entryExists(dst.path)) return EEXIST;
        return ::rename(src.path.c_str(), dst.path.c_str()) == 0 ? 0 : errno;
    }
    if (::link(src.path.c_str(), dst.path.c_str()) != 0) return errno;
    // If the old name cannot be removed, the new link is taken back so that the file does not stay
    // under two names. err keeps the first failure, as the second unlink may change errno.
    if (::unlink(src.path.c_str()) != 0) {
        const int err = errno;
        ::unlink(dst.path.c_str());
        return err;
    }
    return 0;
}

int remove(std::string_view dosPath) {
    if (isNullDevice(dosPath)) return EACCES;
    Resolved r = resolve(dosPath, Need::Existing);
    if (r.error) return r.error;
    struct stat st {};
    // lstat judges the entry itself: a symbolic link is neither directory nor regular file here,
    // so the link is removed and its target stays.
    if (::lstat(r.path.c_str(), &st) != 0) return errno;
    if (S_ISDIR(st.st_mode)) return EISDIR;
    // POSIX unlink goes by the directory's permissions, not the file's, so the DOS read-only rule
    // has to be enforced here.
    if (S_ISREG(st.st_mode) && readOnly(st)) return EACCES;
    return ::unlink(r.path.c_str()) == 0 ? 0 : errno;
}

int makeDirectory(std::string_view dosPath) {
    if (isNullDevice(dosPath)) return EEXIST;
    Resolved r = resolve(dosPath, Need::Create);
    if (r.error) return r.error;
    // Any entry of that name counts, a file as well as a directory, whatever its case.
    if (r.found) return EEXIST;
    return ::mkdir(r.path.c_str(), 0777) == 0 ? 0 : errno;
}

// The open functions return a descriptor the caller must close, or a negative errno; resolve()
// reports positive ones, hence the sign change.
int openRead(std::string_view dosPath) {
    if (isNullDevice(dosPath)) return openNull(O_RDONLY);
    Resolved r = resolve(dosPath, Need::Existing);
    if (r.error) return -r.error;
    return openChecked(r.path, O_RDONLY);
}

// Neither creates nor truncates: a missing file is -ENOENT and the contents are kept.
int openReadWrite(std::string_view dosPath) {
    if (isNullDevice(dosPath)) return openNull(O_RDWR);
    Resolved r = resolve(dosPath, Need::Existing);
    if (r.error) return -r.error;
    return openExistingForWrite(r.path, O_RDWR);
}

int openWrite(std::string_view dosPath) {
    if (isNullDevice(dosPath)) return openNull(O_WRONLY);
    Resolved r = resolve(dosPath, Need::Create);
    if (r.error) return -r.error;
    // An existing file is emptied under its host spelling, after the read-only check; otherwise a
    // lower-case name is created with mode 0666 less the umask.
    if (r.found) return openExistingForWrite(r.path, O_WRONLY | O_TRUNC);
    return openChecked(r.path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
}

int createExclusive(std::string_view dosPath) {
    if (isNullDevice(dosPath)) return openNull(O_RDWR);
    Resolved r = resolve(dosPath, Need::Create);
    if (r.error) return -r.error;
    // O_EXCL alone would miss other spellings: with "Foo.txt" present, FOO.TXT is caught here,
    // whereas creating "foo.txt" would succeed. O_EXCL covers a file that appears after the
    // lookup.
    if (r.found) return -EEXIST;
    return openChecked(r.path, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
}

}  // namespace tb::dosfs
