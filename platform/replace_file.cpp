#include "platform/replace_file.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/dosfs.h"
#include "platform/durable.h"

namespace tb {

namespace {

std::string_view lastComponent(std::string_view path) {
    const std::size_t cut = path.find_last_of("/\\");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

}  // namespace

int replaceFile(std::string_view from, std::string_view to) {
    if (dosfs::isNullDevice(to) || !dosfs::validName(lastComponent(to))) return EINVAL;
    if (!dosfs::exists(from)) return ENOENT;
    const std::string source = dosfs::hostPath(from);
    const std::string target = dosfs::hostPath(to);
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return EISDIR;
        if ((st.st_mode & S_IWUSR) == 0) return EACCES;
        // The new file keeps the old one's permissions (private notes stay private).
        if (::chmod(source.c_str(), st.st_mode & 07777) != 0) return errno;
    }
    if (::rename(source.c_str(), target.c_str()) != 0) return errno;
    // The rename is done and the file saved; flushing the folder makes it outlast a power cut.
    // A folder that cannot be flushed (some file systems refuse) leaves the save as it stands.
    durable::syncFolderOf(to);
    return 0;
}

int openScratchFile(fd::UniqueFd& out) {
    const char* folder = std::getenv("TMPDIR");
    std::string name = (folder && *folder) ? folder : "/tmp";
    name += "/tbnotes-XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    ::unlink(name.c_str());
    out.reset(fd);
    return 0;
}

void ignoreFileSizeSignal() { ::signal(SIGXFSZ, SIG_IGN); }

}  // namespace tb
