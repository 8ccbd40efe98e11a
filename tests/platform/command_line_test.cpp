// The command lines of every program as a black box: a wrong one gets one usage line on
// standard error and the program's usage exit code before anything is touched (the user's notes
// stay where they are, no archive or image is made); the programs' own dash words still pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace tb::testing {
namespace {

struct Refused {
    const char* program;
    std::vector<std::string> args;
    int exitCode;
    std::string line;  // the whole of standard error
};

TEST(CommandLines, WrongOnesGetOneUsageLineAndTheUsageExitCode) {
    const std::string image = "tbimage a|b ARCHIVE, or tbimage ARCHIVE a|b COPIES";
    const std::string crush = "tbcrush [COMMAND] [-SWITCHES...] ARCHIVE [BASE\\] [NAMES...]";
    const Refused cases[] = {
        {"tarnbox",
         {"--frob"},
         1,
         "tarnbox: unknown option --frob; usage: tarnbox (tarnbox --help says more)\n"},
        {"tarnbox",
         {"diskettes"},
         1,
         "tarnbox: it takes no arguments, not \"diskettes\"; start it in the Storage folder (cd "
         "FOLDER && tarnbox); usage: tarnbox (tarnbox --help says more)\n"},
        {"tbcrush",
         {"a", "--level=9", "x.lis", "logofile"},
         2,
         "tbcrush: unknown option --level=9; usage: " + crush + " (tbcrush --help says more)\n"},
        {"tbimage", {}, 1, "usage: " + image + " (tbimage --help says more)\n"},
        {"tbimage",
         {"a"},
         1,
         "tbimage: no archive name given; usage: " + image + " (tbimage --help says more)\n"},
        {"tbimage",
         {"c", "mydisk.lis"},
         1,
         "tbimage: the drive must be A or B, not \"c\"; usage: " + image +
             " (tbimage --help says more)\n"},
        {"tbimage",
         {"--help", "a"},
         1,
         "tbimage: --help is answered only alone; usage: " + image +
             " (tbimage --help says more)\n"},
        {"tbclone",
         {"c", "*.lis"},
         1,
         "tbclone: the drive must be A or B, not \"c\"; usage: tbclone drive pattern [sort] "
         "(tbclone --help says more)\n"},
        {"tbclone", {"a"}, 1, "usage: tbclone drive pattern [sort] (tbclone --help says more)\n"},
        {"tbclone",
         {"b", "*.lis", "--sort"},
         1,
         "tbclone: unknown option --sort; usage: tbclone drive pattern [sort] (tbclone --help "
         "says more)\n"},
        {"tbpurge", {}, 1, "usage: tbpurge pattern [sort] (tbpurge --help says more)\n"},
        {"tbpurge",
         {"--all"},
         1,
         "tbpurge: unknown option --all; usage: tbpurge pattern [sort] (tbpurge --help says "
         "more)\n"},
        {"tbnotes",
         {"--verbose", "notes.txt"},
         1,
         "tbnotes: unknown option --verbose; usage: tbnotes [-+N] [-tN] [file] (tbnotes --help "
         "says more)\n"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(std::string(c.program) + " " + std::to_string(c.args.size()) + " args");
        TempDir dir;
        writeFile(dir / "logofile", "my notes");
        writeFile(dir / "mydisk.img", "image");
        RunOptions options;
        options.cwd = dir.path();
        options.env["TARNBOX_DRIVE_A"] = (dir / "none.img").string();
        const RunResult r = runProgram(c.program, c.args, options);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.line);
        EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"logofile", "mydisk.img"}));
    }
}

TEST(CommandLines, DashWordsOfTheProgramsThemselvesPass) {
    TempDir dir;
    writeFile(dir / "file.txt", "some text\r\n");
    RunOptions options;
    options.cwd = dir.path();
    // tbcrush's switches, "--" alone and a word after it are not long options.
    RunResult r = runProgram("tbcrush", {"a", "-x", "-n", "new.lis", "file.txt"}, options);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "new.lis"));
    // tbnotes' options reach the terminal check, which fails here (no terminal).
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-+3", "-t4", "notes.txt"},
          std::vector<std::string>{"--", "--notes"}}) {
        r = runProgram("tbnotes", args, options);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err.find("tbnotes: This program needs a terminal"), 0u) << r.err;
    }
}

}  // namespace
}  // namespace tb::testing
