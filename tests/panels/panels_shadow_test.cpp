// The shadow buffer that cannot be allocated: the message on standard output and exit code 1.
// This binary replaces the global operator new so that one allocation of the 2000-byte
// buffer can be made to fail inside a death test.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <new>
#include <sstream>

#include "panels/panels.h"
#include "platform/signals.h"
#include "platform/terminal.h"
#include "tests/support/program_run.h"

namespace {
std::atomic<bool> failShadowBuffer{false};
}  // namespace

void* operator new(std::size_t size) {
    if (size == 2000 && failShadowBuffer.exchange(false)) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace tb {
namespace {

TEST(DrawShadowDeathTest, EndsWithTheMessageWhenTheBufferCannotBeHad) {
    testing::TempDir dir;
    const std::string out = (dir / "stdout.txt").string();
    EXPECT_EXIT(
        {
            const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(fd, 1);
            HeadlessTerminal t({}, false);
            failShadowBuffer = true;
            try {
                drawPanel(t, 28, 13, 60, 21, 6);
            } catch (const ProgramEnd& end) {
                std::_Exit(end.code);  // as main would return it
            }
        },
        ::testing::ExitedWithCode(1), "");
    EXPECT_EQ(testing::readFile(out), "Not enough memory to allocate buffer\n");
}

TEST(DrawShadow, DarkensTheCellsRightOfAndBelowWhenTheBufferIsThere) {
    HeadlessTerminal t;
    t.console().setCell(12, 6, Cell{'q', 0x4F});
    drawShadow(t, 1, 1, 10, 5);
    EXPECT_EQ(t.console().cell(12, 6), (Cell{'q', 8}));
    EXPECT_EQ(t.console().cell(2, 6).attr, 8);
    EXPECT_EQ(t.console().cell(1, 6).attr, 0x07);
    EXPECT_EQ(t.console().cell(13, 6).attr, 0x07);
}

}  // namespace
}  // namespace tb
