// What the install and package tests share: the programs the suite installs, and running
// commands of the host (cmake, cpack, gzip, dpkg-deb) with their output.
#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace tb::install_test {

// The programs the installed tree and the package must hold (as the build names them).
inline std::vector<std::string> expectedPrograms() {
    std::vector<std::string> names;
    std::istringstream words(TB_EXPECTED_PROGRAMS);
    for (std::string name; words >> name;) names.push_back(name);
    return names;
}

// Runs a command of the host, looked up on PATH, in the folder given.
inline testing::RunResult runHost(const std::vector<std::string>& command,
                                  const std::filesystem::path& cwd, int timeoutSeconds = 300) {
    testing::RunOptions options;
    options.cwd = cwd;
    options.timeoutSeconds = timeoutSeconds;
    return testing::runProgram("/usr/bin/env", command, options);
}

}  // namespace tb::install_test
