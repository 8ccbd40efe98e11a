// The Debian package that `cpack -G DEB` makes of this build, looked at from inside: the six
// programs under usr/bin with their manual pages, the copyright file and the changelog under
// usr/share/doc/tarnbox, nothing else of the build, the libraries they need declared, and
// nothing lintian calls an error. Every path here is one inside the package, read through
// dpkg-deb or from the package unpacked into the test's own folder, never a file of this machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <set>
#include <sstream>
#include <string>

#include "tests/install/install_support.h"
#include "tests/support/program_run.h"

namespace tb::install_test {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;

// Where the package puts its documents, relative to the root it is unpacked into.
constexpr const char* kDocFolder = "usr/share/doc/tarnbox";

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
TEST_F(Package, HoldsTheProgramsTheirManualPagesAndTheDocFiles) {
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
    const std::string doc = std::string("./") + kDocFolder;
    std::set<std::string> expected{doc + "/copyright", doc + "/changelog.Debian.gz"};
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

// The copyright file in the machine-readable format, every license it names defined, and the
// changelog's latest entry the package's own version.
TEST_F(Package, CopyrightAndChangelogAsDebianReadsThem) {
    const fs::path root = dir_ / "unpacked";  // the package unpacked into the test's folder
    dpkgDeb({"-x", deb_.string(), root.string()});
    const fs::path doc = root / kDocFolder;

    std::istringstream copyright(testing::readFile(doc / "copyright"));
    std::string line;
    std::getline(copyright, line);
    EXPECT_EQ(line, "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/");
    bool allFiles = false, holder = false;
    std::set<std::string> named, defined;
    for (bool filesParagraph = false; std::getline(copyright, line);) {
        if (line.empty()) filesParagraph = false;
        if (line == "Files: *") filesParagraph = allFiles = true;
        if (filesParagraph && line.rfind("Copyright: ", 0) == 0) holder = line.size() > 11;
        if (line.rfind("License: ", 0) == 0)
            (filesParagraph ? named : defined).insert(line.substr(9));
    }
    EXPECT_TRUE(allFiles) << "no Files: * paragraph";
    EXPECT_TRUE(holder) << "no holder in the Files: * paragraph";
    EXPECT_FALSE(named.empty());
    for (const std::string& license : named) EXPECT_EQ(defined.count(license), 1u) << license;

    testing::RunResult changelog =
        runHost({"gzip", "-dc", (doc / "changelog.Debian.gz").string()}, dir_.path());
    ASSERT_EQ(changelog.exitCode, 0) << changelog.err;
    std::string version = dpkgDeb({"-f", deb_.string(), "Version"});
    version.erase(version.find_last_not_of('\n') + 1);
    EXPECT_EQ(changelog.out.rfind("tarnbox (" + version + ") ", 0), 0u) << changelog.out;
    // A package revision: not a native package, so the changelog's name is the right one.
    EXPECT_NE(version.find('-'), std::string::npos) << version;
}

// lintian, Debian's own check of a package, finds no error (it is one of the test tools that
// scripts/setup.sh installs). Its warnings are shown, not failed on.
TEST_F(Package, LintianFindsNoError) {
    testing::RunResult where = runHost({"sh", "-c", "command -v lintian"}, dir_.path());
    ASSERT_EQ(where.exitCode, 0) << "lintian is not installed: scripts/setup.sh test installs it";
    testing::RunResult r = runHost({"lintian", "--fail-on", "error", deb_.string()}, dir_.path());
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    std::cout << r.out;
}

}  // namespace
}  // namespace tb::install_test
