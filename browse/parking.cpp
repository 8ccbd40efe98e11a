// Parking of the user's notes around a browser's run, never replacing or losing a file.
#include "browse/parking.h"

#include <cerrno>
#include <cstring>

#include "platform/dosfs.h"

namespace tb::browse {

namespace {

constexpr const char* kNotes = "logofile";
constexpr int kParkingNames = 100;

// The n-th parking name: "backfile", then "backfil1".."backfil9", "backfi10".."backfi99".
std::string parkingName(int n) {
    const std::string first = NotesParking::kFirstName;
    if (n == 0) return first;
    const std::string digits = std::to_string(n);
    return first.substr(0, first.size() - digits.size()) + digits;
}

}  // namespace

NotesParking::Result NotesParking::park() {
    error_.clear();
    if (!parkedAs_.empty()) return Result::Parked;
    for (int n = 0; n < kParkingNames; ++n) {
        const std::string name = parkingName(n);
        if (dosfs::exists(name)) continue;
        const int rc = dosfs::rename(kNotes, name);
        if (rc == 0) {
            parkedAs_ = name;
            return Result::Parked;
        }
        if (rc == ENOENT) return Result::NoNotes;
        if (rc != EEXIST) {
            error_ = std::strerror(rc);
            return Result::Failed;
        }
    }
    if (!dosfs::exists(kNotes)) return Result::NoNotes;
    error_ = "no free name to park it under";
    return Result::Failed;
}

bool NotesParking::giveBack() {
    if (parkedAs_.empty()) return true;
    const int rc = dosfs::rename(parkedAs_, kNotes);
    if (rc == 0 || rc == ENOENT) parkedAs_.clear();
    return parkedAs_.empty();
}

}  // namespace tb::browse
