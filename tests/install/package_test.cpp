// The Debian package that `cpack -G DEB` makes of the build: the six programs in /usr/bin with
// their manual pages and nothing else of the build, and the libraries they need declared.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "tests/install/install_support.h"
#include "tests/support/program_run.h"

namespace tb::install_test {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

class Package : public ::testing::Test {
protected:
    void SetUp() override {
        testing::RunResult r =
            runHost({TB_CPACK_COMMAND, "-G", "DEB", "--config",
                     std::string(TB_BUILD_DIR) + "/CPackConfig.cmake", "-B", dir_.path().string()},
                    dir_.path());
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir_.path()))
            if (entry.path().extension() == ".deb") deb_ = entry.path();
        ASSERT_FALSE(deb_.empty()) << "cpack made no .deb:\n" << r.out;
    }
    std::string dpkgDeb(const std::vector<std::string>& args) {
        std::vector<std::string> command{"dpkg-deb"};
        command.insert(command.end(), args.begin(), args.end());
        testing::RunResult r = runHost(command, dir_.path());
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.out;
    }

    TempDir dir_;
    fs::path deb_;
};

// `dpkg -c` lists the package's files as `ls -l` would: mode, owner, size, date, time, path.
TEST_F(Package, HoldsTheProgramsAndTheirManualPages) {
    std::set<std::string> executables, files;
    std::istringstream listing(dpkgDeb({"-c", deb_.string()}));
    for (std::string line; std::getline(listing, line);) {
        std::istringstream words(line);
        std::string mode, owner, size, date, time, path;
        words >> mode >> owner >> size >> date >> time >> path;
        if (mode.empty() || mode[0] != '-') continue;  // folders and links
        files.insert(path);
        if (mode.size() > 3 && mode[3] == 'x') executables.insert(path);
    }
    std::set<std::string> expected;
    for (const std::string& program : expectedPrograms()) {
        SCOPED_TRACE(program);
        EXPECT_EQ(executables.count("./usr/bin/" + program), 1u);
        expected.insert("./usr/bin/" + program);
        expected.insert("./usr/share/man/man1/" + program + ".1.gz");
    }
    EXPECT_EQ(files, expected);
}

TEST_F(Package, DeclaresTheLibrariesItNeeds) {
    EXPECT_EQ(dpkgDeb({"-f", deb_.string(), "Package"}), "tarnbox\n");
    const std::string depends = dpkgDeb({"-f", deb_.string(), "Depends"});
    EXPECT_NE(depends.find("libc6"), std::string::npos) << depends;
    EXPECT_NE(depends.find("libncursesw"), std::string::npos) << depends;
    // The C++ runtime is linked into the programs, so the package does not depend on it.
    EXPECT_EQ(depends.find("libstdc++"), std::string::npos) << depends;
}

}  // namespace
}  // namespace tb::install_test
