// tbimage in a real terminal (tmux, 80 x 25): the capture's title and operation panels, its
// status line and progress bar while it gives up, and a whole capture archived by tbcrush.
#include <gtest/gtest.h>

#include <string>

#include "tests/screen/harness.h"
#include "tests/support/program_run.h"

namespace tb::screen {
namespace {

using testing::fixtureDir;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

LaunchOptions capture(const TempDir& dir, const std::string& scale) {
    LaunchOptions options("tbimage", dir.path(), {"a", "mydisk.lis"});
    options.env["TARNBOX_DRIVE_A"] = (dir / "drive-a.img").string();
    options.env["TARNBOX_TIME_SCALE"] = scale;
    return options;
}

TEST(TbimageScreen, CapturePanelsStatusLineAndProgressBar) {
    TempDir dir;
    writeFile(dir / "drive-a.img", readFile(fixtureDir() / "fd-bins.img"));
    // Eighteen failed sides on head 1 of tracks 40 to 57: the capture gives up at the last.
    std::string faults;
    for (int track = 40; track < 58; ++track) faults += std::to_string(track) + " 1 0x10\n";
    writeFile(dir / "drive-a.img.faults", faults);
    ScreenSession s(capture(dir, "1"));

    ASSERT_TRUE(s.waitForText("OPERATION PANEL")) << s.capture().text();
    Screen panel = s.capture();
    // The operation panel: yellow on brown, opened over the red and green title panels.
    EXPECT_EQ(panel.glyph(28, 13), "╔");
    EXPECT_EQ(panel.glyph(60, 21), "╝");
    EXPECT_EQ(panel.foreground(28, 13), 14);
    EXPECT_EQ(panel.background(28, 13), 6);
    EXPECT_EQ(panel.text(14, 29, 58), "     OPERATION PANEL          ");
    EXPECT_EQ(panel.text(16, 29, 58), " ENTER with a DISK in drive   ");
    EXPECT_EQ(panel.text(18, 29, 58), " Press ENTER to confirm       ");
    EXPECT_EQ(panel.glyph(12, 5), "╔");
    EXPECT_EQ(panel.background(12, 5), 4);   // red title panel
    EXPECT_EQ(panel.background(21, 10), 2);  // green art panel
    EXPECT_EQ(panel.foreground(21, 10), 15);
    EXPECT_EQ(panel.background(5, 3), 1);    // blue background panel
    EXPECT_EQ(panel.background(61, 14), 0);  // the panel's shadow
    EXPECT_EQ(panel.foreground(61, 14), 8);

    s.sendKey("Enter");
    ASSERT_TRUE(s.waitForText("Aborted: Too many errors", std::chrono::seconds(30)))
        << s.capture().text();
    Screen end = s.capture();
    // Panel rows 1 to 4 are screen rows 14 to 17, column 2 is screen column 30.
    EXPECT_EQ(end.text(14, 30, 45), "MAX_Tracks : 80 ");
    EXPECT_EQ(end.text(15, 30, 45), "MAX_Sectors: 18 ");
    EXPECT_EQ(end.text(16, 30, 48), "DISK TYPE  : DS/HD ");
    EXPECT_EQ(end.text(17, 30, 54), "Reading whole disk, wait ");
    EXPECT_EQ(end.text(19, 30, 52), "Track 58, Head 1 : 0x10");
    EXPECT_EQ(end.foreground(30, 19), 14);
    EXPECT_EQ(end.background(30, 19), 6);
    // The bar after track 56: floor(56 * 38 / 79) = 26 cells in light green over the ruler.
    for (int x = 30; x < 56; ++x) {
        ASSERT_EQ(end.glyph(x, 11), "█") << x;
        ASSERT_EQ(end.foreground(x, 11), 10) << x;
    }
    EXPECT_EQ(end.glyph(56, 11), "─");  // the ruler goes on: ─┼ pairs, then ┤
    EXPECT_EQ(end.glyph(57, 11), "┼");
    EXPECT_EQ(end.glyph(66, 11), "┤");
    EXPECT_EQ(end.foreground(66, 11), 15);
    EXPECT_EQ(end.background(66, 11), 2);
    EXPECT_EQ(s.waitForExit(std::chrono::seconds(20)), 254);
    EXPECT_FALSE(std::filesystem::exists(dir / "mydisk.img"));
}

TEST(TbimageScreen, WholeCaptureEndsInTheArchive) {
    TempDir dir;
    writeFile(dir / "drive-a.img", readFile(fixtureDir() / "fd-360.img"));
    ScreenSession s(capture(dir, "0"));
    ASSERT_TRUE(s.waitForText("OPERATION PANEL")) << s.capture().text();
    s.sendKey("Enter");
    EXPECT_EQ(s.waitForExit(std::chrono::seconds(60)), 3);
    EXPECT_TRUE(std::filesystem::exists(dir / "mydisk.lis"));
    EXPECT_FALSE(std::filesystem::exists(dir / "mydisk.img"));
}

TEST(TbimageScreen, LostSectorsAreCountedBelowTheReportAndNamedAfterwards) {
    TempDir dir;
    writeFile(dir / "drive-a.img", readFile(fixtureDir() / "fd-360.img"));
    writeFile(dir / "drive-a.img.faults", "5 1 0x10 7\n");  // one sector of one side
    ScreenSession s(capture(dir, "1"));
    ASSERT_TRUE(s.waitForText("OPERATION PANEL")) << s.capture().text();
    s.sendKey("Enter");
    ASSERT_TRUE(s.waitForText(" 1 sector lost ", std::chrono::seconds(30))) << s.capture().text();
    Screen report = s.capture();
    EXPECT_EQ(report.text(20, 30, 57), "Copy Completed with 1 errors");
    EXPECT_EQ(report.text(21, 30, 44), " 1 sector lost ");
    EXPECT_EQ(report.glyph(29, 21), "═");  // on the panel's lower edge
    EXPECT_EQ(report.foreground(30, 21), 15);
    EXPECT_EQ(report.background(30, 21), 6);
    EXPECT_EQ(s.waitForExit(std::chrono::seconds(30)), 3);
    // Standard error is the terminal: the line stays on it after the program has ended.
    EXPECT_NE(s.capture().text().find(
                  "tbimage: lost: track 5, head 1, sector 7 (zeros at bytes 53760-54271)"),
              std::string::npos)
        << s.capture().text();
    EXPECT_TRUE(std::filesystem::exists(dir / "mydisk.lis"));
}

}  // namespace
}  // namespace tb::screen
