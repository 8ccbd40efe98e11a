// The signal table, checked against the signals whose default action ends a process, and what
// the installed table does in a process of its own: which signals end it and with which code,
// that its own writes into a closed pipe or past the file size limit only fail, and that a
// signal that comes while a child runs reaches the child and starts nothing further.
#include "platform/signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "platform/shell.h"
#include "tests/support/program_run.h"

namespace tb {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// Runs body in a forked process and gives its exit code (128 + signal when a signal ended it).
// started() runs in this process once the child has said it is ready.
int inChild(const std::function<int()>& body, const std::function<void(pid_t)>& started = {}) {
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ready[0]);
        installProgramSignals();
        if (::write(ready[1], "r", 1) != 1) ::_exit(100);
        ::_exit(body());
    }
    ::close(ready[1]);
    char byte = 0;
    if (::read(ready[0], &byte, 1) == 1 && started) started(pid);
    ::close(ready[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Waits up to two seconds for a terminating signal; then the code endOnTermination ends with.
int codeOnTermination() {
    for (int i = 0; i < 200 && !terminationRequested(); ++i) ::usleep(10'000);
    try {
        endOnTermination();
    } catch (const ProgramEnd& end) {
        return end.code;
    }
    return 0;
}

TEST(SignalTable, CoversEverySignalThatWouldEndTheProcess) {
    using enum SignalAction;
    // The signals whose default action ends a Linux process (signal(7)), but SIGKILL and SIGSTOP.
    std::map<int, SignalAction> expected = {
        {SIGHUP, Terminate},
        {SIGINT, Interrupt},
        {SIGQUIT, Terminate},
        {SIGILL, Default},
        {SIGTRAP, Default},
        {SIGABRT, Default},
        {SIGBUS, Default},
        {SIGFPE, Default},
        {SIGUSR1, Terminate},
        {SIGSEGV, Default},
        {SIGUSR2, Terminate},
        {SIGPIPE, TerminateUnlessOwnWrite},
        {SIGALRM, Terminate},
        {SIGTERM, Terminate},
        {SIGSTKFLT, Terminate},
        {SIGXCPU, Terminate},
        {SIGXFSZ, TerminateUnlessOwnWrite},
        {SIGVTALRM, Terminate},
        {SIGPROF, Terminate},
        {SIGPOLL, Terminate},
        {SIGPWR, Terminate},
        {SIGSYS, Default},
    };
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) expected[sig] = Terminate;
    std::map<int, SignalAction> table;
    for (const SignalRule& rule : signalTable()) {
        EXPECT_TRUE(table.emplace(rule.number, rule.action).second) << rule.name << " twice";
        EXPECT_EQ(rule.name.rfind("SIG", 0), 0u);
    }
    EXPECT_EQ(table, expected);
    EXPECT_EQ(table.count(SIGKILL) + table.count(SIGSTOP) + table.count(SIGCHLD) +
                  table.count(SIGWINCH) + table.count(SIGTSTP),
              0u);
}

TEST(SignalTable, EachTerminatingSignalFromAnotherProcessEndsWithItsOwnCode) {
    for (const SignalRule& rule : signalTable()) {
        if (rule.action != SignalAction::Terminate &&
            rule.action != SignalAction::TerminateUnlessOwnWrite)
            continue;
        SCOPED_TRACE(rule.name);
        const int code = inChild([] { return codeOnTermination() - 128; },
                                 [&](pid_t pid) { ::kill(pid, rule.number); });
        EXPECT_EQ(code, rule.number);
    }
    // Ctrl+C is only a flag that the program takes.
    const int code = inChild(
        [] {
            for (int i = 0; i < 200; ++i) {
                if (takeInterrupt()) return terminationRequested() ? 2 : 0;
                ::usleep(10'000);
            }
            return 1;
        },
        [](pid_t pid) { ::kill(pid, SIGINT); });
    EXPECT_EQ(code, 0);
}

TEST(SignalTable, OwnWritesIntoAClosedPipeOrPastTheSizeLimitOnlyFail) {
    TempDir dir;
    const std::string file = (dir / "limited").string();
    const int code = inChild([&file] {
        int p[2];
        if (::pipe(p) != 0) return 10;
        ::close(p[0]);
        if (::write(p[1], "x", 1) != -1 || errno != EPIPE) return 11;
        const rlimit limit{4, 4};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 12;
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || ::write(fd, "12345678", 8) != 4) return 13;
        if (::write(fd, "9", 1) != -1 || errno != EFBIG) return 14;
        return terminationRequested() ? 15 : 0;
    });
    EXPECT_EQ(code, 0);
}

TEST(SignalTable, ASignalWhileAChildRunsReachesItAndNothingFurtherStarts) {
    TempDir dir;
    // The child says it runs, then waits; the signal passed on makes it leave a note and end.
    writeFile(dir / "sleeper",
              "#!/bin/sh\ntrap 'echo USR1 > got; exit 7' USR1\n: > started\n"
              "while :; do sleep 0.05; done\n");
    writeFile(dir / "later", "#!/bin/sh\n: > later-ran\n");
    for (const char* name : {"sleeper", "later"}) fs::permissions(dir / name, fs::perms::owner_all);
    const std::string folder = dir.path().string();
    const int code = inChild(
        [&folder] {
            if (::chdir(folder.c_str()) != 0) return 10;
            try {
                runCommandLine(nullptr, "./sleeper");
                return 11;
            } catch (const ProgramEnd& end) {
                if (end.code != 128 + SIGUSR1) return 12;
            }
            try {
                runCommandLine(nullptr, "./later");
                return 13;
            } catch (const ProgramEnd&) {
            }
            return 0;
        },
        [&dir](pid_t pid) {
            for (int i = 0; i < 500 && !fs::exists(dir / "started"); ++i) ::usleep(10'000);
            ::kill(pid, SIGUSR1);
        });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(readFile(dir / "got"), "USR1\n");  // the very signal that came
    EXPECT_FALSE(fs::exists(dir / "later-ran"));
}

}  // namespace
}  // namespace tb
