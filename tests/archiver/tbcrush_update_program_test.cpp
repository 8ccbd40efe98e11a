// Program tests of tbcrush's update (A, U, M): order, stored entries, dates, the restoring of
// the old archive on errors, and the work files.
#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "tests/archiver/tbcrush_message_texts.h"
#include "tests/archiver/tbcrush_program_support.h"

namespace tb::testing {
namespace {

// The generator's sequence for a given seed is laid down by the C++ standard, so the same seed
// gives the same bytes in each run and a failure can be repeated.
std::string randomBytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(gen() & 0xFF);
    return s;
}

TEST(TbcrushUpdate, NewArchiveIsSortedAndEndsWithOneEndMark) {
    TempDir dir;
    writeFile(dir / "b.txt", "second file, second file, second file");
    writeFile(dir / "a.txt", "first");
    writeFile(dir / "c.txt", std::string(5000, 'c'));
    // The names are given out of order (b, a, c), so the sorted result below cannot come from the
    // order of the command line.
    RunResult r = tbcrush(dir, {"a", "arc", "b.txt", "a.txt", "c.txt"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    bool endMark = false;
    std::vector<ArchiveEntry> entries = archiveEntries(readFile(dir / "arc.lis"), &endMark);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "A.TXT");
    EXPECT_EQ(entries[1].name, "B.TXT");
    EXPECT_EQ(entries[2].name, "C.TXT");
    EXPECT_TRUE(endMark);
    EXPECT_EQ(entries[2].method, "-lh5-");
    // 5000 / 60 rounds up to 84 matches, so the limit of 200 leaves a little over two bytes for
    // each of them, code tables included.
    EXPECT_LT(entries[2].packedSize, 200u);  // 5000 bytes in matches of 60
    EXPECT_EQ(entries[2].crc, crcOf(std::string(5000, 'c')));
    // The list has to match exactly, so a work file or backup left behind by the run would fail
    // here as well.
    EXPECT_EQ(folderNames(dir.path()),
              (std::vector<std::string>{"a.txt", "arc.lis", "b.txt", "c.txt"}));
}

TEST(TbcrushUpdate, IncompressibleAndEmptyFilesAreStoredRaw) {
    TempDir dir;
    // Random bytes have no repeats worth coding, so the coded form would come out longer than the
    // 20000 bytes themselves and the entry has to fall back to -lh0-.
    std::string noise = randomBytes(20000, 7);
    writeFile(dir / "noise.bin", noise);
    writeFile(dir / "empty", "");
    RunResult r = tbcrush(dir, {"a", "arc", "noise.bin", "empty"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string bytes = readFile(dir / "arc.lis");
    bool endMark = false;
    std::vector<ArchiveEntry> entries = archiveEntries(bytes, &endMark);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "EMPTY");
    EXPECT_EQ(entries[0].method, "-lh0-");
    EXPECT_EQ(entries[0].packedSize, 0u);
    EXPECT_EQ(entries[0].fileSize, 0u);
    // With no data to run over, the checksum stays at its starting value, 0.
    EXPECT_EQ(entries[0].crc, 0u);
    EXPECT_EQ(entries[1].method, "-lh0-");
    EXPECT_EQ(entries[1].data, noise);
    EXPECT_EQ(entries[1].crc, crcOf(noise));
    EXPECT_TRUE(endMark);  // nothing of the longer coded form is left after the raw bytes
    // Each header takes 24 bytes plus the name: 5 for EMPTY and 9 for NOISE.BIN. With 20000 bytes
    // of data and one byte of end mark that makes 48 + 5 + 9 + 20000 + 1 = 20063.
    EXPECT_EQ(bytes.size(), 2 * 24 + 5 + 9 + noise.size() + 1);
}

TEST(TbcrushUpdate, UKeepsAnEntryOfTheSameDateAndAReplacesIt) {
    TempDir dir;
    writeFile(dir / "f.txt", "old contents");
    setModified(dir / "f.txt", 946728000);  // 2000-01-01 12:00 UTC
    ASSERT_EQ(tbcrush(dir, {"a", "arc", "f.txt"}).exitCode, 0);
    std::string before = readFile(dir / "arc.lis");
    // Both texts are 12 bytes long, so the size does not tell the two versions apart; U has just
    // the date to go by.
    writeFile(dir / "f.txt", "new contents");
    // Writing the file gave it the current time. Without setting the date back, U would see a
    // newer file and replace the entry.
    setModified(dir / "f.txt", 946728000);
    EXPECT_EQ(tbcrush(dir, {"u", "arc", "f.txt"}).exitCode, 0);
    EXPECT_EQ(readFile(dir / "arc.lis"), before);
    EXPECT_EQ(tbcrush(dir, {"a", "arc", "f.txt"}).exitCode, 0);
    EXPECT_NE(readFile(dir / "arc.lis"), before);
    RunResult p = tbcrush(dir, {"p", "arc"});
    EXPECT_EQ(p.out, "\n<<< F.TXT >>>\nnew contents\n");
    // A newer file replaces the entry with U too.
    writeFile(dir / "f.txt", "newest");
    // The date is left alone this time, so the file carries the current time, which is later than
    // the entry's date in 2000.
    EXPECT_EQ(tbcrush(dir, {"u", "arc", "f.txt"}).exitCode, 0);
    EXPECT_EQ(tbcrush(dir, {"p", "arc"}).out, "\n<<< F.TXT >>>\nnewest\n");
    EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"arc.lis", "f.txt"}));
}

TEST(TbcrushUpdate, MergeKeepsOldEntriesInOrderAndTheTSwitchDatesTheArchive) {
    TempDir dir;
    writeFile(dir / "b", "bee");
    writeFile(dir / "d", "dee");
    setModified(dir / "b", 946728000);
    // D is one hour newer than B. The two files added later are one and two hours older than B,
    // which leaves D the newest of the four.
    setModified(dir / "d", 946728000 + 3600);
    ASSERT_EQ(tbcrush(dir, {"a", "arc", "d", "b"}).exitCode, 0);
    writeFile(dir / "a", "ay");
    writeFile(dir / "c", "see");
    setModified(dir / "a", 946728000 - 3600);
    setModified(dir / "c", 946728000 - 7200);
    // A and C are older than both entries already stored, but U still adds them, because the
    // archive has no entry of their names to compare with.
    ASSERT_EQ(tbcrush(dir, {"u", "-t", "arc", "c", "a"}).exitCode, 0);
    std::vector<ArchiveEntry> entries = archiveEntries(readFile(dir / "arc.lis"));
    ASSERT_EQ(entries.size(), 4u);
    std::string order;
    for (const auto& e : entries) order += e.name;
    // The new entries are woven in among the old ones: A goes before B, and C between B and D.
    EXPECT_EQ(order, "ABCD");
    // D was not named in the second run, so the date set by -t has to take in the entries carried
    // over from the old archive too, not just those added now.
    EXPECT_EQ(modified(dir / "arc.lis"), 946728000 + 3600);  // the newest entry, D
}

TEST(TbcrushUpdate, SameFileNamedTwiceIsStoredOnceAndOwnFilesAreNeverCollected) {
    TempDir dir;
    writeFile(dir / "a.txt", "aaa");
    writeFile(dir / "moxen.)1(", "not mine to store");
    // The pattern matches both files in the folder and a.txt is then named again, so a plain list
    // of matches would hold three names. One entry must remain.
    RunResult r = tbcrush(dir, {"a", "arc", "*.*", "a.txt"});
    // The old backup name is taken by a stray file: the archive is new, so no backup is needed.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::vector<ArchiveEntry> entries = archiveEntries(readFile(dir / "arc.lis"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].name, "A.TXT");
}

TEST(TbcrushUpdate, TwoFilesUnderOneNameRestoreTheOldArchive) {
    TempDir dir;
    writeFile(dir / "x", "x");
    ASSERT_EQ(tbcrush(dir, {"a", "arc", "x"}).exitCode, 0);
    std::string before = readFile(dir / "arc.lis");
    std::filesystem::create_directories(dir / "s1");
    std::filesystem::create_directories(dir / "s2");
    writeFile(dir / "s1" / "f.txt", "one");
    writeFile(dir / "s2" / "f.txt", "two");
    // Without a switch that stores paths, both files are reduced to F.TXT, and an archive cannot
    // hold two entries of one name.
    RunResult r = tbcrush(dir, {"m", "arc", "s1/f.txt", "s2/f.txt"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, fatalReport(8, "F.TXT"));  // with the stored name
    EXPECT_EQ(readFile(dir / "arc.lis"), before);
    // Besides the old archive being back, this shows that neither the work file nor the backup is
    // left. The file x is still there because it was added with A, which does not delete.
    EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"arc.lis", "s1", "s2", "x"}));
    EXPECT_TRUE(std::filesystem::exists(dir / "s1" / "f.txt"));  // M deleted nothing
}

TEST(TbcrushUpdate, MDeletesTheCollectedFilesOnceTheArchiveIsInPlace) {
    TempDir dir;
    writeFile(dir / "a", "a");
    writeFile(dir / "b", "b");
    // The name without a match is a warning, not an error: the other two files are archived and
    // deleted all the same, and just the exit code tells the difference.
    RunResult r = tbcrush(dir, {"m", "arc", "a", "b", "nothing"});
    EXPECT_EQ(r.exitCode, 1);  // one name found nothing
    EXPECT_EQ(r.err, "00" + unmatchedLine("NOTHING") + "\n");
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"arc.lis"});
    EXPECT_EQ(archiveEntries(readFile(dir / "arc.lis")).size(), 2u);
}

TEST(TbcrushUpdate, NothingCollectedIsError11) {
    TempDir dir;
    RunResult r = tbcrush(dir, {"a", "arc", "*.txt"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, fatalReport(11));
    // The run must not leave an archive that holds nothing but an end mark.
    EXPECT_TRUE(folderNames(dir.path()).empty());
}

TEST(TbcrushUpdate, RecursionWithRAndWholeSubtreesWithR2) {
    TempDir dir;
    std::filesystem::create_directories(dir / "top" / "deep");
    writeFile(dir / "top" / "a.txt", "a");
    writeFile(dir / "top" / "b.dat", "b");
    writeFile(dir / "top" / "deep" / "c.txt", "c");
    writeFile(dir / "top" / "deep" / "d.dat", "d");
    // The pattern is applied in each folder below top as well, and the entries keep their paths,
    // so a.txt and deep's c.txt are both found while the .dat files are passed over.
    ASSERT_EQ(tbcrush(dir, {"a", "-r", "r1", "top\\*.txt"}).exitCode, 0);
    // Here the argument names a folder instead of a pattern, and everything in it is taken
    // whatever its extension.
    ASSERT_EQ(tbcrush(dir, {"a", "-r2", "r2", "top\\deep"}).exitCode, 0);
    // Without a recursion switch the search stays in top itself and just the base names are
    // stored.
    ASSERT_EQ(tbcrush(dir, {"a", "r0", "top\\*.*"}).exitCode, 0);
    // Joins the stored names, each followed by a blank, so that one comparison checks their
    // number, order and paths.
    auto names = [&](const char* archive) {
        std::string all;
        for (const auto& e : archiveEntries(readFile(dir / archive))) all += e.name + " ";
        return all;
    };
    EXPECT_EQ(names("r1.lis"), "TOP\\A.TXT TOP\\DEEP\\C.TXT ");
    EXPECT_EQ(names("r2.lis"), "TOP\\DEEP\\C.TXT TOP\\DEEP\\D.DAT ");
    EXPECT_EQ(names("r0.lis"), "A.TXT B.DAT ");
}

TEST(TbcrushUpdate, HiddenFilesOnlyWithA) {
    TempDir dir;
    // By Unix convention the leading dot is what makes the file hidden.
    writeFile(dir / ".hidden", "h");
    writeFile(dir / "seen", "s");
    ASSERT_EQ(tbcrush(dir, {"a", "plain", "*.*"}).exitCode, 0);
    ASSERT_EQ(tbcrush(dir, {"a", "-a", "all", "*.*"}).exitCode, 0);
    EXPECT_EQ(archiveEntries(readFile(dir / "plain.lis")).size(), 1u);
    EXPECT_EQ(archiveEntries(readFile(dir / "all.lis")).size(), 2u);
}

TEST(TbcrushUpdate, DamagedOldArchiveIsNotCutShort) {
    TempDir dir;
    std::string first = storedEntry("A", "a");
    std::string damaged = storedEntry("B", "b");
    // Byte 1 of a header is its checksum. Adding one makes it differ from the right sum whatever
    // that was, since even 255 changes, to 0.
    damaged[1] = static_cast<char>(damaged[1] + 1);  // bad header checksum
    // C is an intact entry behind the damaged one. A run that took the damage for the end of the
    // archive would write A and D and lose both B and C.
    std::string old = first + damaged + storedEntry("C", "c") + std::string(1, '\0');
    writeFile(dir / "arc.lis", old);
    writeFile(dir / "d", "d");
    RunResult r = tbcrush(dir, {"a", "arc", "d"});
    EXPECT_EQ(r.exitCode, 2);
    // The number is the same as when nothing is collected; the archive's name in the report tells
    // the two cases apart.
    EXPECT_EQ(r.err, fatalReport(11, "ARC.LIS"));  // with the archive name
    EXPECT_EQ(readFile(dir / "arc.lis"), old);
    EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"arc.lis", "d"}));
}

TEST(TbcrushUpdate, AWorkFileLeftByAKilledRunIsReportedAndRemoved) {
    TempDir dir;
    writeFile(dir / "f", "f");
    ASSERT_EQ(tbcrush(dir, {"a", "arc", "f"}).exitCode, 0);
    writeFile(dir / "g", "g");
    // The beginning of a killed run's new archive: its first header, not yet completed.
    std::string partial = entryHeader("-lh5-", "G", 0, 100000, 0) + std::string(4000, 'z');
    // This is the header checksum, which stays unset until the entry is complete.
    partial[1] = 0;
    writeFile(dir / "moxen.)2(", partial);
    RunResult r = tbcrush(dir, {"a", "arc", "g"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // Just the beginning is compared, because the usual output of the run may follow the notice.
    EXPECT_TRUE(r.err.starts_with("Leftover work file removed : 'moxen.)2('\n")) << r.err;
    std::vector<ArchiveEntry> entries = archiveEntries(readFile(dir / "arc.lis"));
    ASSERT_EQ(entries.size(), 2u);
    // G must appear once, taken from the file g and not from the leftover's half-written entry of
    // the same name.
    EXPECT_EQ(entries[0].name + entries[1].name, "FG");
    EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"arc.lis", "f", "g"}));
}

TEST(TbcrushUpdate, LongStoredNamesAreRefusedBeforeAnythingIsWritten) {
    TempDir dir;
    // A path longer than 65 characters is fine when only the base name is stored ...
    std::filesystem::path deep = dir.path();
    // Eight parts of 9 bytes, backslash included, make 72, and file.txt brings the whole path to
    // 80 bytes: over both limits named in this test.
    std::string dosPath;
    for (const char* part : {"level001", "level002", "level003", "level004", "level005", "level006",
                             "level007", "level008"}) {
        deep /= part;
        dosPath += std::string(part) + "\\";
    }
    std::filesystem::create_directories(deep);
    writeFile(deep / "file.txt", "deep");
    RunResult r = tbcrush(dir, {"a", "arc", dosPath + "file.txt"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string before = readFile(dir / "arc.lis");
    // ... but a stored path of more than 76 bytes could never be read back.
    r = tbcrush(dir, {"a", "-x", "arc", dosPath + "file.txt"});
    // With -x the full 80-byte path would be stored, 4 more than the 76 allowed.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(readFile(dir / "arc.lis"), before);
    EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"arc.lis", "level001"}));
}

// A file of 4 GB or more does not fit an entry's 32-bit sizes: the run says so, and stops
// before anything is written (a sparse file, so the test costs no disk space).
TEST(TbcrushUpdate, AFileTooLargeForAnEntryIsSaidToBeSo) {
    TempDir dir;
    writeFile(dir / "s.txt", "s");
    ASSERT_EQ(tbcrush(dir, {"a", "arc", "s.txt"}).exitCode, 0);
    const std::string before = readFile(dir / "arc.lis");
    writeFile(dir / "big.img", "");
    // 1 << 32 is 4294967296, one more than the largest 32-bit size, 4294967295. The shift has to
    // be done in a 64-bit type, as it would be undefined for a 32-bit int.
    std::filesystem::resize_file(dir / "big.img", std::uintmax_t{1} << 32);
    // s.txt would fit, but M may delete nothing unless the whole run succeeds, so it has to be in
    // the folder listing below.
    RunResult r = tbcrush(dir, {"m", "arc", "big.img", "s.txt"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "Too large for an archive entry (4 GB at most) : 'BIG.IMG'\n" +
                         fatalReport(13, "BIG.IMG"));
    EXPECT_EQ(readFile(dir / "arc.lis"), before);
    EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"arc.lis", "big.img", "s.txt"}));
}

TEST(TbcrushUpdate, ReadOnlyArchiveIsError25) {
    TempDir dir;
    writeFile(dir / "f", "f");
    ASSERT_EQ(tbcrush(dir, {"a", "arc", "f"}).exitCode, 0);
    // The call replaces the whole mode by default, so no write permission remains for owner, group
    // or others.
    std::filesystem::permissions(dir / "arc.lis", std::filesystem::perms::owner_read);
    RunResult r = tbcrush(dir, {"a", "arc", "f"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, fatalReport(25, "ARC.LIS"));
}

TEST(TbcrushUpdate, TestDiskettesRoundTrip) {
    TempDir dir;
    for (const char* name : {"fd-empty", "fd-docs", "fd-bins", "fd-mixed", "fd-packed", "fd-360"}) {
        std::string image = readFile(fixtureDir() / (std::string(name) + ".img"));
        ASSERT_FALSE(image.empty()) << name;
        writeFile(dir / "disk.img", image);
        writeFile(dir / "logofile", std::string("notes of ") + name + "\r\n");
        // The files go in by two separate runs, so the second has to carry the disk image over
        // from the old archive into the new one.
        ASSERT_EQ(tbcrush(dir, {"a", "store", "disk.img"}).exitCode, 0) << name;
        ASSERT_EQ(tbcrush(dir, {"a", "store", "logofile"}).exitCode, 0) << name;
        // With the sources gone, the files compared after X can have come from nowhere but the
        // archive.
        std::filesystem::remove(dir / "disk.img");
        std::filesystem::remove(dir / "logofile");
        RunResult t = tbcrush(dir, {"t", "store"});
        EXPECT_EQ(t.exitCode, 0) << name;
        EXPECT_EQ(t.out, "\n") << name;
        ASSERT_EQ(tbcrush(dir, {"x", "store"}).exitCode, 0) << name;
        // Compared with == inside EXPECT_TRUE, so that a mismatch does not print two whole disk
        // images.
        EXPECT_TRUE(readFile(dir / "disk.img") == image) << name;
        EXPECT_EQ(readFile(dir / "logofile"), std::string("notes of ") + name + "\r\n");
        // Otherwise the next diskette would update this archive instead of starting a new one.
        std::filesystem::remove(dir / "store.lis");
    }
}

// Runs tbcrush in dir under strace, which makes the reads of the file `failing` fail with EIO
// from the when-th one on. Nothing when strace is missing or cannot trace here.
std::optional<RunResult> withFailingReads(const TempDir& dir, const std::string& failing,
                                          const std::string& when,
                                          const std::vector<std::string>& args) {
    const std::string strace = "/usr/bin/strace";
    RunOptions options;
    options.cwd = dir.path();
    options.unsetEnv = {"TMP", "MOXEN"};
    // An installed strace may still be forbidden to trace, as in some containers, so it is first
    // tried on the harmless program "true". strace passes on the exit code of the program it runs.
    if (!std::filesystem::exists(strace) ||
        runProgram(strace, {"-o", "/dev/null", "true"}, options).exitCode != 0)
        return std::nullopt;
    // -P limits the tracing to calls on the one file, so the count in "when" covers the reads of
    // that file alone. The trace itself goes to /dev/null to keep it out of the error output the
    // test compares.
    std::vector<std::string> all{"-o",
                                 "/dev/null",
                                 "-P",
                                 (dir / failing).string(),
                                 "-e",
                                 "trace=read",
                                 "-e",
                                 "inject=read:error=EIO:when=" + when,
                                 (binDir() / "tbcrush").string()};
    all.insert(all.end(), args.begin(), args.end());
    return runProgram(strace, all, options);
}

TEST(TbcrushReadErrors, AreError13AndNeverTheEndOfTheData) {
    struct Case {
        const char* what;
        // "when" follows strace's syntax: "1+" fails each read from the first on, "2+" from the
        // second on, and "2" the second alone. The source is 3 bytes long, so its first read can
        // return all of them and the second is the one that would report the end of the file.
        std::string failing, when;
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        // The old archive's entries would be left out of the new one.
        {"old archive", "arc.lis", "1+", {"a", "arc", "new.txt"}, fatalReport(13, "ARC.LIS")},
        // The entry would be cut short, and M would delete its only complete copy.
        {"source", "new.txt", "2", {"m", "arc", "new.txt"}, fatalReport(13, "NEW.TXT")},
        // The coded entry would be kept with "CRC err", the later entries unseen.
        {"archive being read", "arc.lis", "2+", {"e", "arc"}, fatalReport(13, "ARC.LIS")},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::string text = randomBytes(400000, 3);
        // Four equally likely characters carry 2 bits each, so 400000 of them pack to about 100000
        // bytes: shorter than the text, so the entry is coded, yet longer than one buffer. The
        // cast keeps the index from going negative where char is signed.
        for (char& ch : text) ch = "ab \n"[static_cast<unsigned char>(ch) % 4];
        writeFile(dir / "old.txt", text);
        ASSERT_EQ(tbcrush(dir, {"a", "arc", "old.txt"}).exitCode, 0);
        // More than one 64 KB buffer of the archive, so that it is read twice.
        ASSERT_GT(archiveEntries(readFile(dir / "arc.lis"))[0].packedSize, 65536u);
        std::filesystem::remove(dir / "old.txt");
        writeFile(dir / "new.txt", "new");
        std::string before = readFile(dir / "arc.lis");
        std::optional<RunResult> r = withFailingReads(dir, c.failing, c.when, c.args);
        // The skip leaves the whole test, not just this case.
        if (!r) GTEST_SKIP() << "strace cannot trace here";
        EXPECT_EQ(r->exitCode, 2) << c.what;
        EXPECT_TRUE(r->err.ends_with(c.err)) << c.what << ": " << r->err;
        EXPECT_EQ(readFile(dir / "arc.lis"), before) << c.what;
        // For M, new.txt shows that the source was not deleted. For E, the absence of old.txt
        // shows that no half-extracted file stays behind.
        EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"arc.lis", "new.txt"}))
            << c.what;
    }
}

}  // namespace
}  // namespace tb::testing
