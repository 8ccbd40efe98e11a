// --help and --version, the same way in every program of the suite.
#pragma once

#include <optional>
#include <string_view>

namespace tb {

// The suite's version, as the build gives it ("1.0.0").
std::string_view suiteVersion();

// When the only argument is "--help" or "--version": prints the usage text, or
// "<program> <version>", on standard output and returns the exit code (0, or 1 when standard
// output cannot be written). Otherwise returns nothing and the program runs as usual. Called
// first in main, before any screen is drawn.
std::optional<int> answerInfoRequest(int argc, char** argv, std::string_view program,
                                     std::string_view usage);

}  // namespace tb
