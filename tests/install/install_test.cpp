// `cmake --install` into a prefix of its own: the programs in bin, their manual pages in
// share/man/man1, and the installed TARNBOX storing a virtual diskette with the installed tbimage
// and tbcrush, found beside it and nowhere else.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/install/install_support.h"
#include "tests/screen/harness.h"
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

// Disk To File from the installed menu, with no PATH to find anything on: what is stored can
// only have been read and packed by the installed tbimage and tbcrush.
TEST_F(Installed, TarnboxFindsTheInstalledProgramsBesideIt) {
    const fs::path storage = dir_ / "storage";
    const fs::path nowhere = dir_ / "empty-path";
    fs::create_directories(storage);
    fs::create_directories(nowhere);
    const std::string diskette = readFile(testing::fixtureDir() / "fd-mixed.img");
    writeFile(dir_ / "drive-a.img", diskette);

    screen::LaunchOptions options((bin() / "tarnbox").string(), storage);
    options.env["PATH"] = nowhere.string();
    options.env["TARNBOX_DRIVE_A"] = (dir_ / "drive-a.img").string();
    options.unsetEnv = {"TMP", "MOXEN"};
    screen::ScreenSession s(options);
    const auto mainMenu = [&](const screen::Screen& scr) {
        return scr.contains("MAIN MENU") && scr.contains("(Q) uit");
    };
    ASSERT_TRUE(s.waitFor(mainMenu, std::chrono::seconds(30))) << s.capture().text();
    s.sendText("d");
    ASSERT_TRUE(s.waitForText("Disk File Name:", std::chrono::seconds(30))) << s.capture().text();
    s.sendText("mydisk");
    s.sendKey("Enter");
    ASSERT_TRUE(s.waitForText("Drive A or B", std::chrono::seconds(30))) << s.capture().text();
    s.sendKey("Enter");
    if (built("tbnotes")) {
        // A new notes file opens with "New file" where the key reminder stands otherwise.
        ASSERT_TRUE(s.waitForText("New file", std::chrono::seconds(30))) << s.capture().text();
        s.sendText("installed notes");
        s.sendKey("C-z");
        ASSERT_TRUE(s.waitForText("Save file", std::chrono::seconds(30))) << s.capture().text();
        s.sendText("y");
    }
    ASSERT_TRUE(s.waitForText("OPERATION PANEL", std::chrono::seconds(30))) << s.capture().text();
    s.sendKey("Enter");
    ASSERT_TRUE(s.waitFor(mainMenu, std::chrono::seconds(120))) << s.capture().text();
    s.sendText("q");
    EXPECT_EQ(s.waitForExit(std::chrono::seconds(30)), 1);

    EXPECT_FALSE(fs::exists(storage / "mydisk.img"));
    for (const char* work : {"moxen.)1(", "moxen.)2(", "TBCRUSH.TMP", "filebakk"})
        EXPECT_FALSE(fs::exists(storage / work)) << work;
    ASSERT_TRUE(fs::exists(storage / "mydisk.lis"));

    // The archive holds the diskette byte for byte (and the notes, when tbnotes wrote them).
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
    if (built("tbnotes")) {
        EXPECT_EQ(readFile(out / "logofile"), "installed notes\r\n");
        EXPECT_EQ(readFile(storage / "logofile"), "installed notes\r\n");
    } else {
        EXPECT_FALSE(fs::exists(out / "logofile"));
    }
}

}  // namespace
}  // namespace tb::install_test
