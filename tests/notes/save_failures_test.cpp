// Saving never loses text: when the temporary file cannot be made or written, or the rename
// fails, the old notes file stays whole, the editor keeps the text and its changed flag and goes
// on editing, no partial temporary file is left, and a save after the cause is gone writes it.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>

#include "platform/replace_file.h"
#include "tests/notes/editor_support.h"
#include "tests/support/program_run.h"

namespace tb::notes {
namespace {

namespace fs = std::filesystem;
using tb::testing::readFile;
using tb::testing::TempDir;
using tb::testing::writeFile;
using testing::ctrl;
using testing::Keys;

// A file size limit for this process while alive (a full disk, as the writer sees it).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ignoreFileSizeSignal();
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() { lift(); }
    void lift() { ::setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
};

std::string bigText(std::size_t bytes) {
    std::mt19937 random(21);
    std::string text;
    while (text.size() < bytes) {
        for (int i = 0; i < 60; ++i) text += static_cast<char>('a' + random() % 26);
        text += "\r\n";
    }
    return text;
}

struct SaveRun : testing::EditorRun {
    SaveRun(const fs::path& file) : EditorRun("", options(file)) { editor.beginCycle(); }
    static Options options(const fs::path& file) {
        Options o;
        o.fileName = file.string();
        return o;
    }
    bool saveFails() {
        type(Keys{ctrl('Z'), 'y'});
        return !editor.leaveRequested() && editor.flag(Changed);
    }
    std::string message() const { return screen(2, 24, 79); }
};

std::vector<std::string> names(const fs::path& dir) {
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(dir)) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
}

// The read-only folder scenario; "" when everything held, else what did not.
std::string readOnlyFolderScenario(const fs::path& dir) {
    writeFile(dir / "notes.txt", "old\r\n");
    SaveRun run(dir / "notes.txt");
    run.type(Keys{'n', 'e', 'w', ' '});
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    if (!run.saveFails()) return "the save did not fail";
    if (run.message().substr(0, 45) != "Not saved: temporary file: Permission denied ")
        return "message: " + run.message();
    if (readFile(dir / "notes.txt") != "old\r\n") return "the old file changed";
    if (run.editor.text() != "new old\n") return "the text changed";
    fs::permissions(dir, fs::perms::owner_all);
    run.type(Keys{ctrl('Z'), 'y'});
    if (!run.editor.leaveRequested()) return "the second save failed";
    if (readFile(dir / "notes.txt") != "new old\r\n") return "the second save wrote wrong";
    return "";
}

TEST(SaveFailures, AReadOnlyFolder) {
    TempDir dir;
    if (::geteuid() != 0) {
        EXPECT_EQ(readOnlyFolderScenario(dir.path()), "");
        return;
    }
    // Root writes into read-only folders: the scenario runs as an ordinary user.
    const uid_t nobody = 65534;
    ASSERT_EQ(::chown(dir.path().c_str(), nobody, nobody), 0);
    EXPECT_EXIT(
        {
            if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) std::_Exit(2);
            const std::string failed = readOnlyFolderScenario(dir.path());
            std::fputs(failed.c_str(), stderr);
            std::_Exit(failed.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "^$");
}

TEST(SaveFailures, AFullDisk) {
    TempDir dir;
    const std::string old = "old\r\n";
    writeFile(dir / "notes.txt", old);
    SaveRun run(dir / "notes.txt");
    std::string lines = bigText(20000);
    std::erase(lines, '\r');
    run.editor.setText(lines);
    run.type(Keys{'x'});
    {
        FileSizeLimit limit(4096);
        ASSERT_TRUE(run.saveFails());
        EXPECT_EQ(run.message().substr(0, 28), "Not saved: write: File too l");
        EXPECT_EQ(names(dir.path()), std::vector<std::string>{"notes.txt"});  // no partial file
        // Esc does not leave with the text unsaved either.
        run.type(Keys{27, 'y'});
        EXPECT_FALSE(run.editor.leaveRequested());
    }
    EXPECT_EQ(readFile(dir / "notes.txt"), old);
    EXPECT_TRUE(run.editor.text() == "x" + lines);
    run.type(Keys{ctrl('Z'), 'y'});
    EXPECT_TRUE(run.editor.leaveRequested());
    EXPECT_TRUE(readFile(dir / "notes.txt") == "x" + bigText(20000));
}

TEST(SaveFailures, ARenameThatFails) {
    struct {
        const char* name;
        void (*block)(const fs::path&);
        void (*unblock)(const fs::path&);
        const char* message;
    } const cases[] = {
        {"a read-only notes file",
         [](const fs::path& p) { fs::permissions(p, fs::perms::owner_read); },
         [](const fs::path& p) { fs::permissions(p, fs::perms::owner_all); },
         "Not saved: rename: Permission denied"},
        {"a folder of the notes file's name",
         [](const fs::path& p) {
             fs::remove(p);
             fs::create_directory(p);
             writeFile(p / "inside", "x");
         },
         [](const fs::path& p) { fs::remove_all(p); }, "Not saved: rename: Is a directory"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const fs::path notes = dir / "notes.txt";
        writeFile(notes, "old\r\n");
        SaveRun run(notes);
        run.type(Keys{'n', 'e', 'w', ' '});
        c.block(notes);
        ASSERT_TRUE(run.saveFails()) << c.name;
        EXPECT_EQ(run.message().substr(0, std::string(c.message).size()), c.message) << c.name;
        EXPECT_EQ(names(dir.path()), std::vector<std::string>{"notes.txt"}) << c.name;
        EXPECT_EQ(run.editor.text(), "new old\n") << c.name;
        c.unblock(notes);
        run.type(Keys{ctrl('Z'), 'y'});
        EXPECT_TRUE(run.editor.leaveRequested()) << c.name;
        EXPECT_EQ(readFile(notes), "new old\r\n") << c.name;
    }
}

TEST(SaveFailures, TheNextPartStopsAfterAFailedWriteAndPassedPartsAreKept) {
    TempDir dir;
    const fs::path notes = dir / "notes.txt";
    const std::string file = bigText(200 * 1024);
    writeFile(notes, file);
    SaveRun run(notes);
    run.type(Keys{ctrl('Q'), 'a'});  // part 1 is in the temporary file now
    const std::string second = run.editor.text();
    {
        FileSizeLimit limit(80 * 1024);  // room for part 1, not for part 2 as well
        run.type(Keys{ctrl('Q'), 'a'});
        EXPECT_EQ(run.message().substr(0, 17), "Not saved: write:");
        EXPECT_TRUE(run.editor.text() == second);  // still the second part
        EXPECT_TRUE(run.editor.inputOpen());
        // The whole save fails the same way; the first part stays in the temporary file.
        run.type(Keys{'z', 8});
        ASSERT_TRUE(run.saveFails());
        EXPECT_EQ(names(dir.path()), (std::vector<std::string>{"notes.txt", "yeaa.aaa"}));
    }
    EXPECT_TRUE(readFile(notes) == file);
    run.type(Keys{ctrl('Z'), 'y'});
    EXPECT_TRUE(run.editor.leaveRequested());
    EXPECT_TRUE(readFile(notes) == file);
    EXPECT_EQ(names(dir.path()), std::vector<std::string>{"notes.txt"});
}

}  // namespace
}  // namespace tb::notes
