// Name helpers shared by the pieces of platform/dosfs (not part of its contract).
#pragma once

#include <string>
#include <string_view>

namespace tb::dosfs {

// The 8.3 cut of one component in its own case ("Abcdefghi.Xyzw" -> "Abcdefgh.Xyz").
std::string cutComponent(std::string_view name);
// True when a host name is a DOS name as it stands: valid and unchanged by the 8.3 cut.
bool fitsEightThree(std::string_view hostName);

}  // namespace tb::dosfs
