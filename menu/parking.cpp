// Parking of the notes file around tbclone, never replacing or losing a file.
#include "menu/parking.h"

#include <cerrno>
#include <cstring>

#include "menu/validate.h"
#include "platform/dosfs.h"

namespace tb::menu {

MenuNotesParking::ParkResult MenuNotesParking::park() {
    error_.clear();
    std::string name;
    const int rc = dosfs::renameToFreeName(NotesFile, kFirstName, name);
    if (rc == 0) {
        parked_.push_back(name);
        return ParkResult::Parked;
    }
    if (rc == ENOENT) return ParkResult::NoNotes;
    error_ = rc == EEXIST ? "no free parking name" : std::strerror(rc);
    return ParkResult::Failed;
}

bool MenuNotesParking::giveBack() {
    while (!parked_.empty()) {
        int rc = dosfs::rename(parked_.front(), NotesFile);
        if (rc != 0 && rc != ENOENT) return false;  // "logofile" in the way: both stay
        parked_.erase(parked_.begin());             // given back, or gone meanwhile
        if (rc == 0) return true;
    }
    return false;
}

void MenuNotesParking::giveBackAtQuit() {
    giveBack();
    // Never replaces: this only acts when no "logofile" is left at all.
    dosfs::rename(kFirstName, NotesFile);
}

}  // namespace tb::menu
