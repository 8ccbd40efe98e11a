// Name helpers shared by the pieces of platform/dosfs (not part of its contract).
#pragma once

#include <string>
#include <string_view>

namespace tb::dosfs {

// The 8.3 cut of one component in its own case ("Abcdefghi.Xyzw" -> "Abcdefgh.Xyz").
std::string cutComponent(std::string_view name);

}  // namespace tb::dosfs
