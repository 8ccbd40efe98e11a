// Every program answers --help with its usage and --version with the suite's version, on the
// standard output and with exit code 0, before it looks for a terminal or draws anything.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace tb::testing {
namespace {

struct ProgramHelp {
    const char* program;
    // What the usage must tell: its command line, commands and switches, the environment
    // variables it reads, its exit codes.
    std::vector<std::string> tells;
};

const ProgramHelp kPrograms[] = {
    {"tarnbox",
     {"Usage: tarnbox\n", "D  Disk To File", "F  File To Disk", "E  Erase Data", "Q  Quit", "ESC",
      "TARNBOX_DRIVE_A", "TARNBOX_TIME_SCALE", "TARNBOX_SOUND", "Exit codes:", "1  after Quit",
      "the suite's own"}},
    {"tbcrush",
     {"Usage: tbcrush [COMMAND] [-SWITCHES...] ARCHIVE", "  a     add", "  u     update",
      "  m     move", "  e, x  extract", "  t     test", "  p     print", "  l     list",
      "  v     list", "f, d, s", "  r  ", "  w  work folder", "  k  ", "MOXEN", "TMP",
      "Exit codes:", "  3  "}},
    {"tbimage",
     {"Usage: tbimage a|b ARCHIVE", "tbimage ARCHIVE a|b COPIES", "Esc or Ctrl+C",
      "TARNBOX_DRIVE_A", "TARNBOX_DRIVE_B", "TARNBOX_TIME_SCALE", "Exit codes:", "  254  "}},
    {"tbclone",
     {"Usage: tbclone drive pattern [sort]", "nnn", "ddd", "logofile", "TARNBOX_DRIVE_A",
      "TARNBOX_TIME_SCALE", "Exit codes: 0 after Esc"}},
    {"tbpurge",
     {"Usage: tbpurge pattern [sort]", "nnn", "ddd", "logofile", "TARNBOX_TIME_SCALE",
      "Exit codes: 1 in every case", "128 + N after signal N"}},
    {"tbnotes",
     {"Usage: tbnotes [-+N] [-tN] [file]", "-+N", "-tN", "Ctrl+Z", "SHELL", "TARNBOX_TIME_SCALE",
      "Exit codes: 0 after the edit"}},
};

TEST(ProgramHelp, UsageAndVersionOnStandardOutputWithExitCodeZero) {
    for (const ProgramHelp& p : kPrograms) {
        SCOPED_TRACE(p.program);
        TempDir dir;
        RunOptions options;
        options.cwd = dir.path();
        // A drive path that cannot be used would be the first thing tbimage reports.
        options.env["TARNBOX_DRIVE_A"] = dir.path().string();

        RunResult help = runProgram(p.program, {"--help"}, options);
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_EQ(help.err, "");
        EXPECT_EQ(help.out.rfind("Usage: " + std::string(p.program), 0), 0u) << help.out;
        for (const std::string& text : p.tells)
            EXPECT_NE(help.out.find(text), std::string::npos) << "missing: " << text;
        std::istringstream lines(help.out);
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(line.size(), 79u) << line;  // fits a terminal of 80 columns

        RunResult version = runProgram(p.program, {"--version"}, options);
        EXPECT_EQ(version.exitCode, 0);
        EXPECT_EQ(version.out, std::string(p.program) + " " + TB_SUITE_VERSION + "\n");
        EXPECT_EQ(version.err, "");
        EXPECT_TRUE(std::filesystem::is_empty(dir.path()));  // nothing made, nothing run
    }
}

}  // namespace
}  // namespace tb::testing
