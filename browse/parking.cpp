// Parking of the user's notes around a browser's run, never replacing or losing a file.
#include "browse/parking.h"

#include <cerrno>
#include <cstring>

#include "platform/dosfs.h"
#include "platform/suite_names.h"

namespace tb::browse {

BrowserNotesParking::Result BrowserNotesParking::park() {
    error_.clear();
    if (!parkedAs_.empty()) return Result::Parked;
    const int rc = dosfs::renameToFreeName(suite::kNotesFile, kFirstName, parkedAs_);
    if (rc == 0) return Result::Parked;
    if (rc == ENOENT) return Result::NoNotes;
    error_ = rc == EEXIST ? "no free name to park it under" : std::strerror(rc);
    return Result::Failed;
}

bool BrowserNotesParking::giveBack() {
    if (parkedAs_.empty()) return true;
    const int rc = dosfs::rename(parkedAs_, suite::kNotesFile);
    if (rc == 0 || rc == ENOENT) parkedAs_.clear();
    return parkedAs_.empty();
}

}  // namespace tb::browse
