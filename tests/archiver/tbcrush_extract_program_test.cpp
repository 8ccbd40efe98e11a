// Program tests of tbcrush's E, T and P: questions, dates, attributes, damaged entries, the
// pager, and stored names that would leave the base directory.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/archiver/tbcrush_message_texts.h"
#include "tests/archiver/tbcrush_program_support.h"

namespace tb::testing {
namespace {

// Built from a count and a character, because the literal "\0" would be read as an empty C string.
// It ends each archive made by hand below.
const std::string kEnd(1, '\0');
// This date and the next lie about ten years to either side of the entries' date, so no time zone
// can change which one is older.
constexpr std::time_t kYear1990 = 631152000;   // older than every test entry (2000-01-01)
constexpr std::time_t kYear2010 = 1262304000;  // newer

// The date of every test entry: 2000-01-01 12:00 local time.
std::time_t entryAge() {
    std::tm tm{};
    // tm_year counts from 1900, and tm_mon stays 0, which is January.
    tm.tm_year = 100;
    tm.tm_mday = 1;
    tm.tm_hour = 12;
    // A negative value lets mktime find out whether daylight saving time applies, so the hour
    // stays 12 in the local zone.
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// The answer is what the program reads from its standard input. An empty one means the input ends
// at once.
struct QuestionCase {
    const char* what;
    std::vector<std::string> switches;
    std::time_t existingAge;
    std::string answer;
    std::string err;  // standard error
    bool replaced;
};

// An older file is asked about, and a newer or equally old one is kept silently. c brings the
// question for newer files too, and m replaces without asking, but only where a question would
// have come. In "xN" the x is no answer, so reading goes on to N, and the end of input counts as
// N.
TEST(TbcrushExtract, OverwriteRulesForAnExistingFile) {
    QuestionCase cases[] = {
        {"older, answered Y", {}, kYear1990, "y", questionLine("LOGOFILE", 21, 'Y') + "0\n", true},
        {"older, answered N", {}, kYear1990, "xN", questionLine("LOGOFILE", 21, 'N') + "\n", false},
        {"older, no input", {}, kYear1990, "", questionLine("LOGOFILE", 21, 'N') + "\n", false},
        {"older, m", {"-m"}, kYear1990, "", "0\n", true},
        {"newer, kept without a question", {}, kYear2010, "y", "\n", false},
        {"same age, kept without a question", {}, entryAge(), "y", "\n", false},
        {"newer, kept also with m", {"-m"}, kYear2010, "", "\n", false},
        {"newer, c asks", {"-c"}, kYear2010, "Y", questionLine("LOGOFILE", 21, 'Y') + "0\n", true},
        {"newer, c and m", {"-c", "-m"}, kYear2010, "", "0\n", true},
    };
    for (const QuestionCase& c : cases) {
        TempDir dir;
        writeFile(dir / "arc.lis", storedEntry("LOGOFILE", "from the archive") + kEnd);
        writeFile(dir / "logofile", "already here");
        // The date is set after the file is written, because writing would renew it.
        setModified(dir / "logofile", c.existingAge);
        std::vector<std::string> args{"e", "arc"};
        args.insert(args.end(), c.switches.begin(), c.switches.end());
        RunResult r = tbcrush(dir, args, c.answer);
        EXPECT_EQ(r.exitCode, 0) << c.what;
        // A tick appears only when the entry is really written, so the "0" goes together with
        // replaced.
        EXPECT_EQ(r.err, c.err) << c.what;
        EXPECT_EQ(readFile(dir / "logofile"), c.replaced ? "from the archive" : "already here")
            << c.what;
        // A kept file still has the date given to it above, so the entry's date is looked for only
        // on a replaced one.
        if (c.replaced) {
            // The entry's date: 2000-01-01 12:00 local time.
            std::tm tm{};
            std::time_t t = modified(dir / "logofile");
            // The entry's date is local time, so the file's time is turned back with the local
            // zone and not with UTC.
            localtime_r(&t, &tm);
            EXPECT_EQ(tm.tm_year, 100) << c.what;
            EXPECT_EQ(tm.tm_hour, 12) << c.what;
        }
    }
}

// m does not override the protection. A read-only file is replaced only by an entry that is itself
// read-only, and a refusal is a notice with exit code 0.
TEST(TbcrushExtract, ReadOnlyFileIsReplacedOnlyWithTheSameAttributes) {
    TempDir dir;
    writeFile(dir / "plain.lis", storedEntry("LOGOFILE", "new") + kEnd);
    // 0x21 is the DOS archive bit 0x20 together with the read-only bit 0x01.
    writeFile(dir / "ro.lis", storedEntry("LOGOFILE", "new, read-only", 0x21) + kEnd);
    writeFile(dir / "logofile", "old");
    setModified(dir / "logofile", kYear1990);
    std::filesystem::permissions(dir / "logofile", std::filesystem::perms::owner_read);
    RunResult r = tbcrush(dir, {"e", "-m", "plain"});
    EXPECT_EQ(r.exitCode, 0);
    // The first line feed ends the notice and the second ends the archive's row. No tick stands
    // between them because nothing was written.
    EXPECT_EQ(r.err, "'LOGOFILE' " + messageOf(25) + "\n\n");  // the read-only notice
    EXPECT_EQ(readFile(dir / "logofile"), "old");
    r = tbcrush(dir, {"e", "-m", "ro"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFile(dir / "logofile"), "new, read-only");
    auto perms = std::filesystem::status(dir / "logofile").permissions();
    // The entry's read-only attribute is carried over to the new file as a missing write
    // permission.
    EXPECT_EQ(perms & std::filesystem::perms::owner_write, std::filesystem::perms::none);
}

// Two levels are missing, SUB and DEEP, yet one question with the full path covers both. N skips
// the entry without making it an error, and m makes the directories without asking.
TEST(TbcrushExtract, MissingDirectoriesWithX) {
    struct Case {
        std::vector<std::string> args;
        std::string answer, err;
        bool made;
    } cases[] = {
        {{"x", "-x", "arc"}, "y", questionLine("SUB\\DEEP\\A.TXT", 22, 'Y') + "0\n", true},  // once
        {{"x", "-x", "arc"}, "n", questionLine("SUB\\DEEP\\A.TXT", 22, 'N') + "\n", false},
        {{"x", "-x", "-m", "arc"}, "", "0\n", true},
        {{"x", "arc"}, "", "0\n", false},  // without x only the base name is used
    };
    for (const Case& c : cases) {
        TempDir dir;
        writeFile(dir / "arc.lis", storedEntry("SUB\\DEEP\\A.TXT", "deep") + kEnd);
        RunResult r = tbcrush(dir, c.args, c.answer);
        EXPECT_EQ(r.exitCode, 0) << c.args[1];
        EXPECT_EQ(r.err, c.err) << c.args[1];
        EXPECT_EQ(std::filesystem::exists(dir / "sub" / "deep" / "a.txt"), c.made) << c.args[1];
        // The last case is the only one without -x. There the file must land directly in the base
        // directory.
        if (c.args[1] != "-x") {
            EXPECT_EQ(readFile(dir / "a.txt"), "deep");
        }
    }
}

// The damage is limited to the packed data of the middle entry. Its header is intact, so the next
// entry is still found and c.txt comes out whole.
TEST(TbcrushExtract, DamagedEntryGivesCrcErrAndTheOthersAreStillExtracted) {
    TempDir dir;
    std::string text;
    // The numbered lines repeat enough to be packed, but give enough packed data to have a middle
    // that can be damaged.
    for (int i = 0; i < 400; ++i) text += "line " + std::to_string(i) + " of the second file\n";
    writeFile(dir / "a.txt", "first file, first file, first file");
    writeFile(dir / "b.txt", text);
    writeFile(dir / "c.txt", "third file, third file, third file");
    ASSERT_EQ(tbcrush(dir, {"a", "arc", "a.txt", "b.txt", "c.txt"}).exitCode, 0);
    std::string bytes = readFile(dir / "arc.lis");
    std::vector<ArchiveEntry> entries = archiveEntries(bytes);
    ASSERT_EQ(entries.size(), 3u);
    // The byte changed below must belong to coded data, so the test stops if the entry was merely
    // stored.
    ASSERT_EQ(entries[1].method, "-lh5-");
    // XOR with a value other than 0 is sure to change the byte, whatever it was.
    bytes[entries[1].dataOffset + entries[1].packedSize / 2] ^= 0x5A;
    writeFile(dir / "arc.lis", bytes);
    // Extracting into a separate folder leaves the originals in place for the comparison.
    std::filesystem::create_directory(dir / "out");
    RunResult r = tbcrush(dir, {"x", "arc", "out\\"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "\nCRC err\n");
    EXPECT_EQ(readFile(dir / "out" / "a.txt"), readFile(dir / "a.txt"));
    EXPECT_EQ(readFile(dir / "out" / "c.txt"), readFile(dir / "c.txt"));
    EXPECT_EQ(readFile(dir / "out" / "b.txt").size(), text.size());  // exactly the file size
    r = tbcrush(dir, {"t", "arc"});
    // T expands the data and checks it too, so it gives the same exit code and message as X
    // without writing files.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "\nCRC err\n");
}

// F6 C9 00 00 codes "a" and a match of 9: ten bytes "a". A damaged header whose size falls
// inside that last match gets every byte the match produces, written and checked alike, so a
// CRC that passes is a CRC of the very bytes written.
TEST(TbcrushExtract, BytesOfTheLastMatchPastTheSizeAreWrittenAndChecked) {
    // The length is given because the text holds zero bytes, at which a plain literal would end.
    const std::string coded("\xF6\xC9\x00\x00", 4);
    const std::string ten(10, 'a');
    struct Case {
        const char* what;
        // The original size written in the header. With 8, one byte is out after "a", so the match
        // of 9 is still started and brings the total to 10. With 2 it goes the same way, so a CRC
        // of "aa" cannot pass.
        std::uint32_t claimed;
        std::uint16_t crc;
        int exitCode;
        std::string out;
    } cases[] = {
        {"size cut inside the match, CRC of all ten", 8, crcOf(ten), 0, "\n"},
        {"size cut inside the match, CRC of the cut", 8, crcOf(ten.substr(0, 8)), 1, "\nCRC err\n"},
        {"size of the first byte only", 2, crcOf("aa"), 1, "\nCRC err\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        writeFile(dir / "arc.lis", entryHeader("-lh5-", "TEN", 4, c.claimed, c.crc) + coded + kEnd);
        RunResult e = tbcrush(dir, {"e", "arc"});
        EXPECT_EQ(e.exitCode, c.exitCode) << c.what;
        EXPECT_EQ(e.out, c.out) << c.what;
        // All ten bytes are on disk even when the CRC fails: a damaged entry is reported, but its
        // file is kept.
        EXPECT_EQ(readFile(dir / "ten"), ten) << c.what;
        RunResult t = tbcrush(dir, {"t", "arc"});
        EXPECT_EQ(t.exitCode, c.exitCode) << c.what;
        EXPECT_EQ(t.out, c.out) << c.what;
        RunResult p = tbcrush(dir, {"p", "arc"});
        // P shows the same ten bytes between its head line and the closing line feed.
        // c.out.substr(1) drops the opening line feed, already written before the head line, and
        // leaves either nothing or the CRC message.
        EXPECT_EQ(p.out, "\n<<< TEN >>>\n" + ten + "\n" + c.out.substr(1)) << c.what;
    }
}

TEST(TbcrushExtract, UnknownMethodsAndMissingCrcFields) {
    TempDir dir;
    // Three entries in a row: a method the program does not expand, a stored one whose last
    // argument leaves out the CRC field, and an ordinary one. The ordinary one comes last to show
    // that the others are stepped over by their packed size.
    std::string archive = entryHeader("-lh1-", "ODD", 3, 3, crcOf("odd")) + "odd" +
                          entryHeader("-lh0-", "NOCRC", 5, 5, 0, 0x20, false) + "nocrc" +
                          storedEntry("PLAIN", "plain") + kEnd;
    writeFile(dir / "arc.lis", archive);
    RunResult t = tbcrush(dir, {"t", "arc"});
    EXPECT_EQ(t.exitCode, 0);  // skipped entries count as selected
    // T passes over NOCRC because there is nothing to compare with, while E below still writes it.
    EXPECT_EQ(t.err, "0\n");   // only PLAIN was tested
    RunResult e = tbcrush(dir, {"e", "arc"});
    EXPECT_EQ(e.exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(dir / "odd"));
    EXPECT_EQ(readFile(dir / "nocrc"), "nocrc");  // expanded without a check
    EXPECT_EQ(readFile(dir / "plain"), "plain");
}

TEST(TbcrushExtract, TestWritesNothingAtAll) {
    TempDir dir;
    writeFile(dir / "f.txt", std::string(9000, 'f'));
    ASSERT_EQ(tbcrush(dir, {"a", "arc", "f.txt"}).exitCode, 0);
    // With the source gone, a file written by T would show up in the folder list.
    std::filesystem::remove(dir / "f.txt");
    RunResult r = tbcrush(dir, {"t", "arc"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "\n");
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"arc.lis"});
}

// The archive lies one folder down, so a path that climbs one level would still land inside the
// test folder, where it can be seen.
TEST(TbcrushExtract, StoredPathsThatLeaveTheBaseDirectoryAreSkippedOrCutToTheirBaseNames) {
    TempDir dir;
    std::filesystem::create_directory(dir / "inner");
    // The names cover a parent step with either separator, a path from the root, a drive letter,
    // and a path that goes down one level and up two. Only OK is an ordinary name.
    std::string archive = storedEntry("..\\EVIL", "evil") + storedEntry("../EVIL2", "evil") +
                          storedEntry("\\ABS", "abs") + storedEntry("C:DRIVE", "drive") +
                          storedEntry("SUB\\..\\..\\UP", "up") + storedEntry("OK", "fine") + kEnd;
    writeFile(dir / "inner" / "arc.lis", archive);
    // With x the stored paths would be used: refused. Without it only their base names are
    // used, which are safe wherever the entry was stored.
    struct Case {
        std::vector<std::string> args;
        std::string err;
        std::vector<std::string> written;
    } cases[] = {
        {{"x", "-x", "-m", "inner\\arc", "inner\\"}, "0\n", {"arc.lis", "ok"}},
        {{"x", "inner\\arc", "inner\\"},
         "000000\n",
         {"abs", "arc.lis", "drive", "evil", "evil2", "ok", "up"}},
    };
    for (const Case& c : cases) {
        RunResult r = tbcrush(dir, c.args);
        EXPECT_EQ(r.exitCode, 0) << r.err;  // every entry counts as selected
        // The ticks count the files written: one with x, where only OK is left, and six without
        // it.
        EXPECT_EQ(r.err, c.err);
        // The outer folder must still hold nothing but inner, so no entry was written one level
        // up.
        EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"inner"});
        EXPECT_EQ(folderNames(dir / "inner"), c.written);
        // The files of this run are removed, as the next case would otherwise find them and follow
        // the rules for existing files. The archive stays for both.
        for (const std::string& name : c.written)
            if (name != "arc.lis") std::filesystem::remove(dir / "inner" / name);
    }
}

// -m leaves out the question, so the run goes straight on to making the directory. The error names
// SUB, the part that could not be made, and not the whole entry, and the file in the way is
// untouched.
TEST(TbcrushExtract, AFileWhereADirectoryBelongsIsError23) {
    TempDir dir;
    writeFile(dir / "arc.lis", storedEntry("SUB\\A.TXT", "a") + kEnd);
    writeFile(dir / "sub", "a file, not a directory");
    RunResult r = tbcrush(dir, {"x", "-x", "-m", "arc"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, fatalReport(23, "SUB"));
    EXPECT_EQ(readFile(dir / "sub"), "a file, not a directory");
}

// A directory stands where the file should go. It is newer than the entry, so -c and -m are given
// to get past the rule that keeps newer files and past the question.
TEST(TbcrushExtract, OutputFileThatCannotBeCreatedIsError14) {
    TempDir dir;
    writeFile(dir / "arc.lis", storedEntry("LOGOFILE", "notes") + kEnd);
    std::filesystem::create_directory(dir / "logofile");
    RunResult r = tbcrush(dir, {"e", "-c", "-m", "arc"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, fatalReport(14, "LOGOFILE"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "logofile"));
}

// The text goes to the standard output and the ticks to the standard error, so a pipe gets no
// ticks. Each entry is followed by a line feed, which keeps the next head line on a line of its
// own.
TEST(TbcrushPrint, ToAPipeWithHeadAndTailLines) {
    TempDir dir;
    writeFile(dir / "arc.lis", storedEntry("A.TXT", "abc") + storedEntry("B", "b") + kEnd);
    RunResult r = tbcrush(dir, {"p", "arc"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "\n<<< A.TXT >>>\nabc\n<<< B >>>\nb\n");
    EXPECT_EQ(r.err, "00\n");
    r = tbcrush(dir, {"p", "arc", "b"});
    EXPECT_EQ(r.out, "\n<<< B >>>\nb\n");
}

// A listing or a printed entry that cannot be written to the standard output (a full disk,
// here /dev/full) is error 14, never a run that ends with 0 on a cut file; the commands whose
// product is not on the standard output are not troubled by it.
TEST(TbcrushPrint, AStandardOutputThatCannotBeWrittenIsError14) {
    TempDir dir;
    const std::string big = largeText(20000, 3);
    writeFile(dir / "arc.lis", storedEntry("A.TXT", "abc") + storedEntry("BIG.TXT", big) + kEnd);
    struct Case {
        std::string words;
        int code;
    } cases[] = {{"p arc big.txt", 2}, {"p arc", 2}, {"l arc", 2},
                 {"v arc", 2},         {"t arc", 0}, {"e arc out/", 0}};
    for (const Case& c : cases) {
        // If the folder is there from an earlier case, create_directory just returns false, so the
        // call can be repeated.
        std::filesystem::create_directory(dir / "out");
        RunOptions options;
        options.cwd = dir.path();
        // This run does not go through the tbcrush helper, so TMP and MOXEN of the caller are
        // taken out here. A switch from them could change the results.
        options.unsetEnv = {"TMP", "MOXEN"};
        // A shell is needed for the redirection. exec then replaces it with the program, so the
        // exit code is the program's own.
        RunResult r = runProgram(
            "/bin/sh",
            {"-c", "exec " + (binDir() / "tbcrush").string() + " " + c.words + " >/dev/full"},
            options);
        EXPECT_EQ(r.exitCode, c.code) << c.words << ": " << r.err;
        if (c.code == 2) {
            // Only the end is compared, because ticks may come before the report.
            EXPECT_TRUE(r.err.ends_with(fatalReport(14, "(standard output)")))
                << c.words << ": " << r.err;
        }
    }
    // Checked after the loop because only the last case extracts: its file must be complete
    // although its standard output could not take anything.
    EXPECT_EQ(readFile(dir / "out" / "big.txt"), big);
}

// shown is the text the pager script found in the file it was given.
struct PagerCase {
    std::vector<std::string> switches;
    std::string names;  // the file name to select
    int exitCode;
    std::string shown;  // what the pager saw; empty: not started
};

// With v at 1 the pager's file opens with a title and head lines. -v2 leaves them out, and the
// later -vshowpager only adds the name, as a v of 2 stays 2. When nothing is selected the run ends
// with 2 before a pager is started.
TEST(TbcrushPrint, ThroughThePagerWithV) {
    TempDir bin;
    // The script copies the file named by its first argument into seen.txt in the current folder,
    // so the test can read it after the pager's file is gone.
    writeFile(bin / "showpager", "#!/bin/sh\ncat \"$1\" > seen.txt\n");
    std::filesystem::permissions(bin / "showpager", std::filesystem::perms::owner_all);
    // The script's folder comes first in PATH so that the bare name finds it, and the rest stays
    // so that the script finds cat.
    std::string path = bin.path().string() + ":" + std::getenv("PATH");
    PagerCase cases[] = {
        {{"-vshowpager"}, "*.*", 0, "Extract from 'ARC.LIS'\n<<< A.TXT >>>\nabc\n"},
        {{"-v2", "-vshowpager"}, "*.*", 0, "abc"},
        {{"-vshowpager"}, "nothing", 2, ""},
    };
    for (const PagerCase& c : cases) {
        TempDir dir;
        writeFile(dir / "arc.lis", storedEntry("A.TXT", "abc") + kEnd);
        std::vector<std::string> args{"p", "arc", c.names};
        args.insert(args.end(), c.switches.begin(), c.switches.end());
        RunResult r = tbcrush(dir, args, "", {{"PATH", path}});
        EXPECT_EQ(r.exitCode, c.exitCode) << c.switches[0] << r.err;
        // The entry's text goes only to the pager's file, so the standard output has just the
        // opening line feed.
        EXPECT_EQ(r.out, "\n");
        if (c.shown.empty()) {
            EXPECT_FALSE(std::filesystem::exists(dir / "seen.txt"));
        } else {
            EXPECT_EQ(readFile(dir / "seen.txt"), c.shown);
        }
        EXPECT_FALSE(std::filesystem::exists(dir / "tbcrush.tmp"));
    }
}

// The pager's file takes a fresh name each time: a file of the user's under the old fixed name
// stays as it is, and the file of a run killed while its pager ran blocks no later one.
TEST(TbcrushPrint, ThePagerFileIsFreshEachTimeAndGoesWithTheRun) {
    TempDir bin;
    const std::string show = "#!/bin/sh\ncat \"$1\" > seen.txt\n";
    writeFile(bin / "showpager", show);
    // $PPID is the process that started the script. The copy is made before the signal is sent, so
    // seen.txt is complete even when that process dies.
    writeFile(bin / "termpager", show + "kill -TERM $PPID\n");
    writeFile(bin / "killpager", show + "kill -KILL $PPID\n");
    for (const char* pager : {"showpager", "termpager", "killpager"})
        std::filesystem::permissions(bin / pager, std::filesystem::perms::owner_all);
    const std::map<std::string, std::string> env{
        {"PATH", bin.path().string() + ":" + std::getenv("PATH")}};
    const std::string archive = storedEntry("A.TXT", "abc") + kEnd;
    const std::string shown = "Extract from 'ARC.LIS'\n<<< A.TXT >>>\nabc\n";
    struct Case {
        const char* pager;
        int code;                // -1: how a SIGTERM during a child ends is not the point here
        std::size_t leftBehind;  // pager files a run leaves
    } cases[] = {
        {"showpager", 0, 0},
        {"termpager", -1, 0},       // SIGTERM: the file goes all the same
        {"killpager", 128 + 9, 1},  // SIGKILL: nothing can remove it
    };
    for (const Case& c : cases) {
        TempDir dir;
        writeFile(dir / "arc.lis", archive);
        writeFile(dir / "tbcrush.tmp", "someone's");
        // The second -v word carries a text and so does not toggle v off again. The title in shown
        // proves that v is still 1.
        RunResult r = tbcrush(dir, {"p", "-v", "-v" + std::string(c.pager), "arc"}, "", env);
        if (c.code >= 0) {
            EXPECT_EQ(r.exitCode, c.code) << c.pager << ": " << r.err;
        }
        EXPECT_EQ(readFile(dir / "seen.txt"), shown) << c.pager;
        std::vector<std::string> names = folderNames(dir.path());
        // The three fixed files are arc.lis, tbcrush.tmp and seen.txt. A pager file that was left
        // behind comes on top, so killpager gives 4.
        EXPECT_EQ(names.size(), 3 + c.leftBehind) << c.pager;
        // The next run is not stopped by what this one left.
        std::filesystem::remove(dir / "seen.txt");
        r = tbcrush(dir, {"p", "-v", "-vshowpager", "arc"}, "", env);
        EXPECT_EQ(r.exitCode, 0) << c.pager << ": " << r.err;
        EXPECT_EQ(readFile(dir / "seen.txt"), shown) << c.pager;
        // seen.txt was removed and is written again, so equal lists mean that this run removed its
        // own pager file and left the one of the killed run alone.
        EXPECT_EQ(folderNames(dir.path()), names) << c.pager;
        EXPECT_EQ(readFile(dir / "tbcrush.tmp"), "someone's") << c.pager;
    }
}

}  // namespace
}  // namespace tb::testing
