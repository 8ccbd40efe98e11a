// tbclone and tbpurge as black boxes without a screen: --help, --version and the command lines
// they refuse before anything is drawn.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace tb::testing {
namespace {

// The program runs inside the temporary folder, so files it looks for or writes by a relative name
// are those of the test.
RunResult run(const std::string& program, const std::vector<std::string>& args,
              const TempDir& dir) {
    RunOptions options;
    options.cwd = dir.path();
    return runProgram(program, args, options);
}

TEST(BrowsersProgram, HelpSaysTheCommandLineEnvironmentAndExitCodes) {
    TempDir dir;
    struct Case {
        const char* program;
        // The first text has to open the help; the others may stand anywhere in it.
        std::vector<const char*> says;
    };
    const Case cases[] = {
        {"tbclone",
         {"Usage: tbclone drive pattern [sort]\n", "nnn", "ddd", "TARNBOX_DRIVE_A",
          "TARNBOX_TIME_SCALE", "Exit codes: 0 after Esc; 1 when"}},
        {"tbpurge",
         {"Usage: tbpurge pattern [sort]\n", "nnn", "ddd", "TARNBOX_SOUND",
          "Exit codes: 1 in every case", "128 + N after signal N"}},
    };
    for (const Case& c : cases) {
        const RunResult help = run(c.program, {"--help"}, dir);
        EXPECT_EQ(help.exitCode, 0) << c.program;
        // Searching backwards from position 0 can match at the very start alone, so this is a test
        // for a prefix.
        EXPECT_EQ(help.out.rfind(c.says[0], 0), 0u) << help.out;
        for (const char* text : c.says) EXPECT_NE(help.out.find(text), std::string::npos) << text;
        EXPECT_EQ(help.err, "");

        const RunResult version = run(c.program, {"--version"}, dir);
        EXPECT_EQ(version.exitCode, 0);
        // regex_match has to cover the whole output, so this allows a single line such as "tbclone
        // 1.2.3" and nothing before or after it.
        EXPECT_TRUE(std::regex_match(
            version.out, std::regex(std::string(c.program) + " [0-9]+\\.[0-9]+\\.[0-9]+\n")))
            << version.out;
    }
}

TEST(BrowsersProgram, MissingArgumentsEndWithOneBeforeAnythingIsDrawn) {
    TempDir dir;
    // A file of the user's under the name the browsers themselves use; its contents must survive a
    // refused command line.
    writeFile(dir / "logofile", "mine");
    // tbclone needs a drive and a pattern, so one argument is still too few; tbpurge is refused
    // just when it has none.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"tbclone", {}}, {"tbclone", {"a"}}, {"tbpurge", {}}};
    for (const auto& [program, args] : cases) {
        const RunResult r = run(program, args, dir);
        EXPECT_EQ(r.exitCode, 1) << program << args.size();
        EXPECT_EQ(r.out, "");
        // The reminder goes to the error output and begins in lower case, unlike the "Usage:" that
        // --help prints to standard output.
        EXPECT_NE(r.err.find(std::string("usage: ") + program), std::string::npos) << r.err;
        EXPECT_EQ(readFile(dir / "logofile"), "mine");  // not even parked
    }
}

}  // namespace
}  // namespace tb::testing
