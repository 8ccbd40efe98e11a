// Every format a capture accepts comes back byte for byte: a diskette read into an archive by
// the real archiver, its image extracted again and written onto a blank diskette of the same
// format, for the formats whose image size alone once gave them another geometry.
#include <gtest/gtest.h>

#include <cstdlib>

#include "diskimage/transfer.h"
#include "platform/shell.h"
#include "tests/diskimage/support.h"

namespace tb::diskimage {
namespace {

using namespace tb::testing;

TEST(FormatRoundTrip, DisketteToArchiveToDisketteByteForByte) {
    struct Case {
        const char* format;
        int tracks, sectors;
        const char* label;
        const char* target;
    };
    const Case cases[] = {
        {"320 KB", 40, 8, "DISK SIZE:  320K DISK", "Target   :  Drive B [40:2:8]"},
        {"360 KB", 40, 9, "DISK SIZE:  360K DISK", "Target   :  Drive B [40:2:9]"},
        {"2.88 MB", 80, 36, "DISK SIZE:  2.88MB DISK", "Target   :  Drive B [80:2:36]"},
    };
    // The command runner finds tbcrush beside the test binary first, then on PATH.
    const std::string path = binDir().string() + ":" + std::getenv("PATH");
    ::setenv("PATH", path.c_str(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        InFolder folder;
        const std::size_t bytes =
            std::size_t{512} * 2 * static_cast<std::size_t>(c.tracks * c.sectors);
        const std::string disk = patternedDiskette(bytes, static_cast<unsigned>(c.sectors));
        writeFile(folder / "drive-a.img", disk);

        std::unique_ptr<DisketteDrive> a = openDiskette((folder / "drive-a.img").string());
        ScriptedTerminal capture("\r");
        ASSERT_EQ(runCapture(capture, *a, {0, "mydisk.lis"}, runCommandLine), kExitFinished);
        EXPECT_TRUE(capture.shown("MAX_Tracks : " + std::to_string(c.tracks) + " "));
        ASSERT_FALSE(std::filesystem::exists("mydisk.img"));

        ASSERT_EQ(runCommandLine(nullptr, "tbcrush x mydisk.lis"), 0);
        ASSERT_EQ(std::filesystem::file_size("mydisk.img"), bytes);

        writeFile(folder / "drive-b.img", std::string(bytes, '\0'));  // a blank diskette
        std::unique_ptr<DisketteDrive> b = openDiskette((folder / "drive-b.img").string());
        ScriptedTerminal restore("\r");
        EXPECT_EQ(runRestore(restore, *b, {"mydisk.lis", 1, 1}), kExitFinished);
        ASSERT_FALSE(restore.prompts.empty());
        EXPECT_NE(restore.prompts[0].find(c.label), std::string::npos) << restore.prompts[0];
        EXPECT_NE(restore.prompts[0].find(c.target), std::string::npos);
        EXPECT_TRUE(restore.shown("        Copy Complete!     "));
        EXPECT_FALSE(restore.shown("insufficient"));
        EXPECT_TRUE(readFile(folder / "drive-b.img") == disk);
    }
}

}  // namespace
}  // namespace tb::diskimage
