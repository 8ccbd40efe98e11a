// Parking of the notes file around tbclone, never replacing or losing a file.
#include "menu/parking.h"

#include <cerrno>
#include <cstring>

#include "menu/validate.h"
#include "platform/dosfs.h"

namespace tb::menu {

namespace {

// The n-th parking name: "filebakk", then "filebak1".."filebak9", "fileba10".."fileba99".
std::string parkingName(int n) {
    if (n == 0) return NotesParking::kFirstName;
    std::string digits = std::to_string(n);
    return std::string(NotesParking::kFirstName).substr(0, 8 - digits.size()) + digits;
}

constexpr int kParkingNames = 100;

}  // namespace

NotesParking::ParkResult NotesParking::park() {
    error_.clear();
    for (int n = 0; n < kParkingNames; ++n) {
        std::string name = parkingName(n);
        if (dosfs::exists(name)) continue;
        int rc = dosfs::rename(NotesFile, name);
        if (rc == 0) {
            parked_.push_back(name);
            return ParkResult::Parked;
        }
        if (rc == ENOENT) return ParkResult::NoNotes;
        if (rc == EEXIST) continue;  // the name was taken between the test and the rename
        error_ = std::strerror(rc);
        return ParkResult::Failed;
    }
    if (!dosfs::exists(NotesFile)) return ParkResult::NoNotes;
    error_ = "no free parking name";
    return ParkResult::Failed;
}

bool NotesParking::giveBack() {
    while (!parked_.empty()) {
        int rc = dosfs::rename(parked_.front(), NotesFile);
        if (rc != 0 && rc != ENOENT) return false;  // "logofile" in the way: both stay
        parked_.erase(parked_.begin());             // given back, or gone meanwhile
        if (rc == 0) return true;
    }
    return false;
}

void NotesParking::giveBackAtQuit() {
    giveBack();
    // Never replaces: this only acts when no "logofile" is left at all.
    dosfs::rename(kFirstName, NotesFile);
}

}  // namespace tb::menu
