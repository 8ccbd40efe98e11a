// Program tests of tbcrush under attack and accident: links planted in the target, two updates
// of one archive at once, a kill at any moment, sources that change while they are packed, an
// extraction that fails half-way, damaged archives, links met by recursion, odd entry names,
// sizes claimed beyond the packed bytes, and the permissions of a rewritten archive.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

#include "tests/archiver/tbcrush_message_texts.h"
#include "tests/archiver/tbcrush_program_support.h"

namespace tb::testing {
namespace {

namespace fs = std::filesystem;

// Runs the built tbcrush against real folders and checks what is left on disk: contents, names,
// links and permissions, besides the exit code. For a moment in mid-run a test starts tbcrush in
// the background, polls the size of its growing work file and then sends a signal or changes a
// source. The sources are made large so that the work is still going on at that moment. Each case
// gets a fresh folder, so one case cannot affect the next. kEnd is built with a count because the
// literal "\0" would give an empty string.
const std::string kEnd(1, '\0');

// On an error file_size returns the largest possible number, which would pass each "has grown
// enough" test. A missing file therefore has to count as 0.
std::uintmax_t sizeOr0(const fs::path& p) {
    std::error_code ec;
    std::uintmax_t size = fs::file_size(p, ec);
    return ec ? 0 : size;
}

// The largest file in a folder (hidden work files included); 0 when there is none.
std::uintmax_t largestIn(const fs::path& folder) {
    std::uintmax_t largest = 0;
    for (const auto& e : fs::directory_iterator(folder))
        largest = std::max(largest, sizeOr0(e.path()));
    return largest;
}

// Starts tbcrush, runs act(pid) once ready() holds, and returns how tbcrush ended; -2 when it
// ended before ready() held.
int actWhen(const TempDir& dir, const std::vector<std::string>& args,
            const std::function<bool()>& ready, const std::function<void(int)>& act) {
    // Since ready is called about once a millisecond, it may also watch something along the way,
    // as the killed-update test does.
    int pid = startTbcrush(dir, args);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int code = -1;
    while (std::chrono::steady_clock::now() < deadline) {
        // Asked before ready(), so that act is not given the id of a process that has already been
        // reaped.
        if (hasEnded(pid, code)) return -2;
        if (ready()) {
            act(pid);
            return endOf(pid, 60);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // ready() did not hold within 30 seconds. Zero seconds makes endOf kill the process at once
    // and return -1, which matches none of the expected codes.
    return endOf(pid, 0);
}

// Uses lstat, so for a link it gives the mode of the link itself. The mask keeps the permission
// bits and the set-id and sticky bits, and drops the file type.
mode_t modeOf(const fs::path& p) {
    struct stat st {};
    ::lstat(p.c_str(), &st);
    return st.st_mode & 07777;
}

// With -x the entry L\PWN.TXT would have to pass through the link l, so it is left out, yet the
// run still ends with 0. Without -x the stored directory is ignored and pwn.txt lands in the
// target itself.
TEST(TbcrushSafety, LinksInTheTargetAreNeverFollowedNorWrittenThrough) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> inTarget;  // what the target folder holds afterwards
    } cases[] = {
        {"paths", {"x", "-x", "-c", "-m", "arc", "t\\"}, {"f.txt", "h.txt", "l"}},
        {"base names", {"x", "-c", "-m", "arc", "t\\"}, {"f.txt", "h.txt", "l", "pwn.txt"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        fs::create_directories(dir / "outside");
        fs::create_directories(dir / "t");
        writeFile(dir / "outside" / "secret", "secret");
        writeFile(dir / "outside" / "hard", "hard");
        fs::create_directory_symlink("../outside", dir / "t" / "l");
        fs::create_symlink("../outside/secret", dir / "t" / "f.txt");
        // A second name for the same file: writing into h.txt in place would change outside/hard
        // as well, so only a newly made file passes.
        fs::create_hard_link(dir / "outside" / "hard", dir / "t" / "h.txt");
        writeFile(dir / "arc.lis", storedEntry("L\\PWN.TXT", "pwned") +
                                       storedEntry("F.TXT", "new f") +
                                       storedEntry("H.TXT", "new h") + kEnd);
        RunResult r = tbcrush(dir, c.args);
        EXPECT_EQ(r.exitCode, 0) << c.what << ": " << r.err;
        EXPECT_EQ(folderNames(dir / "outside"), (std::vector<std::string>{"hard", "secret"}))
            << c.what;
        EXPECT_EQ(readFile(dir / "outside" / "secret"), "secret") << c.what;
        EXPECT_EQ(readFile(dir / "outside" / "hard"), "hard") << c.what;
        EXPECT_EQ(folderNames(dir / "t"), c.inTarget) << c.what;
        // The link and the second name were replaced by new files of their own.
        EXPECT_FALSE(fs::is_symlink(dir / "t" / "f.txt")) << c.what;
        EXPECT_EQ(readFile(dir / "t" / "f.txt"), "new f") << c.what;
        EXPECT_EQ(readFile(dir / "t" / "h.txt"), "new h") << c.what;
        EXPECT_TRUE(fs::is_symlink(dir / "t" / "l")) << c.what;
    }
}

// Both runs start from the same archive. If the second read it before the first had put its own in
// place, the later of the two would overwrite the other's entry and a name would be missing.
TEST(TbcrushSafety, TwoUpdatesOfOneArchiveAtOnceKeepEveryFile) {
    struct Case {
        const char* what;
        std::vector<std::string> first, second;
    } cases[] = {
        {"copy back, then plain", {"m", "-wwork\\", "arc", "big.txt"}, {"m", "arc", "small.txt"}},
        {"plain, then plain", {"m", "arc", "big.txt"}, {"m", "arc", "small.txt"}},
        {"plain, then copy back", {"m", "arc", "big.txt"}, {"m", "-wwork\\", "arc", "small.txt"}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        fs::create_directory(dir / "work");
        writeFile(dir / "old.txt", "in the archive from the start");
        ASSERT_EQ(tbcrush(dir, {"m", "arc", "old.txt"}).exitCode, 0);
        // 8 MiB keeps the first run busy long enough for the second to start in the middle of it.
        writeFile(dir / "big.txt", largeText(8 << 20));
        writeFile(dir / "small.txt", "small");
        int pid = startTbcrush(dir, c.first);
        // The first one is packing when the second one starts.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        // The work file is in the work folder with -w and beside the archive otherwise, so both
        // places are looked at. After 30 seconds the test goes on, and the checks below still
        // apply.
        while (std::max(sizeOr0(dir / "moxen.)2("), sizeOr0(dir / "work" / "moxen.)2(")) < 50000 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Returns only when the second run has ended, while the first goes on in the background;
        // its end is collected on the next line.
        RunResult second = tbcrush(dir, c.second);
        EXPECT_EQ(endOf(pid), 0) << c.what;
        EXPECT_EQ(second.exitCode, 0) << c.what << ": " << second.err;
        std::string names;
        for (const ArchiveEntry& e : archiveEntries(readFile(dir / "arc.lis")))
            names += e.name + " ";
        EXPECT_EQ(names, "BIG.TXT OLD.TXT SMALL.TXT ") << c.what;
        // Both commands are m, so big.txt and small.txt have to be gone once they are in the
        // archive.
        EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"arc.lis", "work"})) << c.what;
        EXPECT_EQ(tbcrush(dir, {"t", "arc"}).exitCode, 0) << c.what;
    }
}

// SIGKILL cannot be caught, so the code is 128 + 9 = 137 and the work file has no chance to be
// removed. The other three signals have to end in the program's own error exit with 2.
TEST(TbcrushSafety, AKilledUpdateLeavesTheWholeOldArchiveUnderItsName) {
    struct Case {
        const char* what;
        int signal;
        std::uintmax_t workBytes;  // how far the work file has grown when the signal comes
        int code;
    } cases[] = {
        {"SIGKILL at the start", SIGKILL, 1, 128 + SIGKILL},
        {"SIGKILL during packing", SIGKILL, 200000, 128 + SIGKILL},
        {"SIGKILL late in packing", SIGKILL, 1000000, 128 + SIGKILL},
        {"SIGUSR1", SIGUSR1, 100000, 2},
        {"SIGUSR2", SIGUSR2, 100000, 2},
        {"SIGALRM", SIGALRM, 100000, 2},
    };
    for (const Case& c : cases) {
        TempDir dir;
        writeFile(dir / "old.txt", "the old archive's entry");
        ASSERT_EQ(tbcrush(dir, {"a", "arc", "old.txt"}).exitCode, 0);
        std::string before = readFile(dir / "arc.lis");
        writeFile(dir / "big.txt", largeText(8 << 20));
        bool everMissing = false;  // the archive's name, looked at every millisecond meanwhile
        int code = actWhen(
            dir, {"m", "arc", "big.txt"},
            [&] {
                // Once set it stays set, so a short gap is remembered even if the name is back at
                // the next look.
                everMissing = everMissing || !fs::exists(dir / "arc.lis");
                return sizeOr0(dir / "moxen.)2(") >= c.workBytes;
            },
            [&](int pid) { ::kill(pid, c.signal); });
        EXPECT_EQ(code, c.code) << c.what;
        EXPECT_FALSE(everMissing) << c.what;
        EXPECT_TRUE(readFile(dir / "arc.lis") == before) << c.what;
        // The command was m, which removes its sources. It must not do so before the new archive
        // is in place.
        EXPECT_TRUE(fs::exists(dir / "big.txt")) << c.what;
        // The next update takes over; nothing of the old archive is lost.
        writeFile(dir / "new.txt", "new");
        // After a SIGKILL this run may meet the dead run's work file. It has to succeed all the
        // same.
        RunResult next = tbcrush(dir, {"a", "arc", "new.txt"});
        EXPECT_EQ(next.exitCode, 0) << c.what << ": " << next.err;
        std::string names;
        for (const ArchiveEntry& e : archiveEntries(readFile(dir / "arc.lis")))
            names += e.name + " ";
        // BIG.TXT must be absent: nothing of the interrupted run may slip into the next archive.
        EXPECT_EQ(names, "NEW.TXT OLD.TXT ") << c.what;
        EXPECT_EQ(tbcrush(dir, {"t", "arc"}).exitCode, 0) << c.what;
    }
}

// By default a write beyond RLIMIT_FSIZE raises SIGXFSZ, which ends the process, and that would
// show as 128 plus the signal number. Code 2 means tbcrush got as far as its own error exit.
TEST(TbcrushSafety, AFileSizeLimitIsError14AndLeavesEverythingAsItWas) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* kept;  // the file that must be unchanged
    } cases[] = {
        {"update", {"a", "arc", "big.txt"}, "arc.lis"},
        {"extraction over an existing file", {"x", "-c", "-m", "arc", "out\\"}, "out/big.txt"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        writeFile(dir / "big.txt", largeText(8 << 20));
        ASSERT_EQ(tbcrush(dir, {"a", "arc", "big.txt"}).exitCode, 0);
        // The limit used below is 1 MiB, or 1048576 bytes. A smaller archive would let the update
        // finish without reaching it.
        ASSERT_GT(sizeOr0(dir / "arc.lis"), 1u << 20);
        fs::create_directory(dir / "out");
        writeFile(dir / "out" / "big.txt", "the old file");
        std::string before = readFile(dir / c.kept);
        int pid = startTbcrush(dir, c.args, 1 << 20);
        EXPECT_EQ(endOf(pid), 2) << c.what;
        // Compared inside EXPECT_TRUE so that a failure does not print more than a megabyte of
        // archive.
        EXPECT_TRUE(readFile(dir / c.kept) == before) << c.what;
        EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"arc.lis", "big.txt", "out"}))
            << c.what;
        // The listing includes hidden files, so an abandoned work file in the target would show up
        // here.
        EXPECT_EQ(folderNames(dir / "out"), std::vector<std::string>{"big.txt"}) << c.what;
    }
}

// Growth and shrinking are separate cases: a cut file ends the reading early, while after an
// append the expected number of bytes can still be read and the change has to be noticed in
// another way.
TEST(TbcrushSafety, ASourceThatChangesWhileItIsPackedIsError13AndStays) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> change;
    } cases[] = {
        {"appended to", [](const fs::path& p) { writeFile(p, readFile(p) + "more"); }},
        {"cut short", [](const fs::path& p) { fs::resize_file(p, 1000); }},
    };
    for (const Case& c : cases) {
        TempDir dir;
        writeFile(dir / "old.txt", "old");
        ASSERT_EQ(tbcrush(dir, {"a", "arc", "old.txt"}).exitCode, 0);
        std::string before = readFile(dir / "arc.lis");
        writeFile(dir / "big.txt", largeText(8 << 20));
        // More than 20000 bytes in the work file show that packing has begun, and 8 MiB of source
        // leave plenty still to be read.
        int code = actWhen(
            dir, {"m", "arc", "big.txt"}, [&] { return sizeOr0(dir / "moxen.)2(") > 20000; },
            [&](int) { c.change(dir / "big.txt"); });
        EXPECT_EQ(code, 2) << c.what;
        EXPECT_TRUE(readFile(dir / "arc.lis") == before) << c.what;
        // m would delete the source after a success. Here it has to stay, since its contents are
        // not in the archive.
        EXPECT_TRUE(fs::exists(dir / "big.txt")) << c.what;
        EXPECT_EQ(folderNames(dir.path()),
                  (std::vector<std::string>{"arc.lis", "big.txt", "old.txt"}))
            << c.what;
    }
}

TEST(TbcrushSafety, AnExtractionThatFailsKeepsTheFileItWouldReplace) {
    TempDir dir;
    writeFile(dir / "big.txt", largeText(16 << 20));
    ASSERT_EQ(tbcrush(dir, {"a", "arc", "big.txt"}).exitCode, 0);
    fs::create_directory(dir / "out");
    writeFile(dir / "out" / "big.txt", "the old file");
    // The old big.txt has only 12 bytes, so a file above 100000 in out must come from the
    // extraction under way. SIGINT can be caught, which gives tbcrush the chance to remove its
    // work file and end with 2.
    int code = actWhen(
        dir, {"x", "-c", "-m", "arc", "out\\"}, [&] { return largestIn(dir / "out") > 100000; },
        [](int pid) { ::kill(pid, SIGINT); });
    EXPECT_EQ(code, 2);
    EXPECT_EQ(readFile(dir / "out" / "big.txt"), "the old file");
    EXPECT_EQ(folderNames(dir / "out"), std::vector<std::string>{"big.txt"});
}

TEST(TbcrushSafety, TheWorkFileOfAKilledExtractionGoesWithTheNextOne) {
    TempDir dir;
    writeFile(dir / "big.txt", largeText(16 << 20));
    ASSERT_EQ(tbcrush(dir, {"a", "arc", "big.txt"}).exitCode, 0);
    std::string content = readFile(dir / "big.txt");
    fs::create_directory(dir / "out");
    writeFile(dir / "out" / "big.txt", "the old file");
    // Unlike SIGINT, SIGKILL leaves no time for cleaning up, so the work file stays behind for the
    // next run to find.
    int code = actWhen(
        dir, {"x", "-c", "-m", "arc", "out\\"}, [&] { return largestIn(dir / "out") > 100000; },
        [](int pid) { ::kill(pid, SIGKILL); });
    EXPECT_EQ(code, 128 + SIGKILL);
    EXPECT_EQ(readFile(dir / "out" / "big.txt"), "the old file");
    std::vector<std::string> left = folderNames(dir / "out");
    ASSERT_EQ(left.size(), 2u);  // big.txt and the dead run's work file
    // A work file of a run still at work (its lock held) stays.
    writeFile(dir / "out" / ".tbcrush-atwork00", "being written");
    // The test plays the live run by holding the lock itself. A flock belongs to the open file, so
    // tbcrush opening the same file anew meets a lock it cannot take. The descriptor has to stay
    // open until the run below has ended.
    int live = ::open((dir / "out" / ".tbcrush-atwork00").c_str(), O_RDONLY);
    ASSERT_EQ(::flock(live, LOCK_EX), 0);
    RunResult r = tbcrush(dir, {"x", "-c", "-m", "arc", "out\\"});
    ::close(live);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // left is in name order and '.' sorts before 'b', so left[0] is the work file. The message
    // shows the folder in upper case, as tbcrush handles names internally.
    EXPECT_TRUE(r.err.starts_with("Leftover work file removed : 'OUT\\" + left[0] + "'\n"))
        << r.err;
    EXPECT_EQ(folderNames(dir / "out"), (std::vector<std::string>{".tbcrush-atwork00", "big.txt"}));
    EXPECT_TRUE(readFile(dir / "out" / "big.txt") == content);
}

// Here the archive is extracted into its own folder. Its own name among the entries is passed over
// with code 0, while a wrong CRC gives code 1; flipping one bit of the right CRC makes sure that
// it is wrong.
TEST(TbcrushSafety, DamagedEntriesAndTheArchiveItselfNeverReplaceAFile) {
    struct Case {
        const char* what;
        std::string archive;
        int code;
    } cases[] = {
        // An entry under the archive's own name.
        {"the archive's name", storedEntry("ARC.LIS", "not an archive") + kEnd, 0},
        // A CRC error: the damaged bytes do not take the place of the file that is there.
        {"CRC error",
         entryHeader("-lh0-", "F.TXT", 3, 3, static_cast<std::uint16_t>(crcOf("new") ^ 1)) + "new" +
             kEnd,
         1},
    };
    for (const Case& c : cases) {
        TempDir dir;
        writeFile(dir / "arc.lis", c.archive);
        writeFile(dir / "f.txt", "old");
        RunResult r = tbcrush(dir, {"x", "-c", "-m", "arc"});
        EXPECT_EQ(r.exitCode, c.code) << c.what << ": " << r.err;
        EXPECT_EQ(readFile(dir / "arc.lis"), c.archive) << c.what;
        EXPECT_EQ(readFile(dir / "f.txt"), "old") << c.what;
        EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"arc.lis", "f.txt"}))
            << c.what;
    }
}

// An update that took the first end mark for the end of the archive would drop the bytes behind it
// on rewriting. It has to refuse instead, leaving both the archive and the source c.txt, which m
// would otherwise remove.
TEST(TbcrushSafety, AnEndMarkWithMoreBytesAfterItIsError11ForAnUpdate) {
    struct Case {
        const char* what;
        std::string after;  // what follows the end mark after the first entry
    } cases[] = {
        {"a second entry", storedEntry("B.TXT", "b") + kEnd},
        {"a stray byte", "x"},
        {"a second end mark", kEnd},
    };
    for (const Case& c : cases) {
        TempDir dir;
        std::string archive = storedEntry("A.TXT", "a") + kEnd + c.after;
        writeFile(dir / "arc.lis", archive);
        writeFile(dir / "c.txt", "c");
        RunResult r = tbcrush(dir, {"m", "arc", "c.txt"});
        EXPECT_EQ(r.exitCode, 2) << c.what;
        EXPECT_EQ(r.err, fatalReport(11, "ARC.LIS")) << c.what;
        EXPECT_EQ(readFile(dir / "arc.lis"), archive) << c.what;
        EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"arc.lis", "c.txt"}))
            << c.what;
    }
}

TEST(TbcrushSafety, RecursionDoesNotEnterLinksToFolders) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool loop;  // also a link to the tree's own folder
    } cases[] = {
        {"m -r, a link out of the tree", {"m", "-r", "..\\arc", "*.*"}, false},
        {"a -r, a link loop", {"a", "-r", "..\\arc", "*.*"}, true},
        {"a -r2, both", {"a", "-r2", "..\\arc", "*.*"}, true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        fs::create_directories(dir / "outside");
        fs::create_directories(dir / "tree");
        writeFile(dir / "outside" / "o.txt", "outside the tree");
        writeFile(dir / "outside" / "f.txt", "a linked file");
        writeFile(dir / "tree" / "a.txt", "a");
        fs::create_directory_symlink("../outside", dir / "tree" / "out");
        // The link leads back to tree itself, so a walk that entered it would find a.txt again at
        // each level and not come to an end by itself.
        if (c.loop) fs::create_directory_symlink(".", dir / "tree" / "loop");
        fs::create_symlink("../outside/f.txt", dir / "tree" / "lf.txt");
        RunOptions options;
        // Runs in tree itself, so the tbcrush helper, which works in the top folder, cannot be
        // used. The archive goes one level up, where "*.*" does not pick it up as a source.
        options.cwd = dir / "tree";
        options.unsetEnv = {"TMP", "MOXEN"};
        RunResult r = runProgram("tbcrush", c.args, options);
        EXPECT_EQ(r.exitCode, 0) << c.what << ": " << r.err;
        std::string names;
        for (const ArchiveEntry& e : archiveEntries(readFile(dir / "arc.lis")))
            names += e.name + " ";
        EXPECT_EQ(names, "A.TXT LF.TXT ") << c.what;  // a linked file is a file
        // With m the link lf.txt may go, but the file it points to has to stay.
        EXPECT_EQ(folderNames(dir / "outside"), (std::vector<std::string>{"f.txt", "o.txt"}))
            << c.what;
        EXPECT_EQ(readFile(dir / "outside" / "f.txt"), "a linked file") << c.what;
    }
}

TEST(TbcrushSafety, OddEntryNamesAreSkippedAndTheRunGoesOn) {
    TempDir dir;
    std::string archive;
    // The first literal is split because a hex escape takes as many hex digits as follow: "\x01B"
    // would be read as one character. The names hold a control character, a quote, both wildcards
    // and, in a sub-folder, the byte 0x7F.
    for (const char* odd : {"A\x01"
                            "B.TXT",
                            "Q\"T.TXT", "S*T.TXT", "W?X.TXT", "SUB\\C\x7F.TXT"})
        archive += storedEntry(odd, "odd");
    // The good entry comes last, so it is only extracted if the run got past each of the odd ones.
    archive += storedEntry("GOOD.TXT", "good") + kEnd;
    writeFile(dir / "arc.lis", archive);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"x", "-m", "arc"},
          std::vector<std::string>{"x", "-x", "-m", "arc"}}) {
        RunResult r = tbcrush(dir, args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        // With -x this also shows that no folder "sub" was made for the entry that was skipped.
        EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"arc.lis", "good.txt"}));
        EXPECT_EQ(readFile(dir / "good.txt"), "good");
        // Removed so that the second round starts without the file and has to extract it anew.
        fs::remove(dir / "good.txt");
    }
}

TEST(TbcrushSafety, ASizeClaimedBeyondThePackedBytesEndsWithThem) {
    // A coded entry of 77 bytes in all that claims 2 GB.
    const std::string name = "BIG";
    // The header takes 24 bytes besides the name and the end mark takes one, which leaves 77 - 24
    // - 3 - 1 = 49 bytes of data.
    std::string data(77 - 24 - name.size() - 1, '\x5A');
    std::string archive =
        entryHeader("-lh5-", name, static_cast<std::uint32_t>(data.size()), 0x7FFFFFFF, 0) + data +
        kEnd;
    ASSERT_EQ(archive.size(), 77u);
    for (const char* command : {"t", "x"}) {
        TempDir dir;
        writeFile(dir / "arc.lis", archive);
        RunOptions options;
        options.cwd = dir.path();
        options.unsetEnv = {"TMP", "MOXEN"};
        options.timeoutSeconds = 20;  // a guard against the old endless work, not a speed target
        RunResult r = runProgram("tbcrush", {command, "arc"}, options);
        EXPECT_EQ(r.exitCode, 1) << command;
        EXPECT_EQ(r.out, "\nCRC err\n") << command;
        // Only x writes a file, so for t the size reads as 0. For x whatever was written has to
        // stay far below the claimed size.
        EXPECT_LT(sizeOr0(dir / "big"), 100000u) << command;
    }
}

// With umask 022 a newly made file would normally get 0644, so 0600 and 0640 after the update show
// that the old archive's mode was carried over. Without an old archive the umask decides: 0666
// without 077 is 0600.
TEST(TbcrushSafety, AnUpdatedArchiveKeepsItsPermissions) {
    struct Case {
        const char* what;
        mode_t before;  // 0: no archive yet
        mode_t umaskDuring;
        mode_t after;
    } cases[] = {
        {"private archive", 0600, 022, 0600},
        {"group-readable archive", 0640, 022, 0640},
        {"new archive", 0, 077, 0600},
    };
    for (const Case& c : cases) {
        TempDir dir;
        writeFile(dir / "a.txt", "a");
        writeFile(dir / "b.txt", "b");
        if (c.before) {
            ASSERT_EQ(tbcrush(dir, {"a", "arc", "a.txt"}).exitCode, 0);
            ::chmod((dir / "arc.lis").c_str(), c.before);
        }
        // The umask belongs to the whole test process and is inherited by the child. It is changed
        // just for this run and put back before any check, so that later tests are not affected.
        mode_t saved = ::umask(c.umaskDuring);
        RunResult r = tbcrush(dir, {"a", "arc", "b.txt"});
        ::umask(saved);
        EXPECT_EQ(r.exitCode, 0) << c.what;
        EXPECT_EQ(modeOf(dir / "arc.lis"), c.after) << c.what;
    }
}

}  // namespace
}  // namespace tb::testing
