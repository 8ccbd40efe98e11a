// Program tests of Ctrl+C (SIGINT) as tbcrush's Ctrl-Break: an interrupted update gives the old
// archive back byte for byte, an interrupted extraction removes its half-written file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <random>
#include <thread>

#include "tests/archiver/tbcrush_program_support.h"

namespace tb::testing {
namespace {

// Starts tbcrush in dir without a terminal; waits until ready() holds, then sends SIGINT and
// returns the exit code (-1 when ready() never held or the program did not end).
int interruptWhen(const TempDir& dir, const std::vector<std::string>& args,
                  const std::function<bool()>& ready) {
    int pid = startTbcrush(dir, args);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int code = -1;
    while (std::chrono::steady_clock::now() < deadline) {
        if (hasEnded(pid, code)) return -1;  // ended before it could be interrupted
        if (ready()) {
            ::kill(pid, SIGINT);
            return endOf(pid, 30);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return endOf(pid, 0);
}

std::uintmax_t sizeOr0(const std::filesystem::path& p) {
    std::error_code ec;
    std::uintmax_t size = std::filesystem::file_size(p, ec);
    return ec ? 0 : size;
}

TEST(TbcrushInterrupt, CtrlCDuringAnUpdateRestoresTheOldArchive) {
    TempDir dir;
    writeFile(dir / "small.txt", "the old archive's only entry");
    ASSERT_EQ(tbcrush(dir, {"a", "arc", "small.txt"}).exitCode, 0);
    std::string before = readFile(dir / "arc.lis");
    writeFile(dir / "big.txt", largeText(16 << 20));
    int code = interruptWhen(dir, {"a", "arc", "big.txt"},
                             [&] { return sizeOr0(dir / "moxen.)2(") > 100000; });
    EXPECT_EQ(code, 2);
    EXPECT_TRUE(readFile(dir / "arc.lis") == before);
    EXPECT_EQ(folderNames(dir.path()),
              (std::vector<std::string>{"arc.lis", "big.txt", "small.txt"}));
}

TEST(TbcrushInterrupt, CtrlCDuringAnExtractionRemovesTheHalfWrittenFile) {
    TempDir dir;
    writeFile(dir / "big.txt", largeText(16 << 20));
    ASSERT_EQ(tbcrush(dir, {"a", "arc", "big.txt"}).exitCode, 0);
    std::filesystem::create_directory(dir / "out");
    // The entry is written to a work file beside its name, renamed once complete.
    int code = interruptWhen(dir, {"x", "arc", "out\\"}, [&] {
        for (const auto& e : std::filesystem::directory_iterator(dir / "out"))
            if (sizeOr0(e.path()) > 100000) return true;
        return false;
    });
    EXPECT_EQ(code, 2);
    EXPECT_TRUE(folderNames(dir / "out").empty());
}

TEST(TbcrushInterrupt, ASignalWhileTheQuestionWaitsForAnAnswerEndsTheRun) {
    for (int signal : {SIGINT, SIGTERM, SIGUSR1}) {
        TempDir dir;
        writeFile(dir / "arc.lis", storedEntry("LOGOFILE", "new notes") + std::string(1, '\0'));
        writeFile(dir / "logofile", "old notes");
        setModified(dir / "logofile", 946728000 - 86400);  // older than the entry: the question
        int input[2];
        ASSERT_EQ(::pipe(input), 0);
        int pid = startTbcrush(dir, {"x", "arc"}, 0, input[0]);
        ::close(input[0]);
        // No answer comes, and the input stays open: the question waits until the signal.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        int code = 0;
        EXPECT_FALSE(hasEnded(pid, code)) << signal;
        ::kill(pid, signal);
        EXPECT_EQ(endOf(pid, 10), 2) << signal;
        ::close(input[1]);
        EXPECT_EQ(readFile(dir / "logofile"), "old notes") << signal;
        EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"arc.lis", "logofile"}))
            << signal;
    }
}

}  // namespace
}  // namespace tb::testing
