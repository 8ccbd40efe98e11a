// tbimage itself in a real terminal (tmux) with a loop device as drive A: diskettes captured
// and restored byte for byte through the kernel's block layer, the write-protection prompt on
// a read-only device, and "No Disk in Drive" on a detached one, each followed by the user
// changing the diskette and the transfer going through.
#include <gtest/gtest.h>

#include "tests/diskimage/support.h"
#include "tests/drives/loop_device.h"
#include "tests/screen/harness.h"
#include "tests/support/program_run.h"

namespace tb::screen {
namespace {

using testing::LoopDevice;
using testing::patternedDiskette;
using testing::readFile;
using testing::RunOptions;
using testing::runProgram;
using testing::TempDir;
using testing::writeFile;

class LoopTbimage : public testing::LoopDeviceTest {
protected:
    LaunchOptions tbimage(const LoopDevice& drive, std::vector<std::string> args,
                          const std::string& scale = "0") {
        LaunchOptions options("tbimage", dir.path(), std::move(args));
        options.env["TARNBOX_DRIVE_A"] = drive.path();
        options.env["TARNBOX_TIME_SCALE"] = scale;
        return options;
    }
    // What the archive holds as its image, extracted by tbcrush in a folder of its own.
    std::string archivedImage() {
        TempDir out;
        std::filesystem::copy_file(dir / "mydisk.lis", out / "mydisk.lis");
        RunOptions options;
        options.cwd = out.path();
        runProgram("tbcrush", {"x", "mydisk.lis"}, options);
        return std::filesystem::exists(out / "mydisk.img") ? readFile(out / "mydisk.img") : "";
    }
    TempDir dir;
};

TEST_F(LoopTbimage, CapturesHighAndDoubleDensityDiskettesByteForByte) {
    struct Case {
        std::size_t bytes;
        const char* tracks;
        const char* sectors;
    };
    for (const Case& c : {Case{1'474'560, "MAX_Tracks : 80 ", "MAX_Sectors: 18 "},
                          Case{737'280, "MAX_Tracks : 80 ", "MAX_Sectors: 9 "}}) {
        SCOPED_TRACE(c.bytes);
        std::filesystem::remove(dir / "mydisk.lis");
        const std::string content = patternedDiskette(c.bytes, 11);
        writeFile(dir / "disk.img", content);
        LoopDevice loop(dir / "disk.img", true);
        ScreenSession s(tbimage(loop, {"a", "mydisk.lis"}));
        ASSERT_TRUE(s.waitForText("OPERATION PANEL")) << s.capture().text();
        s.sendKey("Enter");
        ASSERT_EQ(s.waitForExit(std::chrono::seconds(60)), 3) << s.capture().text();
        EXPECT_TRUE(s.capture().contains(c.tracks)) << s.capture().text();
        EXPECT_TRUE(s.capture().contains(c.sectors)) << s.capture().text();
        EXPECT_FALSE(std::filesystem::exists(dir / "mydisk.img"));
        EXPECT_TRUE(archivedImage() == content);
    }
}

TEST_F(LoopTbimage, RestoresOntoABlankDisketteByteForByte) {
    const std::string content = patternedDiskette(1'474'560, 12);
    writeFile(dir / "mydisk.img", content);
    writeFile(dir / "blank.img", std::string(content.size(), '\0'));
    LoopDevice loop(dir / "blank.img", false);
    ScreenSession s(tbimage(loop, {"mydisk.lis", "a", "1"}));
    ASSERT_TRUE(s.waitForText("press ENTER to confirm")) << s.capture().text();
    s.sendKey("Enter");
    ASSERT_EQ(s.waitForExit(std::chrono::seconds(60)), 3) << s.capture().text();
    loop.detach();
    EXPECT_TRUE(readFile(dir / "blank.img") == content);
    EXPECT_FALSE(std::filesystem::exists(dir / "mydisk.img"));
}

TEST_F(LoopTbimage, ReadOnlyDeviceGivesTheWriteProtectionPrompt) {
    const std::string content = patternedDiskette(737'280, 13);
    writeFile(dir / "mydisk.img", content);
    writeFile(dir / "protected.img", std::string(content.size(), '\0'));
    writeFile(dir / "writable.img", std::string(content.size(), '\0'));
    LoopDevice loop(dir / "protected.img", true);
    ScreenSession s(tbimage(loop, {"mydisk.lis", "a", "1"}));
    ASSERT_TRUE(s.waitForText("press ENTER to confirm")) << s.capture().text();
    s.sendKey("Enter");
    ASSERT_TRUE(s.waitForText("Insert Disk and press ENTER", std::chrono::seconds(30)))
        << s.capture().text();
    Screen prompt = s.capture();
    EXPECT_EQ(prompt.text(19, 30, 54), "  Disk write protected ! ") << prompt.text();
    // The user changes the diskette for a writable one; the pass starts again from track 0.
    loop.attach(dir / "writable.img", false);
    s.sendKey("Enter");
    ASSERT_EQ(s.waitForExit(std::chrono::seconds(60)), 3) << s.capture().text();
    loop.detach();
    EXPECT_TRUE(readFile(dir / "protected.img") == std::string(content.size(), '\0'));
    EXPECT_TRUE(readFile(dir / "writable.img") == content);
}

TEST_F(LoopTbimage, DetachedDeviceGivesNoDiskInDrive) {
    const std::string content = patternedDiskette(1'474'560, 14);
    writeFile(dir / "disk.img", content);
    LoopDevice loop(dir / "disk.img", true);
    loop.detach();
    // Paced so that the message stays on the screen for a moment.
    ScreenSession s(tbimage(loop, {"a", "mydisk.lis"}, "0.5"));
    ASSERT_TRUE(s.waitForText("OPERATION PANEL")) << s.capture().text();
    s.sendKey("Enter");
    ASSERT_TRUE(s.waitForText("    No Disk in Drive !    ", std::chrono::seconds(30)))
        << s.capture().text();
    // Back at the operation panel, the user inserts the diskette and presses Enter.
    ASSERT_TRUE(s.waitFor([](const Screen& scr) {
        return !scr.contains("No Disk in Drive") && scr.contains(" Press ENTER to confirm");
    })) << s.capture().text();
    loop.attach(dir / "disk.img", true);
    s.sendKey("Enter");
    ASSERT_EQ(s.waitForExit(std::chrono::seconds(60)), 3) << s.capture().text();
    EXPECT_TRUE(archivedImage() == content);
}

}  // namespace
}  // namespace tb::screen
