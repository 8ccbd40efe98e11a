// Program tests of tbcrush's command line and driver: the built program in temporary folders,
// without a terminal.
#include <gtest/gtest.h>

#include "tests/archiver/tbcrush_message_texts.h"
#include "tests/archiver/tbcrush_program_support.h"

namespace tb::testing {
namespace {

// One run of the program: its arguments and what it must return and print.
struct ExitCase {
    std::vector<std::string> args;
    int exitCode;
    std::string err;  // standard error, exactly
};

// All the cases run in one folder, one after another, so the table also relies on each run leaving
// both archives as they were.
TEST(TbcrushCommandLine, ErrorsAndExitCodes) {
    TempDir dir;
    // The single zero byte after the last entry marks the end of the archive.
    writeFile(dir / "arc.lis", storedEntry("A.TXT", "abc") + std::string(1, '\0'));
    writeFile(dir / "name.lis", storedEntry("B.TXT", "b") + std::string(1, '\0'));
    writeFile(dir / "a.txt", "abc");
    ExitCase cases[] = {
        {{}, 2, fatalReport(3)},  // no archive name
        {{"name"}, 0, "\n"},      // L on NAME.LIS
        {{"missing"}, 2, fatalReport(5, "MISSING.LIS")},
        {{"a", "arc", "-R"}, 2, fatalReport(16)},
        {{"a", "arc", "-?"}, 2, fatalReport(16)},
        {{"a", "arc", "-x?"}, 2, fatalReport(16)},
        {{"s", "arc"}, 2, "\n" + fatalReport(11)},  // S: nothing, then error 11
        {{"l", "arc"}, 0, "\n"},
        {{"v", "arc"}, 0, "\n"},
        {{"f", "arc", "a.txt"}, 0, "\n"},
        {{"d", "arc", "a.txt"}, 0, "\n"},
        {{"a", "a*.lis", "a.txt"}, 2, fatalReport(5, "A*.LIS")},  // wildcards in an update
        {{"t", "nothing*.lis"}, 2, fatalReport(5, "NOTHING*.LIS")},
        {{"t", "arc", "b.txt"}, 2, "\n" + fatalReport(11)},  // nothing selected
        {{"t", "*.lis", "a.txt"}, 0, "0\n\n"},               // both archives, one line feed each
    };
    std::string before = readFile(dir / "arc.lis");
    for (const ExitCase& c : cases) {
        RunResult r = tbcrush(dir, c.args);
        // The label joins the first and last argument. The check for an empty list comes first
        // because c.args[0] does not exist for a run without arguments.
        std::string shown = c.args.empty() ? "(none)" : c.args[0] + " " + c.args.back();
        EXPECT_EQ(r.exitCode, c.exitCode) << shown << "\n" << r.err;
        EXPECT_EQ(r.err, c.err) << shown;
        // substr(0, 1) also works on empty output: it gives an empty string and a failed check,
        // where reading the first character could not be relied on.
        EXPECT_EQ(r.out.substr(0, 1), "\n") << shown;  // the picture's line feed
    }
    // The table includes A, F and D runs on this archive. D even names an entry that is there, and
    // the bytes must still be the same.
    EXPECT_EQ(readFile(dir / "arc.lis"), before);
    // The exact list shows that no run left a temporary file and that asking for MISSING.LIS did
    // not create it.
    EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"a.txt", "arc.lis", "name.lis"}));
}

// Messages show archive names in upper case, but the files are made on disk in lower case.
TEST(TbcrushCommandLine, ArchiveNameGetsLisUnlessItHasAnExtension) {
    TempDir dir;
    writeFile(dir / "f", "data");
    ASSERT_EQ(tbcrush(dir, {"a", "disk01", "f"}).exitCode, 0);
    ASSERT_EQ(tbcrush(dir, {"a", "disk01.abc", "f"}).exitCode, 0);
    EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"disk01.abc", "disk01.lis", "f"}));
}

// The stored name tells the value of x: with x at 1 the directory is kept, with 0 only the base
// name is stored.
TEST(TbcrushCommandLine, SwitchesFromMoxenAndTheCommandLine) {
    TempDir dir;
    std::filesystem::create_directory(dir / "sub");
    writeFile(dir / "sub" / "f.txt", "data");
    struct Case {
        std::vector<std::string> args;
        std::string moxen;
        std::string archive;
        std::string stored;
    } cases[] = {
        {{"a", "-x", "arc1", "sub/f.txt"}, "", "arc1.lis", "SUB\\F.TXT"},
        {{"a", "-x", "-x", "arc2", "sub/f.txt"}, "", "arc2.lis", "F.TXT"},
        {{"a", "arc3", "sub/f.txt"}, "-x  ", "arc3.lis", "SUB\\F.TXT"},     // blanks at MOXEN's end
        {{"a", "arc4", "sub/f.txt", "-x"}, "-x", "arc4.lis", "F.TXT"},      // the line toggles it
        {{"a", "arc5", "sub\\f.txt", "-r"}, "", "arc5.lis", "SUB\\F.TXT"},  // r raises x
    };
    for (const Case& c : cases) {
        std::map<std::string, std::string> env;
        // MOXEN is put into the environment only for cases that give it a text, so the others run
        // with no such variable set by the test.
        if (!c.moxen.empty()) env["MOXEN"] = c.moxen;
        RunResult r = tbcrush(dir, c.args, "", env);
        ASSERT_EQ(r.exitCode, 0) << c.archive << r.err;
        // The name is read from the bytes of the archive, so the check does not depend on what the
        // program itself lists.
        std::vector<ArchiveEntry> entries = archiveEntries(readFile(dir / c.archive));
        ASSERT_EQ(entries.size(), 1u) << c.archive;
        EXPECT_EQ(entries[0].name, c.stored) << c.archive;
    }
}

// The archive holds all 65 entries, so a missing f65 can only come from the selection and not from
// the archive.
TEST(TbcrushCommandLine, SixtyFiveNamesKeepTheFirstSixtyFour) {
    TempDir dir;
    std::string archive;
    std::vector<std::string> args{"x", "arc"};
    for (int i = 1; i <= 65; ++i) {
        std::string name = "F" + std::to_string(i);
        // Each entry has its own name as its contents.
        archive += storedEntry(name, name);
        args.push_back(name);
    }
    writeFile(dir / "arc.lis", archive + std::string(1, '\0'));
    RunResult r = tbcrush(dir, args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(dir / "f64"));
    EXPECT_FALSE(std::filesystem::exists(dir / "f65"));  // refused, and not reported either
}

// The directory exists before the run, so no question about making it can come up.
TEST(TbcrushCommandLine, BaseDirectoryOnlyRightAfterTheArchiveName) {
    TempDir dir;
    writeFile(dir / "arc.lis", storedEntry("LOGOFILE", "notes") + std::string(1, '\0'));
    std::filesystem::create_directory(dir / "out");
    RunResult r = tbcrush(dir, {"x", "arc", "out\\", "logofile"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFile(dir / "out" / "logofile"), "notes");
    // Misplaced, the directory is one more name that selects nothing.
    std::filesystem::remove(dir / "out" / "logofile");
    r = tbcrush(dir, {"x", "arc", "logofile", "out\\"});
    // The exit code is 1 and not 2: a name without a match is reported at the end, after the other
    // names were handled.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "0\n" + unmatchedLine("OUT\\"));  // the tick, the line feed, the report
    EXPECT_EQ(readFile(dir / "logofile"), "notes");
}

// 300000 bytes are 74 blocks of 4096 and are cut to 64 ticks, while 10000 bytes give 3.
TEST(TbcrushProgress, SixtyFourTicksAboveSixtyFourBlocksAndNoneWithN) {
    TempDir dir;
    writeFile(dir / "big", std::string(300000, 'x'));
    writeFile(dir / "small", std::string(10000, 'y'));
    RunResult r = tbcrush(dir, {"a", "arc", "big"});
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, std::string(64, '0') + "\n");
    // T counts ticks by the original size. The repeated letter packs into far less than 64 blocks,
    // yet the row is as long as when it was added.
    r = tbcrush(dir, {"t", "arc"});
    EXPECT_EQ(r.err, std::string(64, '0') + "\n");
    r = tbcrush(dir, {"a", "arc2", "small"});
    EXPECT_EQ(r.err, "000\n");
    r = tbcrush(dir, {"a", "-n", "arc3", "small"});
    // -n drops the ticks but not the line feed that ends the archive's row.
    EXPECT_EQ(r.err, "\n");
}

// TMP alone switches the work directory on. The archive is then built there, copied to its place
// and removed from the work folder.
TEST(TbcrushWorkDirectory, TmpMakesTheTemporaryArchiveThereAndCopiesItBack) {
    TempDir dir;
    TempDir work;
    writeFile(dir / "f", "some data");
    RunResult r = tbcrush(dir, {"a", "arc", "f"}, "", {{"TMP", work.path().string()}});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "\nCopying Temp to Archive ...\n");
    EXPECT_EQ(archiveEntries(readFile(dir / "arc.lis")).size(), 1u);
    EXPECT_TRUE(folderNames(work.path()).empty());
    r = tbcrush(dir, {"a", "-w-", "arc2", "f"}, "", {{"TMP", work.path().string()}});
    // With -w- the copying message is gone although TMP is still set, so the command line wins
    // over the environment.
    EXPECT_EQ(r.out, "\n");
    EXPECT_TRUE(std::filesystem::exists(dir / "arc2.lis"));
}

}  // namespace
}  // namespace tb::testing
