// `cmake --install` into a prefix of its own: the programs in bin, their manual pages in
// share/man/man1, and the installed TARNBOX running the installed programs, found beside it and
// nowhere else, over the whole road.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/install/install_support.h"
#include "tests/screen/harness.h"
#include "tests/screen/road.h"
#include "tests/support/program_run.h"

namespace tb::install_test {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

bool built(const std::string& program) {
    const std::vector<std::string> programs = expectedPrograms();
    return std::find(programs.begin(), programs.end(), program) != programs.end();
}

class Installed : public ::testing::Test {
protected:
    void SetUp() override {
        testing::RunResult r =
            runHost({TB_CMAKE_COMMAND, "--install", TB_BUILD_DIR, "--prefix", prefix().string()},
                    dir_.path());
        ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    }
    fs::path prefix() const { return dir_ / "prefix"; }
    fs::path bin() const { return prefix() / "bin"; }

    TempDir dir_;
};

TEST_F(Installed, EveryProgramWithItsManualPageAndNothingElse) {
    const std::vector<std::string> programs = expectedPrograms();
    ASSERT_FALSE(programs.empty());
    for (const std::string& program : programs) {
        SCOPED_TRACE(program);
        const fs::path exe = bin() / program;
        ASSERT_TRUE(fs::is_regular_file(exe));
        EXPECT_NE(fs::status(exe).permissions() & fs::perms::others_exec, fs::perms::none);
        // The page installed is the page of the sources, compressed.
        const fs::path page = prefix() / "share/man/man1" / (program + ".1.gz");
        testing::RunResult unpacked = runHost({"gzip", "-dc", page.string()}, dir_.path());
        ASSERT_EQ(unpacked.exitCode, 0) << unpacked.err;
        EXPECT_EQ(unpacked.out, readFile(fs::path(TB_SOURCE_DIR) / "man" / (program + ".1")));
    }
    for (const fs::path& folder : {bin(), prefix() / "share/man/man1"}) {
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            std::string name = entry.path().filename().string();
            if (folder != bin()) name = name.substr(0, name.find('.'));
            EXPECT_TRUE(built(name)) << entry.path() << " is installed but is no program";
        }
    }
}

// The whole road from the installed menu, with no PATH to find anything on: two diskettes
// stored with their notes, the first written back onto a diskette in drive B, the second erased.
// What is stored, written and erased can only have been done by the installed programs.
TEST_F(Installed, TarnboxFindsTheInstalledProgramsBesideIt) {
    const fs::path storage = dir_ / "storage";
    const fs::path nowhere = dir_ / "empty-path";
    const fs::path driveA = dir_ / "drive-a.img", driveB = dir_ / "drive-b.img";
    fs::create_directories(storage);
    fs::create_directories(nowhere);
    const std::string diskette = readFile(testing::fixtureDir() / "fd-mixed.img");
    writeFile(driveA, diskette);
    writeFile(driveB, screen::road::seededDiskette(7, screen::road::k720));

    screen::LaunchOptions options((bin() / "tarnbox").string(), storage);
    options.env["PATH"] = nowhere.string();
    options.env["TARNBOX_DRIVE_A"] = driveA.string();
    options.env["TARNBOX_DRIVE_B"] = driveB.string();
    options.env["TARNBOX_TIME_SCALE"] = "0";
    options.unsetEnv = {"TMP", "MOXEN"};
    screen::road::Road road(options, std::chrono::milliseconds(20));
    const auto onScreen = [&] { return road.failure() + "\n" + road.session().capture().text(); };
    ASSERT_TRUE(road.start()) << onScreen();
    ASSERT_TRUE(road.diskToFile("mydisk", "", {{"installed notes"}})) << onScreen();
    ASSERT_TRUE(road.diskToFile("games", "b", {{"games"}, true})) << onScreen();
    const auto blank = [&] {
        screen::road::insertDiskette(driveB, screen::road::blankDiskette(diskette.size()));
    };
    blank();
    ASSERT_TRUE(road.fileToDisk("MYDISK.LIS", 2, driveB, diskette, blank)) << onScreen();
    ASSERT_TRUE(road.eraseData("GAMES.LIS", 2)) << onScreen();
    EXPECT_EQ(road.quit(), 1) << onScreen();

    // Only the first archive and the notes of the last diskette stored are left.
    EXPECT_EQ(testing::folderNames(storage), (std::vector<std::string>{"logofile", "mydisk.lis"}));
    EXPECT_EQ(readFile(storage / "logofile"), "games\r\ninstalled notes\r\n");

    // The archive holds the diskette byte for byte, and its own notes.
    const fs::path out = dir_ / "out";
    fs::create_directories(out);
    fs::copy_file(storage / "mydisk.lis", out / "mydisk.lis");
    testing::RunOptions run;
    run.cwd = out;
    testing::RunResult tested =
        testing::runProgram((bin() / "tbcrush").string(), {"t", "mydisk.lis"}, run);
    EXPECT_EQ(tested.exitCode, 0) << tested.out << tested.err;
    testing::RunResult x =
        testing::runProgram((bin() / "tbcrush").string(), {"x", "mydisk.lis"}, run);
    ASSERT_EQ(x.exitCode, 0) << x.out << x.err;
    ASSERT_TRUE(fs::exists(out / "mydisk.img"));
    EXPECT_TRUE(readFile(out / "mydisk.img") == diskette) << "the stored image differs";
    EXPECT_EQ(readFile(out / "logofile"), "installed notes\r\n");
}

}  // namespace
}  // namespace tb::install_test
