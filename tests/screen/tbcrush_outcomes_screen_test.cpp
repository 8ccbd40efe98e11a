// tbcrush on a terminal: the listing of l takes the screen and stays there once tbcrush has
// ended, and the report of a failure stays on the screen for the pause before tbcrush ends.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/archiver/tbcrush_program_support.h"
#include "tests/screen/harness.h"

namespace tb::screen {
namespace {

TEST(TbcrushOutcomesScreen, ListingStaysReadableInTheTerminal) {
    testing::TempDir dir;
    testing::writeFile(dir / "arc.lis", testing::storedEntry("LOGOFILE", "notes\r\n") +
                                            testing::storedEntry("DISK.IMG", "image") +
                                            std::string(1, '\0'));
    ScreenSession s(LaunchOptions("tbcrush", dir.path(), {"l", "arc"}));
    ASSERT_EQ(s.waitForExit(), 0);
    Screen scr = s.capture();
    EXPECT_EQ(scr.text(1, 1, 17), "Archive: ARC.LIS ") << scr.text();
    EXPECT_EQ(scr.text(2, 1, 23), "Name           Original");
    EXPECT_EQ(scr.text(4, 1, 34), "LOGOFILE              7          7");
    EXPECT_EQ(scr.text(5, 1, 34), "DISK.IMG              5          5");
    EXPECT_EQ(scr.text(7, 1, 34), "2 entries            12         12");
    for (int row = 1; row <= 7; ++row)
        EXPECT_EQ(scr.text(row, 79, 80), "  ") << "no frame of the picture on row " << row;
}

TEST(TbcrushOutcomesScreen, FailureReportStaysForThePause) {
    testing::TempDir dir;
    LaunchOptions options("tbcrush", dir.path(), {"x", "missing"});
    options.env["TARNBOX_TIME_SCALE"] = "0.25";  // the two seconds last half a second
    const auto start = std::chrono::steady_clock::now();
    ScreenSession s(options);
    ASSERT_EQ(s.waitForExit(), 2);  // error 5: no archive of that name
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_TRUE(s.capture().contains("'MISSING.LIS'")) << s.capture().text();
}

}  // namespace
}  // namespace tb::screen
