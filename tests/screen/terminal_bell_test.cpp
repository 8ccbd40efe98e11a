// A beep in a real terminal (tmux, where no tone can be played): the bell rings, unless
// TARNBOX_SOUND=off silences it. tbimage's operation panel beeps before it waits for a key.
#include <gtest/gtest.h>

#include <string>

#include "tests/screen/harness.h"
#include "tests/support/program_run.h"

namespace tb::screen {
namespace {

TEST(TerminalBell, RingsForABeepUnlessSoundIsOff) {
    for (const char* sound : {"on", "off"}) {
        SCOPED_TRACE(sound);
        testing::TempDir dir;
        testing::writeFile(dir / "drive-a.img", std::string(368'640, '\0'));
        LaunchOptions options("tbimage", dir.path(), {"a", "mydisk.lis"});
        options.env["TARNBOX_DRIVE_A"] = (dir / "drive-a.img").string();
        options.env["TARNBOX_SOUND"] = sound;
        options.env["TARNBOX_TIME_SCALE"] = "0.1";  // a beep of 0 ms is not sounded at all
        ScreenSession s(options);
        ASSERT_TRUE(s.waitForText("OPERATION PANEL")) << s.capture().text();
        EXPECT_EQ(s.bellRang(), std::string(sound) == "on");
        s.sendKey("Escape");
        EXPECT_EQ(s.waitForExit(), 1);
    }
}

}  // namespace
}  // namespace tb::screen
