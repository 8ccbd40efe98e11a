// tbnotes as a black box: --help and --version, no terminal at all, and the names and files it
// refuses before it takes the screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/program_run.h"

namespace tb::testing {
namespace {

// Starts tbnotes as a separate process in a temporary folder and checks which message ends it and
// that the folder is unchanged. Checks of the file name come before the check for a terminal: a
// refused name gives its own message, and a name that works gets as far as the terminal message.
// Both end with exit code 1, so only the text on standard error tells them apart. The runs go
// through runOn where a test needs a name or a failing open; the first two tests call runProgram
// directly.
TEST(TbnotesProgram, AnswersHelpAndVersion) {
    TempDir dir;
    RunOptions options;
    options.cwd = dir.path();
    RunResult version = runProgram("tbnotes", {"--version"}, options);
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "tbnotes 1.0.0\n");
    RunResult help = runProgram("tbnotes", {"--help"}, options);
    EXPECT_EQ(help.exitCode, 0);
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

// Runs tbnotes on the name; with failOpen, under strace with every open of that file failing
// with EACCES (as for a file without read permission, which root could still read). nullopt
// when strace is missing or cannot trace here.
std::optional<RunResult> runOn(const TempDir& dir, const std::string& name, bool failOpen) {
    RunOptions options;
    options.cwd = dir.path();
    if (!failOpen) return runProgram("tbnotes", {name}, options);
    const std::string strace = "/usr/bin/strace";
    // The trial run on the command true finds an strace that is installed but not allowed to
    // trace, which would otherwise look like a failure of tbnotes.
    if (!std::filesystem::exists(strace) ||
        runProgram(strace, {"-o", "/dev/null", "true"}, options).exitCode != 0)
        return std::nullopt;
    // The -P filter limits the injected error to this one path, so the opens tbnotes needs to
    // start up still succeed. strace writes its log to /dev/null and ends with the exit code of
    // the traced program, so the result reads like that of a direct run.
    return runProgram(strace,
                      {"-f", "-o", "/dev/null", "-P", name, "-e", "trace=openat", "-e",
                       "inject=openat:error=EACCES", (binDir() / "tbnotes").string(), name},
                      options);
}

TEST(TbnotesProgram, RefusesNamesAndFilesItCouldNotKeepBeforeTheScreen) {
    const struct {
        std::string name;
        std::string message;  // the start of standard error's first line
        bool hint;            // the names that work are listed
    } cases[] = {
        {"my.notes.txt", "tbnotes: my.notes.txt: it has more than one dot.", true},
        {"sp ace", "tbnotes: sp ace: it holds a blank.", true},
        {"abcdefghi.txt",
         "tbnotes: abcdefghi.txt: longer than 8.3: it would become "
         "abcdefgh.txt.",
         true},
        {"folder", "tbnotes: folder: it is a folder, not a file.", false},
        {"none/notes", "tbnotes: none/notes: there is no folder none/.", false},
    };
    for (const auto& c : cases) {
        TempDir dir;
        // Each case gets its own folder with the same two entries: the directory that the "folder"
        // case names, and the file whose name abcdefghi.txt would be cut down to. That file must
        // keep its contents, which shows that the long name was not quietly shortened and used.
        std::filesystem::create_directory(dir / "folder");
        writeFile(dir / "abcdefgh.txt", "kept\r\n");
        std::optional<RunResult> r = runOn(dir, c.name, false);
        EXPECT_EQ(r->exitCode, 1) << c.name;
        // The added line feed makes the whole first line count: a message with further words after
        // the expected text would fail.
        EXPECT_EQ(r->err.rfind(c.message + "\n", 0), 0u) << r->err;
        // The list of working names belongs to errors in the name itself; for a folder or a
        // missing path it must be absent, so both directions are compared.
        EXPECT_EQ(r->err.find("Names that work are DOS names") != std::string::npos, c.hint)
            << r->err;
        EXPECT_EQ(readFile(dir / "abcdefgh.txt"), "kept\r\n");
        EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"abcdefgh.txt", "folder"}));
    }
}

TEST(TbnotesProgram, RefusesAFileItCannotReadAndLeavesItAsItWas) {
    TempDir dir;
    writeFile(dir / "logofile", "old notes\r\n");
    std::optional<RunResult> r = runOn(dir, "logofile", true);
    // An empty result means that the failing open could not be arranged, so nothing was tested and
    // the test is skipped instead of failed.
    if (!r) GTEST_SKIP() << "strace is not usable here";
    EXPECT_EQ(r->exitCode, 1);
    EXPECT_NE(r->err.find("tbnotes: logofile: it cannot be read (Permission denied).\n"
                          "tbnotes edits only a file it can read whole and save back.\n"),
              std::string::npos)
        << r->err;
    EXPECT_EQ(readFile(dir / "logofile"), "old notes\r\n");
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"logofile"});
}

TEST(TbnotesProgram, NamesThatWorkReachTheTerminalCheck) {
    TempDir dir;
    std::filesystem::create_directory(dir / "sub");
    // The file on disk is in upper case while the first name below is in lower case; the pair must
    // not lead to a refusal.
    writeFile(dir / "LOGOFILE", "");
    for (const std::string& name :
         std::vector<std::string>{"logofile", "sub/notes.txt", (dir / "NOTES").string(), ""}) {
        std::optional<RunResult> r = runOn(dir, name, false);
        EXPECT_EQ(r->exitCode, 1) << name;
        // The terminal message has to be the very first text on standard error, so no complaint
        // about the name may come before it.
        EXPECT_EQ(r->err.rfind("tbnotes: This program needs a terminal", 0), 0u) << r->err;
    }
}

}  // namespace
}  // namespace tb::testing
