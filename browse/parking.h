// Keeps the user's notes file ("logofile") out of a browser's way: each pick extracts a
// "logofile" of its own and deletes it again, so the user's is parked under a free name for
// the run and given its name back on every way out (the destructor runs when a signal ends
// the program too).
#pragma once

#include <string>
#include <string_view>

#include "platform/suite_names.h"

namespace tb::browse {

class BrowserNotesParking {
public:
    // The name tried first; when it is taken, "backfil1" to "backfil9", then "backfi10" to
    // "backfi99" are tried.
    static constexpr std::string_view kFirstName = suite::kBrowserParkingName;

    BrowserNotesParking() = default;
    ~BrowserNotesParking() { giveBack(); }
    BrowserNotesParking(const BrowserNotesParking&) = delete;
    BrowserNotesParking& operator=(const BrowserNotesParking&) = delete;

    enum class Result {
        Parked,   // "logofile" now has the name parkedAs()
        NoNotes,  // there is no "logofile"
        Failed,   // "logofile" is there and could not be renamed (error() says why)
    };
    // Renames "logofile" to the first free parking name (a rename never replaces a file, so a
    // name taken meanwhile is passed over as well).
    Result park();

    // Gives the parked notes their name back unless a "logofile" is in the way (none is ever
    // replaced). True when nothing is left parked.
    bool giveBack();

    // The name the notes are parked under, or "" when none are.
    const std::string& parkedAs() const { return parkedAs_; }
    const std::string& error() const { return error_; }

private:
    std::string parkedAs_;
    std::string error_;
};

}  // namespace tb::browse
