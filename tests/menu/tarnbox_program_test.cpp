// TARNBOX as a black box where there is no terminal: it cannot read keys, so it says so.
#include <gtest/gtest.h>

#include "tests/support/program_run.h"

namespace {

using tb::testing::RunOptions;
using tb::testing::TempDir;

TEST(TarnboxProgram, WithoutATerminalSaysSoAndEndsWithOne) {
    TempDir dir;
    tb::testing::writeFile(dir / "logofile", "notes");
    RunOptions options;
    options.cwd = dir.path();
    options.stdinText = "q";
    tb::testing::RunResult r = tb::testing::runProgram("tarnbox", {}, options);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("terminal"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_EQ(tb::testing::readFile(dir / "logofile"), "notes");  // nothing was touched
}

}  // namespace
