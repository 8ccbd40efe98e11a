// The shared terminal logic over the headless terminal: DOS key pairs, polling, the end of a
// key script, standard streams to the model or to their fds; and opening without a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/keys.h"
#include "platform/ncurses_terminal.h"

namespace tb {
namespace {

TEST(Terminal, SplitsExtendedKeysIntoZeroAndScanCode) {
    HeadlessTerminal t({'a', kExtended + scan::Left, kExtended + scan::F12, kEnter});
    const int expected[] = {'a', 0, scan::Left, 0, scan::F12, kEnter, kEsc, kEsc};
    for (int e : expected) EXPECT_EQ(t.readKey(), e);
}

TEST(Terminal, PollsWithoutTakingTheKey) {
    HeadlessTerminal t({kExtended + scan::Up});
    EXPECT_TRUE(t.keyWaiting());
    EXPECT_TRUE(t.keyWaiting());
    EXPECT_EQ(t.readKey(), 0);
    EXPECT_TRUE(t.keyWaiting());  // the scan code half is waiting
    EXPECT_EQ(t.readKey(), scan::Up);
    EXPECT_FALSE(t.keyWaiting());  // the script is used up: nothing waits
}

TEST(Terminal, EndsAKeyLoopThatNeverStopsOnceTheScriptIsUsedUp) {
    HeadlessTerminal t;
    for (int i = 0; i < HeadlessTerminal::kEscAfterScript; ++i) ASSERT_EQ(t.readKey(), kEsc);
    EXPECT_THROW(t.readKey(), std::runtime_error);
}

TEST(Terminal, WritesStreamsIntoTheModelWhenTheyAreTheTerminal) {
    HeadlessTerminal t({}, true);
    t.console().gotoXY(5, 3);
    EXPECT_TRUE(t.writeStream(1, "one\ntwo"));
    EXPECT_EQ(t.console().rowText(3).substr(4, 3), "one");
    EXPECT_EQ(t.console().rowText(4).substr(0, 3), "two");
}

TEST(Terminal, WritesStreamsUnchangedToTheirFdsOtherwise) {
    HeadlessTerminal t({}, false);
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    const std::string bytes("a\nb\r\n\0\xff", 7);
    EXPECT_TRUE(t.writeStream(p[1], bytes));
    ::close(p[1]);
    char buf[32];
    const ssize_t n = ::read(p[0], buf, sizeof buf);
    ::close(p[0]);
    EXPECT_EQ(std::string(buf, static_cast<std::size_t>(n)), bytes);
    EXPECT_EQ(t.console().rowText(1), std::string(80, ' '));

    const int readOnly = ::open("/dev/null", O_RDONLY);
    EXPECT_FALSE(t.writeStream(readOnly, "x"));  // the failure is reported
    ::close(readOnly);
}

// Runs f in a child without a controlling terminal; returns its exit code.
template <typename F>
int withoutTerminal(F f) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();
        ::_exit(f());
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(OpenTerminal, WithoutATerminalFailsWithAMessageOrRunsHeadless) {
    EXPECT_EQ(withoutTerminal([] {
                  std::string error;
                  auto t = openTerminal(KeysNeeded::Yes, error);
                  return !t && error.find("needs a terminal") != std::string::npos ? 0 : 1;
              }),
              0);
    EXPECT_EQ(withoutTerminal([] {
                  std::string error;
                  auto t = openTerminal(KeysNeeded::No, error);
                  return t && !t->interactive() && !t->streamIsTerminal(1) && error.empty() ? 0 : 1;
              }),
              0);
}

}  // namespace
}  // namespace tb
