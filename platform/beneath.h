// Files beneath a folder, reached without following a symbolic link on the way: the folder
// is held open, each step below it is opened relative to the one before with O_NOFOLLOW, and a
// file is replaced by writing a work file beside it and renaming that over it, so that neither
// a link nor a second hard link to the old file is ever written through. Names are DOS names,
// found without regard to case by their 8.3 mapping, as in platform/dosfs.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include "platform/fd.h"

namespace tb::beneath {

// What stands under a name in a folder (the name itself not followed).
struct Entry {
    enum class Kind { Missing, File, Folder, Link, Other };
    Kind kind = Kind::Missing;
    std::string hostName;              // the name on disk; for a missing entry the one to create
    bool readOnly = false;             // no owner write bit
    std::uint16_t date = 0, time = 0;  // DOS packing of the modification time
    std::uint64_t device = 0, inode = 0;
};

// Opens the folder at a DOS path ("" is the current folder). The path is the user's own
// choice, so symbolic links in it are followed. 0 or errno.
int openBase(std::string_view dosFolder, fd::UniqueFd& out);
// Looks one DOS name up in the folder. A name DOS could not create is Missing with an empty
// hostName.
Entry look(int folder, std::string_view dosName);
// Opens the folder named hostName inside folder, refusing a symbolic link (ELOOP) or a
// non-folder (ENOTDIR). 0 or errno.
int openFolder(int folder, const std::string& hostName, fd::UniqueFd& out);
// Creates the folder hostName inside folder (mode 0777 & umask). 0 or errno.
int makeFolder(int folder, const std::string& hostName);

// A new file that takes the place of one name in a folder only when it is complete. Until
// commit() the old file, if any, is untouched; an uncommitted work file is removed when the
// object goes (or at abandon()). The work file is locked (flock) while it is in use, so that
// one left by a killed run can be told from one being written (removeDeadWorkFiles).
class Replacement {
public:
    Replacement() = default;
    ~Replacement() { abandon(); }
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // Creates the work file (a hidden name beside hostName, never a link followed) and returns
    // its descriptor in fd, which the caller owns. The folder descriptor is duplicated. 0 or
    // errno.
    int begin(int folder, const std::string& hostName, int& fd);
    // Renames the work file over hostName (replacing a file, a link or a hard link's name).
    // 0 or errno; the work file is gone either way once it succeeded.
    int commit();
    // Removes the work file, if one was made and not committed.
    void abandon();
    bool active() const { return folder_.valid(); }

private:
    fd::UniqueFd folder_;
    fd::UniqueFd lock_;  // a second descriptor of the work file, holding its lock
    std::string workName_, finalName_;
};

// Removes the work files of Replacements in folder that nobody holds any more (left by a run
// that was killed), calling removed(name) for each. Files of runs still at work stay.
void removeDeadWorkFiles(int folder, const std::function<void(const std::string&)>& removed);

// Sets a file's modification time and, for read-only, clears every write bit of its mode.
// 0 or errno.
int setTimeAndReadOnly(int fd, std::time_t modified, bool readOnly);

// True when the DOS path names a symbolic link itself (its last component not followed).
bool isSymbolicLink(std::string_view dosPath);

// Where a DOS path that names a symbolic link leads: the chain of links is followed to its end,
// and target becomes the DOS path of the file there (it may not exist yet), its folder absolute
// and without links, with '\' separators ("\home\me\real\arc.lis"). 0 with target empty
// when the path is no link. Errors, with target empty: ELOOP after 40 links; ENOENT or ENOTDIR
// when the folder at the end is missing or no folder; EINVAL when the name at the end is not
// one the DOS name mapping leads back to as it stands (longer than 8.3, a case the mapping
// would not create, a '\' in the folder's name), so that the file could not be reached again
// by its name; or the errno of a link that cannot be read.
int linkTarget(std::string_view dosPath, std::string& target);

}  // namespace tb::beneath
