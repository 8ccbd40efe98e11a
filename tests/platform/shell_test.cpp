// Tests of the command runner: splitting, the built-in del, where programs are found, that
// arguments arrive literally, that no shell is involved, signals around a child and the
// terminal handover.
#include "platform/shell.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/terminal.h"
#include "tests/support/program_run.h"

namespace fs = std::filesystem;
using tb::testing::readFile;
using tb::testing::TempDir;
using tb::testing::writeFile;

namespace {

TEST(CommandLine, SplitsAtBlanksWithoutQuotingOrExpansion) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"tbclone  a *.lis  nnn", {"tbclone", "a", "*.lis", "nnn"}},
        {"tbcrush x  mydisk.lis  logofile", {"tbcrush", "x", "mydisk.lis", "logofile"}},
        {"  del\t*.img  ", {"del", "*.img"}},
        {"a;b $x|y \"q r\"", {"a;b", "$x|y", "\"q", "r\""}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto& [line, words] : cases) EXPECT_EQ(tb::splitCommandLine(line), words) << line;
}

// Each test runs in a fresh current directory, with a folder of its own on PATH.
class Runner : public ::testing::Test {
protected:
    void SetUp() override {
        saved_ = fs::current_path();
        fs::current_path(work_.path());
        if (const char* p = std::getenv("PATH")) savedPath_ = p;
        ::setenv("PATH", (bin_.path().string() + ":" + savedPath_).c_str(), 1);
    }
    void TearDown() override {
        ::setenv("PATH", savedPath_.c_str(), 1);
        fs::current_path(saved_);
    }
    // A program on PATH, as a shell script (its interpreter named by the #! line).
    void onPath(const std::string& name, const std::string& body, bool executable = true) {
        writeFile(bin_ / name, body);
        fs::permissions(bin_ / name, executable ? fs::perms::owner_all : fs::perms::owner_read);
    }
    std::vector<std::string> hostNames() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(work_.path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir work_, bin_;

private:
    fs::path saved_;
    std::string savedPath_;
};

TEST_F(Runner, DelRemovesMatchingFilesAndNothingElse) {
    for (const char* f :
         {"MYDISK.IMG", "a.img", "keep.lis", "Keep.Lis", "img", "imgs.im", "x.img.bak",
          "abcdefghi.img", "twin.img", "TWIN.IMG"})  // case twins, which searches leave out
        writeFile(f, "x");
    fs::create_directory("dir.img");
    EXPECT_EQ(tb::runCommandLine(nullptr, "del *.img"), 0);
    EXPECT_EQ(hostNames(), (std::vector<std::string>{"Keep.Lis", "abcdefghi.img", "dir.img", "img",
                                                     "imgs.im", "keep.lis", "x.img.bak"}));

    // A read-only file stays (for root too) and the command reports the failure.
    writeFile("locked.img", "x");
    writeFile("free.img", "x");
    fs::permissions("locked.img", fs::perms::owner_read);
    EXPECT_EQ(tb::runCommandLine(nullptr, "DEL *.IMG"), 1);
    EXPECT_TRUE(fs::exists("locked.img"));
    EXPECT_FALSE(fs::exists("free.img"));
    EXPECT_EQ(tb::deleteMatching("*.lis"), 2);  // both twins
    EXPECT_EQ(tb::deleteMatching("*.zip"), 0);
    EXPECT_EQ(tb::runCommandLine(nullptr, "del *.zip"), 0);  // nothing to delete is no failure
    EXPECT_EQ(tb::runCommandLine(nullptr, "del nosuch\\*.img"), 1);  // a folder not read: a failure
}

TEST_F(Runner, ArgumentsReachTheProgramLiterally) {
    writeFile("a.lis", "x");
    EXPECT_EQ(tb::runCommandLine(nullptr, "shell_probe  *.lis ;echo $HOME |x `y` 'q' >out"), 5);
    EXPECT_EQ(readFile("probe.out"), "beside\n*.lis\n;echo\n$HOME\n|x\n`y`\n'q'\n>out\n");
    EXPECT_FALSE(fs::exists("out"));
}

TEST_F(Runner, FindsProgramsBesideTheExecutableBeforePath) {
    const std::string script =
        "#!/bin/sh\necho path > probe.out\nfor a; do echo \"$a\" >> probe.out; done\nexit 6\n";
    onPath("shell_probe", script);
    EXPECT_EQ(tb::runCommandLine(nullptr, "shell_probe one"), 5);
    EXPECT_EQ(readFile("probe.out"), "beside\none\n");
    onPath("tb_only_on_path", script);
    EXPECT_EQ(tb::runCommandLine(nullptr, "tb_only_on_path two *"), 6);
    EXPECT_EQ(readFile("probe.out"), "path\ntwo\n*\n");
    EXPECT_FALSE(tb::executableDirectory().empty());
    EXPECT_TRUE(fs::exists(fs::path(tb::executableDirectory()) / "shell_probe"));
}

TEST_F(Runner, PassesOverWhatCannotBeStartedAndNeverUsesAShell) {
    EXPECT_EQ(tb::runCommandLine(nullptr, "tb_no_such_program x"), -1);
    onPath("tb_not_executable", "#!/bin/sh\necho ran > ran.txt\n", false);
    EXPECT_EQ(tb::runCommandLine(nullptr, "tb_not_executable"), -1);
    // Without a #! line only a shell would run it; the runner does not.
    onPath("tb_no_interpreter", "echo ran > ran.txt\n");
    EXPECT_EQ(tb::runCommandLine(nullptr, "tb_no_interpreter"), -1);
    EXPECT_FALSE(fs::exists("ran.txt"));
    EXPECT_EQ(tb::runCommandLine(nullptr, "   "), 0);
}

int interruptsSeen = 0;
void countInterrupt(int) { ++interruptsSeen; }

TEST_F(Runner, IgnoresInterruptsWhileTheChildRunsAndRestoresThemAfter) {
    struct sigaction mine {
    }, old{};
    mine.sa_handler = countInterrupt;
    sigemptyset(&mine.sa_mask);
    ASSERT_EQ(::sigaction(SIGINT, &mine, &old), 0);
    interruptsSeen = 0;

    // The child's Ctrl+C aimed at us is ignored; the child itself can still be interrupted.
    onPath("tb_hits_parent", "#!/bin/sh\nkill -INT $PPID\nexit 3\n");
    EXPECT_EQ(tb::runCommandLine(nullptr, "tb_hits_parent"), 3);
    onPath("tb_hits_itself", "#!/bin/sh\nkill -INT $$\nsleep 5\nexit 0\n");
    EXPECT_EQ(tb::runCommandLine(nullptr, "tb_hits_itself"), 128 + SIGINT);
    EXPECT_EQ(interruptsSeen, 0);

    struct sigaction now {};
    ASSERT_EQ(::sigaction(SIGINT, &old, &now), 0);
    EXPECT_EQ(now.sa_handler, countInterrupt);
}

// Records the handover and whether the child had run at each step.
class HandoverTerminal : public tb::HeadlessTerminal {
public:
    std::string log;
    void suspend() override { log += fs::exists("probe.out") ? "S+" : "S-"; }
    void resume() override { log += fs::exists("probe.out") ? "R+" : "R-"; }
};

TEST_F(Runner, HandsTheTerminalOverAroundTheChild) {
    HandoverTerminal terminal;
    EXPECT_EQ(tb::runCommandLine(&terminal, "shell_probe x"), 5);
    EXPECT_EQ(terminal.log, "S-R+");
    terminal.log.clear();
    EXPECT_EQ(tb::runCommandLine(&terminal, "del probe.out"), 0);
    EXPECT_EQ(terminal.log, "");  // the built-in needs no handover
    EXPECT_EQ(tb::runCommandLine(&terminal, "tb_no_such_program"), -1);
    EXPECT_EQ(terminal.log, "");
}

TEST_F(Runner, RunsAUsersOwnCommandThroughTheShell) {
    const char* shell = std::getenv("SHELL");
    const std::string saved = shell ? shell : "";
    ::setenv("SHELL", "/bin/sh", 1);
    EXPECT_EQ(tb::runUserCommand(nullptr, "echo a*b > out.txt; exit 4"), 4);
    EXPECT_EQ(readFile("out.txt"), "a*b\n");
    ::unsetenv("SHELL");  // falls back to /bin/sh
    EXPECT_EQ(tb::runUserCommand(nullptr, "exit 7"), 7);
    if (shell) ::setenv("SHELL", saved.c_str(), 1);
}

}  // namespace
