// Replacing a file in one step, and scratch files that leave no name behind: what an editor
// needs so that saving never loses text and its block store never outlives the run.
#pragma once

#include <string_view>

#include "platform/fd.h"

namespace tb {

// Renames the file `from` over `to` (both DOS paths, mapped as platform/dosfs.h maps them) in
// one rename, so that at every moment either the old or the new `to` is there whole. `to` may be
// missing; an existing `to` passes its permission bits on to `from` first. Refused without a
// change: EINVAL when `to` is not a name DOS could create, EACCES when `to` is a read-only file
// (also for root), EISDIR when it is a directory; otherwise the errno of the failed rename.
// 0 on success, after which the folder is flushed to the disk so that the rename outlasts a
// power cut.
int replaceFile(std::string_view from, std::string_view to);

// Makes a fresh scratch file with a unique name (mkstemp in $TMPDIR, or /tmp when that is unset
// or empty), opened for reading and writing, and removes its name at once, so nothing is left
// once the descriptor is closed, however the program ends. 0 or errno.
int openScratchFile(fd::UniqueFd& out);

// Lets a write beyond the file size limit fail with EFBIG instead of ending the program
// (SIGXFSZ ignored), so that a full disk and a size limit look alike to the writer.
void ignoreFileSizeSignal();

}  // namespace tb
