// Descriptors and the tidy-up's notion of new files, on real files in a temporary folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "platform/fd.h"
#include "platform/new_files.h"
#include "tests/support/in_folder.h"
#include "tests/support/program_run.h"

namespace fs = std::filesystem;
using tb::testing::readFile;
using tb::testing::writeFile;

namespace {

// Each test gets a fresh fixture and so a new folder. The tests open files by relative names and
// look them up again through dir_, so they rely on that member making its folder the current
// directory. The two aliases below give one fixture two suite names.
class InFolder : public ::testing::Test {
protected:
    tb::testing::InFolder dir_;
};

using Descriptors = InFolder;
using NewFilesTest = InFolder;

TEST_F(Descriptors, WriteReadSeekTruncateAndSizeRoundTrip) {
    tb::fd::UniqueFd f(::open("data.bin", O_RDWR | O_CREAT | O_EXCL, 0600));
    ASSERT_TRUE(f);
    const std::string text(70000, 'q');
    EXPECT_EQ(tb::fd::writeAll(f.get(), text.data(), text.size()), 0);
    EXPECT_EQ(tb::fd::sizeOf(f.get()), 70000u);
    // 70000 - 69990 leaves 10 bytes, fewer than the 32 asked for, so the short read must still
    // answer 0 and tell the count through got.
    EXPECT_EQ(tb::fd::seekTo(f.get(), 69990), 0);
    char buf[32];
    std::size_t got = 0;
    EXPECT_EQ(tb::fd::readUpTo(f.get(), buf, sizeof buf, got), 0);
    EXPECT_EQ(got, 10u);  // stops at the end of the file only
    EXPECT_EQ(tb::fd::truncateAt(f.get(), 5), 0);
    EXPECT_EQ(tb::fd::syncToDisk(f.get()), 0);
    EXPECT_EQ(f.close(), 0);
    EXPECT_FALSE(f);
    EXPECT_EQ(readFile(dir_ / "data.bin"), "qqqqq");
}

TEST_F(Descriptors, FailuresAnswerWithTheirErrno) {
    tb::fd::UniqueFd ro(::open(".", O_RDONLY | O_DIRECTORY));
    ASSERT_TRUE(ro);
    std::size_t got = 0;
    char buf[4];
    EXPECT_EQ(tb::fd::readUpTo(ro.get(), buf, sizeof buf, got), EISDIR);
    EXPECT_EQ(tb::fd::writeAll(ro.get(), "x", 1), EBADF);
    int error = 0;
    EXPECT_FALSE(tb::fd::sizeOf(-1, &error));
    EXPECT_EQ(error, EBADF);

    // A file size limit: the write that crosses it reports EFBIG instead of a signal.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit drops; the hard one stays, so the process may raise it again afterwards.
    // Of the 4000 bytes the kernel takes 1000, and the error appears only when writeAll goes on
    // with the rest.
    small.rlim_cur = 1000;
    ::setrlimit(RLIMIT_FSIZE, &small);
    tb::fd::UniqueFd big(::open("big.bin", O_WRONLY | O_CREAT | O_EXCL, 0600));
    const std::string text(4000, 'z');
    const int rc = tb::fd::writeAll(big.get(), text.data(), text.size());
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(rc, EFBIG);
}

TEST_F(NewFilesTest, DeletesOnlyTheMatchingFilesMadeSince) {
    writeFile(dir_ / "backup.img", "the user's");
    writeFile(dir_ / "DISK1.IMG", "the user's too");
    writeFile(dir_ / "notes.txt", "x");
    // The matching names present now are the baseline, so this must be built after the user's
    // files and before the child's.
    const tb::NewFiles images("*.img");
    writeFile(dir_ / "mydisk.img", "made by a child");
    writeFile(dir_ / "other.txt", "not an image");
    EXPECT_EQ(images.made(), std::vector<std::string>{"MYDISK.IMG"});
    EXPECT_TRUE(images.deleteNew().empty());
    EXPECT_FALSE(fs::exists(dir_ / "mydisk.img"));
    for (const char* kept : {"backup.img", "DISK1.IMG", "notes.txt", "other.txt"})
        EXPECT_TRUE(fs::exists(dir_ / kept)) << kept;
}

TEST_F(NewFilesTest, ReportsWhatCouldNotBeDeleted) {
    const tb::NewFiles images("*.img");
    writeFile(dir_ / "locked.img", "read-only");
    // Unlinking needs write permission on the folder, not on the file, so the system alone would
    // allow it; the refusal comes from deleteNew, which returns the names it left.
    fs::permissions(dir_ / "locked.img", fs::perms::owner_read);
    EXPECT_EQ(images.deleteNew(), std::vector<std::string>{"LOCKED.IMG"});
    EXPECT_TRUE(fs::exists(dir_ / "locked.img"));
}

}  // namespace
