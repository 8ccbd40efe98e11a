// Unit tests of the archiver's error routine: what it closes, what it deletes and what it
// leaves alone, in which situation, and the exit code it ends the run with.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "archiver/run_state.h"
#include "platform/beneath.h"
#include "platform/dosfs.h"
#include "platform/terminal.h"
#include "tests/support/program_run.h"

namespace tb::archiver {
namespace {

using tb::testing::readFile;
using tb::testing::TempDir;
using tb::testing::writeFile;

struct Files {
    TempDir dir;
    std::string archive = (dir / "arc.lis").string();
    std::string temporary = (dir / "moxen.)2(").string();
    std::string source = (dir / "source.txt").string();
};

// The state of an update that reads the old archive under its own name while the temporary
// archive is written.
void setUpUpdate(archiver::Run& run, const Files& f) {
    run.line.modifying = true;
    run.archiveName = f.archive;
    run.temporaryName = f.temporary;
    run.temporaryExists = true;
    run.temporary.attach(dosfs::openRead(f.temporary));
}

int exitCodeOf(Run& run, Message message) {
    try {
        run.fatalError(message);
    } catch (const FatalExit& e) {
        return e.code;
    }
    return -1;
}

TEST(FatalError, DuringAnUpdateLeavesTheArchiveAndDeletesTheTemporaryOne) {
    Files f;
    writeFile(f.archive, "old archive");
    writeFile(f.temporary, "half a new archive");
    writeFile(f.source, "being packed");
    HeadlessTerminal terminal;
    archiver::Run run(terminal, CommandLine{});
    setUpUpdate(run, f);
    run.archive.attach(dosfs::openRead(f.archive));
    run.working.attach(dosfs::openRead(f.source));
    EXPECT_EQ(exitCodeOf(run, Message::Interrupted), 2);
    EXPECT_EQ(readFile(f.archive), "old archive");
    EXPECT_FALSE(std::filesystem::exists(f.temporary));
    EXPECT_EQ(readFile(f.source), "being packed");  // a source is only closed
    EXPECT_FALSE(run.archive.isOpen() || run.temporary.isOpen() || run.working.isOpen());
}

TEST(FatalError, DuringTheCopyBackKeepsTheTemporaryArchiveAndEndsWith3) {
    Files f;
    std::string work = (f.dir / "work").string();
    std::filesystem::create_directory(work);
    std::string temporary = work + "/moxen.)2(";
    std::string copy = f.temporary;  // the copy beside the archive
    writeFile(f.archive, "old archive");
    writeFile(temporary, "the complete new archive");
    writeFile(copy, "half cop");
    HeadlessTerminal terminal;
    archiver::Run run(terminal, CommandLine{});
    setUpUpdate(run, f);
    run.temporaryName = temporary;
    run.temporary.attach(dosfs::openRead(temporary));
    run.copyName = copy;
    run.copyExists = true;
    run.copyBack = true;
    run.archive.attach(dosfs::openReadWrite(copy));
    EXPECT_EQ(exitCodeOf(run, Message::WriteFailed), 3);
    EXPECT_EQ(readFile(f.archive), "old archive");  // the half copy gone, the archive untouched
    EXPECT_FALSE(std::filesystem::exists(copy));
    EXPECT_EQ(readFile(temporary), "the complete new archive");
}

TEST(FatalError, DeletesTheHalfWrittenPagerFileButNothingElse) {
    // Still open, or already closed by a final flush or close that failed (error 14).
    for (bool closed : {false, true}) {
        Files f;
        std::string output = (f.dir / "TBCRUSH.TMP").string();
        writeFile(f.archive, "the archive being read");
        writeFile(output, "half");
        HeadlessTerminal terminal;
        archiver::Run run(terminal, CommandLine{});
        run.archiveName = f.archive;
        run.outputPath = output;
        run.archive.attach(dosfs::openRead(f.archive));
        run.working.attach(dosfs::openReadWrite(output));
        run.workingIsOutput = true;
        if (closed) run.working.close();
        EXPECT_EQ(exitCodeOf(run, Message::WriteFailed), 2);
        EXPECT_FALSE(std::filesystem::exists(output)) << closed;
        EXPECT_EQ(readFile(f.archive), "the archive being read");
    }
}

TEST(FatalError, DeletesTheWorkFileOfEAndKeepsTheFileItWouldReplace) {
    for (bool closed : {false, true}) {
        Files f;
        std::string output = (f.dir / "logofile").string();
        writeFile(f.archive, "the archive being read");
        writeFile(output, "the old notes");
        HeadlessTerminal terminal;
        archiver::Run run(terminal, CommandLine{});
        run.archiveName = f.archive;
        run.outputPath = output;
        run.archive.attach(dosfs::openRead(f.archive));
        fd::UniqueFd folder;
        ASSERT_EQ(beneath::openBase(f.dir.path().string() + "/", folder), 0);
        int fd = -1;
        ASSERT_EQ(run.output.begin(folder.get(), "logofile", fd), 0);
        run.working.attach(fd);
        run.working.write("half of the new notes");
        if (closed) run.working.close();
        EXPECT_EQ(exitCodeOf(run, Message::WriteFailed), 2);
        EXPECT_EQ(readFile(output), "the old notes") << closed;
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(f.dir.path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"arc.lis", "logofile"})) << closed;
    }
}

TEST(FatalError, WritesTheMessageAndTheNameToStandardError) {
    HeadlessTerminal terminal(std::deque<int>{}, true);
    archiver::Run run(terminal, CommandLine{});
    try {
        run.fatalError(Message::ArchiveNotOpened, "ARC.LIS");
    } catch (const FatalExit& e) {
        EXPECT_EQ(e.code, 2);
    }
    // The stream output lands at the cursor of the message window: a line end, the text of
    // message 5 and the name.
    bool found = false;
    for (int row = 1; row <= 25; ++row)
        found = found || terminal.console().rowText(row).find(
                             "an update takes no wildcards) : 'ARC.LIS'") != std::string::npos;
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace tb::archiver
