// Opening, creating and replacing files beneath a held folder without following links.
#include "platform/beneath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>
#include <vector>

#include "platform/ascii.h"
#include "platform/dosfs.h"
#include "platform/dosfs_internal.h"

namespace tb::beneath {

namespace {

// Work files: the prefix and a number of random letters.
constexpr std::string_view kWorkPrefix = ".tbcrush-";
constexpr std::size_t kWorkLetters = 8;

bool lstatAt(int folder, const std::string& name, struct stat& st) {
    return ::fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// The host name in folder that is the DOS name cut (its 8.3 form in the caller's spelling):
// that spelling, else its lower case, else the smallest entry equal to it without regard to
// case. Empty when there is none.
std::string findHostName(int folder, const std::string& cut) {
    struct stat st {};
    if (lstatAt(folder, cut, st)) return cut;
    const std::string lower = asciiLower(cut);
    if (lstatAt(folder, lower, st)) return lower;
    int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return {};
    DIR* d = ::fdopendir(listing);
    if (!d) {
        ::close(listing);
        return {};
    }
    const std::string wanted = asciiUpper(cut);
    std::string best;
    while (const dirent* e = ::readdir(d)) {
        std::string_view name = e->d_name;
        if (name.size() != wanted.size() || !dosfs::fitsEightThree(name)) continue;
        if (asciiUpper(name) == wanted && (best.empty() || name < best)) best = name;
    }
    ::closedir(d);
    return best;
}

}  // namespace

int openBase(std::string_view dosFolder, fd::UniqueFd& out) {
    const std::string host = dosFolder.empty() ? std::string(".") : dosfs::hostPath(dosFolder);
    int fd = ::open(host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    out.reset(fd);
    return 0;
}

Entry look(int folder, std::string_view dosName) {
    Entry entry;
    if (!dosfs::validName(dosName)) return entry;
    const std::string cut = dosfs::cutComponent(dosName);
    std::string host = findHostName(folder, cut);
    struct stat st {};
    if (host.empty() || !lstatAt(folder, host, st)) {
        entry.hostName = asciiLower(cut);
        return entry;
    }
    entry.hostName = host;
    if (S_ISLNK(st.st_mode)) {
        entry.kind = Entry::Kind::Link;
    } else if (S_ISDIR(st.st_mode)) {
        entry.kind = Entry::Kind::Folder;
    } else if (S_ISREG(st.st_mode)) {
        entry.kind = Entry::Kind::File;
    } else {
        entry.kind = Entry::Kind::Other;
    }
    entry.readOnly = !S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR);
    dosfs::packDateTime(st.st_mtime, entry.date, entry.time);
    entry.device = st.st_dev;
    entry.inode = st.st_ino;
    return entry;
}

int openFolder(int folder, const std::string& hostName, fd::UniqueFd& out) {
    int fd = ::openat(folder, hostName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno;
    out.reset(fd);
    return 0;
}

int makeFolder(int folder, const std::string& hostName) {
    return ::mkdirat(folder, hostName.c_str(), 0777) == 0 ? 0 : errno;
}

int Replacement::begin(int folder, const std::string& hostName, int& fd) {
    abandon();
    int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return errno;
    fd::UniqueFd held(copy);
    // A hidden name that no DOS search shows and no entry of an archive can take.
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::minstd_rand pick(device());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name(kWorkPrefix);
        for (std::size_t i = 0; i < kWorkLetters; ++i)
            name += kLetters[pick() % (sizeof kLetters - 1)];
        int made = ::openat(held.get(), name.c_str(),
                            O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (made < 0 && errno == EEXIST) continue;
        if (made < 0) return errno;
        // Locked until committed or abandoned; the lock belongs to the open file, which the
        // second descriptor keeps open whatever the caller does with its own.
        int locked = ::fcntl(made, F_DUPFD_CLOEXEC, 0);
        if (locked < 0 || ::flock(locked, LOCK_EX | LOCK_NB) != 0) {
            int error = errno;
            if (locked >= 0) ::close(locked);
            ::close(made);
            ::unlinkat(held.get(), name.c_str(), 0);
            return error;
        }
        lock_.reset(locked);
        fd = made;
        folder_ = std::move(held);
        workName_ = std::move(name);
        finalName_ = hostName;
        return 0;
    }
    return EEXIST;
}

int Replacement::commit() {
    if (!folder_) return EBADF;
    if (::renameat(folder_.get(), workName_.c_str(), folder_.get(), finalName_.c_str()) != 0)
        return errno;
    // The new name survives a power cut only once the folder is on the disk too.
    int synced = fd::syncToDisk(folder_.get());
    folder_.reset();
    lock_.reset();
    return synced == EINVAL ? 0 : synced;
}

void Replacement::abandon() {
    if (!folder_) return;
    ::unlinkat(folder_.get(), workName_.c_str(), 0);
    folder_.reset();
    lock_.reset();
}

void removeDeadWorkFiles(int folder, const std::function<void(const std::string&)>& removed) {
    int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* d = ::fdopendir(listing);
    if (!d) {
        ::close(listing);
        return;
    }
    std::vector<std::string> candidates;
    while (const dirent* e = ::readdir(d)) {
        std::string_view name = e->d_name;
        if (name.starts_with(kWorkPrefix) && name.size() == kWorkPrefix.size() + kWorkLetters)
            candidates.emplace_back(name);
    }
    ::closedir(d);
    for (const std::string& name : candidates) {
        int fd = ::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        fd::UniqueFd held(fd);
        struct stat st {};
        // Held by a run at work: its lock cannot be had.
        if (::fstat(held.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
            ::flock(held.get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        if (::unlinkat(folder, name.c_str(), 0) == 0) removed(name);
    }
}

int setTimeAndReadOnly(int fd, std::time_t modified, bool readOnly) {
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = modified;
    times[1].tv_nsec = 0;
    if (::futimens(fd, times) != 0) return errno;
    if (!readOnly) return 0;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    mode_t mode = st.st_mode & 07777 & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    return ::fchmod(fd, mode) == 0 ? 0 : errno;
}

bool isSymbolicLink(std::string_view dosPath) {
    std::string host = dosfs::hostPath(dosPath);
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    struct stat st {};
    return ::lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

int linkTarget(std::string_view dosPath, std::string& target) {
    target.clear();
    std::string at = dosfs::hostPath(dosPath);
    while (at.size() > 1 && at.back() == '/') at.pop_back();
    struct stat st {};
    if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return 0;
    constexpr int kMaxLinks = 40;
    for (int links = 0;; ++links) {
        if (links == kMaxLinks) return ELOOP;
        std::vector<char> text(PATH_MAX);
        ssize_t length = ::readlink(at.c_str(), text.data(), text.size());
        if (length < 0) return errno;
        if (static_cast<std::size_t>(length) >= text.size()) return ENAMETOOLONG;
        std::string next(text.data(), static_cast<std::size_t>(length));
        if (next.empty()) return ENOENT;
        if (next.front() != '/') {
            std::size_t cut = at.find_last_of('/');
            next = (cut == std::string::npos ? std::string(".") : at.substr(0, cut)) + "/" + next;
        }
        at = next;
        if (::lstat(at.c_str(), &st) != 0) {
            if (errno != ENOENT) return errno;
            break;  // a link to a file that does not exist yet
        }
        if (!S_ISLNK(st.st_mode)) break;
    }
    std::size_t cut = at.find_last_of('/');
    const std::string name = cut == std::string::npos ? at : at.substr(cut + 1);
    const std::string folder = cut == std::string::npos ? "." : cut == 0 ? "/" : at.substr(0, cut);
    if (name.empty() || name == "." || name == "..") return EINVAL;
    char* real = ::realpath(folder.c_str(), nullptr);
    if (!real) return errno;
    std::string host(real);
    std::free(real);
    if (host.find('\\') != std::string::npos) return EINVAL;
    host = (host == "/" ? "" : host) + "/" + name;
    if (dosfs::hostPath(host) != host) return EINVAL;
    target = host;
    std::replace(target.begin(), target.end(), '/', '\\');
    return 0;
}

}  // namespace tb::beneath
