// tbimage as a black box: what its command line refuses before any diskette is touched, and
// that it needs a terminal.
#include <gtest/gtest.h>

#include "tests/support/program_run.h"

namespace tb::testing {
namespace {

// Each case gets a fresh folder with an image named after the archive and a file for drive A. Both
// must come back unchanged after the refusal.
TEST(TbimageProgram, RefusesBadCommandLinesBeforeTouchingAnything) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    };
    const Case cases[] = {
        {{}, "usage: tbimage a|b ARCHIVE, or tbimage ARCHIVE a|b COPIES"},
        {{"a"}, "no archive name given"},
        {{"c", "mydisk.lis"}, "the drive must be A or B, not \"c\""},
        {{"mydisk.lis", "x", "1"}, "the drive must be A or B, not \"x\""},
        {{"mydisk.lis"}, "no drive given"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // The image is filled with 'i' and the drive with 'd', both 737,280 bytes long. A copy in
        // either direction would therefore show up in the comparisons below.
        writeFile(dir / "mydisk.img", std::string(737'280, 'i'));
        writeFile(dir / "drive.img", std::string(737'280, 'd'));
        RunOptions options;
        options.cwd = dir.path();
        options.env["TARNBOX_DRIVE_A"] = (dir / "drive.img").string();
        RunResult r = runProgram("tbimage", c.args, options);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(readFile(dir / "mydisk.img"), std::string(737'280, 'i'));
        EXPECT_EQ(readFile(dir / "drive.img"), std::string(737'280, 'd'));
    }
}

TEST(TbimageProgram, SaysWhatIsWrongWithTheDriveOrTheTerminal) {
    TempDir dir;
    writeFile(dir / "mydisk.img", std::string(737'280, 'i'));
    RunOptions options;
    options.cwd = dir.path();
    options.env["TARNBOX_DRIVE_B"] = dir.path().string();  // a folder is no drive
    // A name, a drive letter and a number select a restore, so the drive named by TARNBOX_DRIVE_B
    // is the one that counts.
    RunResult r = runProgram("tbimage", {"mydisk.lis", "b", "1"}, options);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("drive B cannot be used"), std::string::npos) << r.err;

    // The variable now names a path where no file was created. Only exit code 1 and some message
    // are required, so the wording is left open.
    options.env["TARNBOX_DRIVE_B"] = (dir / "none.img").string();
    r = runProgram("tbimage", {"mydisk.lis", "b", "1"}, options);  // no terminal here
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err, "");
    EXPECT_TRUE(std::filesystem::exists(dir / "mydisk.img"));
}

}  // namespace
}  // namespace tb::testing
