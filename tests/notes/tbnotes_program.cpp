// tbnotes as a black box: --help and --version, and no terminal at all.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/program_run.h"

namespace tb::testing {
namespace {

// Runs the tbnotes program in a fresh temporary folder and judges it by its exit code, its two
// output streams and what is left in the folder. Each test ends by requiring an empty folder, so
// neither an information option nor a failed start may create a file.
TEST(TbnotesProgram, AnswersHelpAndVersion) {
    TempDir dir;
    RunOptions options;
    options.cwd = dir.path();
    RunResult version = runProgram("tbnotes", {"--version"}, options);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "tbnotes 1.0.0\n");
    RunResult help = runProgram("tbnotes", {"--help"}, options);
    EXPECT_EQ(help.exitCode, 0);
    // rfind with position 0 can match only at the start, so the usage line must come first while
    // the rest of the help text stays free to change.
    EXPECT_EQ(help.out.rfind("Usage: tbnotes [-+N] [-tN] [file]\n", 0), 0u) << help.out;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(TbnotesProgram, EndsWithAMessageWithoutATerminal) {
    TempDir dir;
    RunOptions options;
    options.cwd = dir.path();
    RunResult r = runProgram("tbnotes", {"notes.txt"}, options);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("tbnotes: This program needs a terminal"), std::string::npos) << r.err;
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

}  // namespace
}  // namespace tb::testing
