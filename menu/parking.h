// Keeps the user's notes file ("logofile") out of tbclone's way: parked under a free name
// while tbclone extracts and deletes notes of its own, and given its name back afterwards.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/suite_names.h"

namespace tb::menu {

class MenuNotesParking {
public:
    // The name tried first; when a file of that name is already there, "filebak1" to
    // "filebak9", then "fileba10" to "fileba99" are tried.
    static constexpr std::string_view kFirstName = suite::kMenuParkingName;

    enum class ParkResult {
        Parked,   // "logofile" now has a parking name, remembered for giveBack()
        NoNotes,  // there is no "logofile": nothing to park
        Failed,   // "logofile" is there but could not be renamed (see error())
    };
    // Renames "logofile" to the first parking name that is free; a rename never replaces a
    // file, so a name taken meanwhile is passed over as well.
    ParkResult park();

    // Gives "logofile" back to the oldest notes still parked, when no "logofile" is in the way
    // (none is ever replaced). Returns true when "logofile" was given back. Notes that cannot
    // come back stay parked and remembered for the next call.
    bool giveBack();

    // At Quit: giveBack(), and then, as a last resort for notes parked by an earlier run,
    // the rename of "filebakk" to "logofile" (again never replacing a file).
    void giveBackAtQuit();

    // The parking names that still hold notes of this run, oldest first.
    const std::vector<std::string>& parked() const { return parked_; }
    // After ParkResult::Failed: the reason, as strerror gives it.
    const std::string& error() const { return error_; }

private:
    std::vector<std::string> parked_;
    std::string error_;
};

}  // namespace tb::menu
