// Tests of the DOS file services: the pattern rule, name mapping and resolution, searches,
// attributes, dates, and the operations that must never replace or follow what they should not.
#include "platform/dosfs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/program_run.h"

namespace fs = std::filesystem;
using tb::testing::readFile;
using tb::testing::TempDir;
using tb::testing::writeFile;
namespace dosfs = tb::dosfs;

namespace {

struct PatternCase {
    const char* name;
    const char* pattern;
    bool matches;
};

TEST(DosPattern, MatchesByTheElevenCharacterRule) {
    // Name and pattern are both spread over eight name and three extension places, filled with
    // blanks, and compared place by place. "a?c" wants C in the third place, where "AC" has a
    // blank, so it fails, while "a?" lets its '?' stand for the blank after "A".
    const PatternCase cases[] = {
        {"MYDISK.LIS", "*.lis", true},
        {"MYDISK.LIS", "*.*", true},
        {"LOGOFILE", "*.*", true},  // "*.*" also takes a name without extension
        {"LOGOFILE", "*.lis", false},
        {"LOGOFILE", "logofile", true},
        {"MYDISK.IMG", "*.img", true},
        {"MYDISK.IMG", "*.im", false},
        {"A.IMG", "?.img", true},
        {"AB.IMG", "?.img", false},
        {"A", "a?", true},  // '?' matches a filling blank
        {"AC", "a?c", false},
        {"ABC", "a?c", true},
        {"MYDISK.LIS", "my*", false},  // no extension in the pattern: only names without one
        {"MYDISK", "my*", true},
        {"MYDISK.LIS", "my*.l*", true},
        {"AXYZ", "a*b", true},                       // '*' fills the rest of its field
        {"ABCDEFGH.XYZ", "abcdefghijk.xyzw", true},  // both cut to 8.3
        {"README", "readme.", true},
        {"MOXEN.)2(", "moxen.)?(", true},
        {"mydisk.lis", "MYDISK.LIS", true},  // without regard to case
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dosfs::matchPattern(c.name, c.pattern), c.matches)
            << c.name << " against " << c.pattern;
    }
}

TEST(DosPattern, ElevenFormFillsFieldsWithBlanksAndStars) {
    // A star turns the rest of its own field into question marks, so "*" alone leaves the
    // extension blank and differs from "*.*". Folders before the last backslash are dropped, and
    // whatever exceeds a field is cut.
    const std::pair<const char*, const char*> cases[] = {
        {"*.*", "???????????"},
        {"*", "????????   "},
        {"a.*", "A       ???"},
        {"abc.d", "ABC     D  "},
        {"SUB\\x*.l", "X???????L  "},
        {"", "           "},
        {"abcdefghij.klmn", "ABCDEFGHKLM"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(dosfs::elevenForm(in), out) << in;
}

TEST(DosNames, MapsToEightThreeAndRefusesWhatDosRefused) {
    EXPECT_EQ(dosfs::mapComponent("abcdefghi.xyzw"), "ABCDEFGH.XYZ");
    EXPECT_EQ(dosfs::mapComponent("moxen.)2("), "MOXEN.)2(");
    EXPECT_EQ(dosfs::mapComponent("abc."), "ABC");
    EXPECT_EQ(dosfs::mapComponent("logofile"), "LOGOFILE");

    // Length is no reason to refuse a name: "abcdefghijk.lmno" is valid because mapping cuts it to
    // 8.3.
    for (const char* good : {"logofile", "MYDISK.LIS", "moxen.)1(", "abcdefghijk.lmno", "a-b_c~"})
        EXPECT_TRUE(dosfs::validName(good)) << good;
    for (const char* bad :
         {"",    "a b", "a\tb", "x.y.z", ".profile", "..",  "a*",  "a?",   "a+b",  "a,b", "a:b",
          "a;b", "a<b", "a=b",  "a>b",   "a[b",      "a]b", "a|b", "a\"b", "a\\b", "a/b", "a\x01"})
        EXPECT_FALSE(dosfs::validName(bad)) << bad;

    // The device is recognised by its base name, so a colon, an extension or a folder in front
    // makes no difference.
    for (const char* nul : {"nul", "NUL", "nul:", "Nul.lis", "sub\\nul"})
        EXPECT_TRUE(dosfs::isNullDevice(nul)) << nul;
    for (const char* other : {"null", "nulx.lis", "anul"})
        EXPECT_FALSE(dosfs::isNullDevice(other)) << other;
}

class UtcClock : public ::testing::Test {
protected:
    void SetUp() override {
        // The value is copied because the pointer from getenv may not survive the setenv below.
        // The flag keeps a variable that was set but empty apart from one that was not set.
        if (const char* tz = std::getenv("TZ")) saved_ = tz, hadTz_ = true;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    // Puts back or removes the variable and then calls tzset, so that later tests in this process
    // see the zone they started with.
    void TearDown() override {
        if (hadTz_)
            ::setenv("TZ", saved_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::string saved_;
    bool hadTz_ = false;
};

TEST_F(UtcClock, PacksKnownTimesAndClampsToTheDosRange) {
    struct Case {
        std::time_t t;
        std::uint16_t date, time;
    };
    // A date word holds the years since 1980 from bit 9, the month from bit 5 and the day below. A
    // time word holds the hour from bit 11, the minute from bit 5 and the seconds halved, so 06
    // seconds is stored as 3. The largest stored time is therefore 2107-12-31 23:59:58.
    const Case cases[] = {
        {981173106, (21 << 9) | (2 << 5) | 3, (4 << 11) | (5 << 5) | 3},  // 2001-02-03 04:05:06
        {315532800, (0 << 9) | (1 << 5) | 1, 0},                          // 1980-01-01 00:00:00
        {0, (0 << 9) | (1 << 5) | 1, 0},                                  // 1970: clamped up
        {7258118400LL, (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},  // 2200: down
    };
    for (const auto& c : cases) {
        std::uint16_t date = 0, time = 0;
        dosfs::packDateTime(c.t, date, time);
        EXPECT_EQ(date, c.date) << c.t;
        EXPECT_EQ(time, c.time) << c.t;
    }
    // Unpacking returns the very same second only because 06 is even; an odd second would lose one
    // when halved.
    EXPECT_EQ(dosfs::unpackDateTime((21 << 9) | (2 << 5) | 3, (4 << 11) | (5 << 5) | 3), 981173106);
    // Out-of-range fields are taken to the nearest valid value: month 0 and day 0 are 1.
    EXPECT_EQ(dosfs::unpackDateTime(0, 0), 315532800);
    // Day 31 of a short month is its last day: 2000-02-29, 2001-02-28, 2001-04-30.
    EXPECT_EQ(dosfs::unpackDateTime((20 << 9) | (2 << 5) | 31, 0), 951782400);
    EXPECT_EQ(dosfs::unpackDateTime((21 << 9) | (2 << 5) | 30, 0), 983318400);
    EXPECT_EQ(dosfs::unpackDateTime((21 << 9) | (4 << 5) | 31, 0), 988588800);
}

// Every test below runs in a fresh folder that is the current directory.
class DosFiles : public UtcClock {
protected:
    // The old folder is noted before the change, and the zone is set through the base class, whose
    // SetUp would otherwise not run.
    void SetUp() override {
        UtcClock::SetUp();
        saved_ = fs::current_path();
        fs::current_path(dir_.path());
    }
    void TearDown() override {
        // Leaves the test folder before dir_ is destroyed, so the process is not left standing in
        // it.
        fs::current_path(saved_);
        UtcClock::TearDown();
    }
    // Lists the folder through the host and not through dosfs, so the real spelling shows.
    // Directory order is unspecified, hence the sort, which goes by bytes and puts upper case
    // before lower: "MyDisk.Lis" comes before "abcdefgh.x".
    std::vector<std::string> hostNames() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_.path()))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Takes over the descriptor and closes it. If the open failed, fd is a negative errno, the
    // read fails at once and the result is empty, so a comparison with real text fails.
    static std::string readFd(int fd) {
        std::string out;
        char buf[256];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
        ::close(fd);
        return out;
    }
    // Takes over the descriptor and closes it after the write. A failed ASSERT here returns from
    // this helper only; the calling test is marked as failed but goes on.
    static void writeFd(int fd, const std::string& text) {
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(fd);
    }
    std::vector<dosfs::FindEntry> findAll(const char* pattern, std::uint8_t mask) {
        std::vector<dosfs::FindEntry> found;
        dosfs::Finder finder;
        dosfs::FindEntry e;
        // The Finder carries the search from first to next, so one object must serve the whole
        // loop.
        for (bool ok = finder.first(pattern, mask, e); ok; ok = finder.next(e)) found.push_back(e);
        return found;
    }
    static std::vector<std::string> namesOf(const std::vector<dosfs::FindEntry>& entries) {
        std::vector<std::string> names;
        for (const auto& e : entries) names.push_back(e.name);
        return names;
    }

    TempDir dir_;

private:
    // Separate from the private field of the same name in UtcClock, which holds the time zone;
    // this one holds the folder to return to.
    fs::path saved_;
};

TEST_F(DosFiles, OpensWritesAndDeletesWithoutRegardToCase) {
    writeFile("MyDisk.Lis", "archive");
    writeFile("abcdefgh.x", "short");
    EXPECT_EQ(readFd(dosfs::openRead("mydisk.lis")), "archive");
    EXPECT_EQ(readFd(dosfs::openRead("MYDISK.LIS")), "archive");
    EXPECT_EQ(readFd(dosfs::openRead("ABCDEFGHI.X")), "short");  // cut to 8.3 first

    writeFd(dosfs::openWrite("MYDISK.LIS"), "new");    // the existing spelling is used
    writeFd(dosfs::openWrite("NewFile.Txt"), "made");  // a new file gets lower case
    EXPECT_EQ(hostNames(), (std::vector<std::string>{"MyDisk.Lis", "abcdefgh.x", "newfile.txt"}));
    // "new" is shorter than the old "archive", so the exact match also shows that opening for
    // writing empties the file.
    EXPECT_EQ(readFile("MyDisk.Lis"), "new");

    EXPECT_EQ(dosfs::remove("mYdIsK.lIs"), 0);
    // Calls that return a plain result give a positive errno, while those that return a descriptor
    // give it negated, since 0 and above are valid descriptors.
    EXPECT_EQ(dosfs::remove("mydisk.lis"), ENOENT);
    EXPECT_EQ(dosfs::openRead("mydisk.lis"), -ENOENT);
    EXPECT_EQ(hostNames(), (std::vector<std::string>{"abcdefgh.x", "newfile.txt"}));
}

TEST_F(DosFiles, LongAndCaseTwinNamesStayOutOfSearchesAndAreNeverTruncatedInto) {
    // Nine letters before the dot, so this host name cannot be an 8.3 name; cut down, it would be
    // another file's name.
    writeFile("abcdefghi.xyz", "long");
    writeFile("Twin", "1");
    writeFile("TWIN", "2");
    writeFile("plain.txt", "p");
    EXPECT_EQ(namesOf(findAll("*.*", 0x37)), std::vector<std::string>{"PLAIN.TXT"});
    // The name is mapped to abcdefgh.xyz before the lookup, and no such file exists yet. The write
    // below creates that one and leaves the long-named file untouched.
    EXPECT_FALSE(dosfs::exists("abcdefghi.xyz"));
    writeFd(dosfs::openWrite("abcdefghi.xyz"), "mapped");
    EXPECT_EQ(readFile("abcdefghi.xyz"), "long");
    EXPECT_EQ(readFile("abcdefgh.xyz"), "mapped");
    // A twin is still opened by its own spelling.
    EXPECT_EQ(readFd(dosfs::openRead("TWIN")), "2");
}

TEST_F(DosFiles, FindsWithAttributesSizesDatesAndMasks) {
    writeFile("logofile", "notes");
    writeFile("mydisk.lis", std::string(1234, 'x'));
    writeFile("locked.img", "ro");
    // Without the owner's write bit the file shows as read-only, which adds 0x01 to the archive
    // bit 0x20.
    fs::permissions("locked.img", fs::perms::owner_read | fs::perms::group_read);
    fs::create_directory("sub");
    // The pipe and the dangling link have valid 8.3 names, so only their kind can keep them out of
    // the searches below.
    ASSERT_EQ(::mkfifo("pipe", 0644), 0);
    ASSERT_EQ(::symlink("missing", "dangling"), 0);
    const std::time_t when = 981173106;  // 2001-02-03 04:05:06
    struct timespec times[2] = {{when, 0}, {when, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, "mydisk.lis", times, 0), 0);

    const auto normal = findAll("*.*", 0x20);
    // The entries come in name order, and the indexes below rely on it.
    EXPECT_EQ(namesOf(normal), (std::vector<std::string>{"LOCKED.IMG", "LOGOFILE", "MYDISK.LIS"}));
    EXPECT_EQ(normal[0].attributes, 0x21);
    EXPECT_EQ(normal[1].attributes, 0x20);
    EXPECT_EQ(normal[2].size, 1234u);
    EXPECT_EQ(normal[2].date, (21 << 9) | (2 << 5) | 3);
    EXPECT_EQ(normal[2].time, (4 << 11) | (5 << 5) | 3);

    // Bit 0x10 in the mask adds folders to the ordinary files; it does not limit the search to
    // folders.
    const auto withDirs = findAll("*.*", 0x1F);
    ASSERT_EQ(withDirs.size(), 4u);
    EXPECT_EQ(withDirs[3].name, "SUB");
    EXPECT_EQ(withDirs[3].attributes, 0x10);
    // A mask of 0 still finds ordinary files, although they carry the archive bit.
    EXPECT_EQ(namesOf(findAll("*.lis", 0)), std::vector<std::string>{"MYDISK.LIS"});

    dosfs::Finder finder;
    dosfs::FindEntry e;
    EXPECT_FALSE(finder.first("*.zip", 0x37, e));
    EXPECT_EQ(finder.error(), ENOENT);
    // A missing folder gives the same error as a pattern without a match.
    EXPECT_FALSE(finder.first("nosuch\\*.*", 0x37, e));
    EXPECT_EQ(finder.error(), ENOENT);
    EXPECT_EQ(dosfs::findFirst("MYDISK.LIS", 0x20)->size, 1234u);

    // Setting the date and time sets the mtime.
    const std::uint16_t date = (19 << 9) | (6 << 5) | 15, time = (12 << 11) | (30 << 5) | 10;
    ASSERT_EQ(dosfs::setDateTime("LOGOFILE", date, time), 0);
    struct stat st {};
    ASSERT_EQ(::stat("logofile", &st), 0);
    EXPECT_EQ(st.st_mtime, 929449820);  // 1999-06-15 12:30:20
    EXPECT_EQ(dosfs::stat("logofile")->date, date);
}

TEST_F(DosFiles, RenameNeverReplacesAnExistingFile) {
    writeFile("logofile", "mine");
    writeFile("FileBakk", "parked");
    // The existing file is spelled FileBakk, so the host alone would see the target as free. The
    // check has to disregard case.
    EXPECT_EQ(dosfs::rename("logofile", "filebakk"), EEXIST);
    EXPECT_EQ(dosfs::rename("logofile", "LOGOFILE"), EEXIST);  // the same file in another case
    EXPECT_EQ(readFile("logofile"), "mine");
    EXPECT_EQ(readFile("FileBakk"), "parked");
    EXPECT_EQ(dosfs::rename("nosuch", "other"), ENOENT);
    // A name with a blank is refused with EINVAL; it is neither mapped to a valid one nor taken as
    // missing.
    EXPECT_EQ(dosfs::rename("logofile", "bad name"), EINVAL);

    // The source is found in any case, and the new name is written in lower case whatever case was
    // asked for.
    EXPECT_EQ(dosfs::rename("FILEBAKK", "Backfile"), 0);
    EXPECT_EQ(hostNames(), (std::vector<std::string>{"backfile", "logofile"}));
    EXPECT_EQ(readFile("backfile"), "parked");
}

TEST_F(DosFiles, RenameToFreeNameWalksTheNumberedSeriesAndNeverReplaces) {
    std::string used;
    EXPECT_EQ(dosfs::renameToFreeName("logofile", "backfile", used), ENOENT);
    writeFile("logofile", "mine");
    writeFile("BACKFILE", "older");
    // The number replaces letters at the end so that the name keeps eight characters: backfil1 to
    // backfil9, then backfi10. With the plain name and the first nine taken, 10 is the first free
    // number.
    for (int n = 1; n <= 9; ++n) writeFile("backfil" + std::to_string(n), "older");
    EXPECT_EQ(dosfs::renameToFreeName("logofile", "backfile", used), 0);
    EXPECT_EQ(used, "backfi10");
    EXPECT_EQ(readFile("backfi10"), "mine");
    EXPECT_EQ(readFile("BACKFILE"), "older");
    // backfi10 is already taken by the rename above, so these files fill the series to its end at
    // 99.
    for (int n = 11; n <= 99; ++n) writeFile("backfi" + std::to_string(n), "older");
    writeFile("logofile", "new notes");
    EXPECT_EQ(dosfs::renameToFreeName("logofile", "backfile", used), EEXIST);  // all taken
    EXPECT_EQ(readFile("logofile"), "new notes");
}

// The series test knows every name the renames walk through, in either case, and no other.
TEST_F(DosFiles, TheNamesOfAFreeNameSeriesAreKnownAsSuch) {
    std::string used;
    // The series holds exactly 100 names: the plain one, nine with one digit and ninety with two.
    // Each rename takes the next name, so the last pass uses the last free one.
    for (int n = 0; n < 100; ++n) {
        // The rename before moved this file away, so each pass needs a new one.
        writeFile("logofile", "notes");
        ASSERT_EQ(dosfs::renameToFreeName("logofile", "filebakk", used), 0) << n;
        EXPECT_TRUE(dosfs::inFreeNameSeries(used, "filebakk")) << used;
        EXPECT_TRUE(dosfs::inFreeNameSeries(dosfs::mapComponent(used), "filebakk")) << used;
        EXPECT_FALSE(dosfs::inFreeNameSeries(used, "backfile")) << used;
    }
    // These come close without belonging: 0 and numbers with a leading zero are not used, fileb100
    // lies past 99, and the others differ in length, extension or letters.
    for (const char* other : {"filebak0", "fileba01", "fileba00", "filebak", "filebakkk",
                              "fileba1x", "filebak1.lis", "filebakx", "fileb100", "logofile"})
        EXPECT_FALSE(dosfs::inFreeNameSeries(other, "filebakk")) << other;
}

TEST_F(DosFiles, CreatesWorkFilesExclusivelyWithoutFollowingLinks) {
    writeFile("tbcrush.tmp", "keep");
    EXPECT_EQ(dosfs::createExclusive("TBCRUSH.TMP"), -EEXIST);
    EXPECT_EQ(readFile("tbcrush.tmp"), "keep");
    // The link points to a file that does not exist. An ordinary creating open would follow it and
    // make the target, so the absence of "target" below shows that the link itself counted as an
    // existing name.
    ASSERT_EQ(::symlink("target", "moxen.)2("), 0);
    EXPECT_EQ(dosfs::createExclusive("MOXEN.)2("), -EEXIST);
    EXPECT_FALSE(fs::exists("target"));
    writeFd(dosfs::createExclusive("MOXEN.)1("), "work");
    EXPECT_EQ(readFile("moxen.)1("), "work");
}

TEST_F(DosFiles, ReadOnlyHoldsForEveryUserAndTheAttributeClearsIt) {
    writeFile("locked", "ro");
    ASSERT_EQ(dosfs::setAttributes("LOCKED", 0x21), 0);
    std::uint8_t a = 0;
    ASSERT_EQ(dosfs::getAttributes("locked", a), 0);
    EXPECT_EQ(a, 0x21);
    // Mode bits do not stop root, so for the refusal to hold for every user it must come from a
    // check of the file's mode and not from the host's open.
    EXPECT_EQ(dosfs::openWrite("locked"), -EACCES);
    EXPECT_EQ(dosfs::openReadWrite("locked"), -EACCES);
    // The host decides a delete by the rights on the folder, not on the file, so this refusal too
    // needs a check of its own.
    EXPECT_EQ(dosfs::remove("locked"), EACCES);
    EXPECT_EQ(readFile("locked"), "ro");
    ASSERT_EQ(dosfs::setAttributes("LOCKED", 0x20), 0);
    writeFd(dosfs::openReadWrite("locked"), "RW");
    EXPECT_EQ(dosfs::remove("locked"), 0);
}

TEST_F(DosFiles, RefusesBadNamesAndNonFilesAndKeepsNulAsTheNullDevice) {
    EXPECT_EQ(dosfs::openWrite("a b"), -EINVAL);
    EXPECT_EQ(dosfs::openWrite("x.y.z"), -EINVAL);
    EXPECT_EQ(dosfs::makeDirectory("bad|dir"), EINVAL);
    // A bad name is an invalid argument when something is to be created, but for reading it is
    // merely a file that cannot exist.
    EXPECT_EQ(dosfs::openRead("a b"), -ENOENT);
    writeFd(dosfs::openWrite("nul"), "gone");
    // Exclusive creation succeeds even after the write above, because the device never counts as
    // an existing file.
    writeFd(dosfs::createExclusive("NUL"), "gone");
    EXPECT_EQ(readFd(dosfs::openRead("nul")), "");
    EXPECT_FALSE(dosfs::exists("NUL"));
    ASSERT_EQ(::mkfifo("pipe", 0644), 0);
    EXPECT_EQ(dosfs::openWrite("PIPE"), -EINVAL);  // would block without a reader
    EXPECT_EQ(dosfs::openRead("PIPE"), -EINVAL);
    // Only the pipe made by the test is there, so neither the refused names nor the writes to nul
    // left a file behind.
    EXPECT_EQ(hostNames(), std::vector<std::string>{"pipe"});
}

TEST_F(DosFiles, WorksInsideDirectoriesAndThroughHostPaths) {
    EXPECT_EQ(dosfs::makeDirectory("Sub"), 0);
    // The folder was created in lower case, and the second spelling is recognised as the same one.
    EXPECT_EQ(dosfs::makeDirectory("SUB"), EEXIST);
    EXPECT_TRUE(dosfs::stat("sub")->directory);
    EXPECT_EQ(dosfs::remove("SUB"), EISDIR);
    writeFd(dosfs::openWrite("SUB\\File.Txt"), "inside");
    EXPECT_EQ(readFile("sub/file.txt"), "inside");
    // A forward slash separates folders just as a backslash does.
    EXPECT_EQ(namesOf(findAll("sub/*.*", 0)), std::vector<std::string>{"FILE.TXT"});
    EXPECT_EQ(dosfs::openWrite("nosuch\\file"), -ENOENT);
    // An absolute host folder whose names do not fit 8.3 is taken as written.
    const std::string absolute = (dir_.path() / "SUB" / "FILE.TXT").string();
    EXPECT_EQ(readFd(dosfs::openRead(absolute)), "inside");
    EXPECT_EQ(namesOf(findAll((dir_.path().string() + "/*.*").c_str(), 0x10)),
              std::vector<std::string>{"SUB"});
    // Parts that exist come back in their real spelling, here lower case. In the next line the
    // folder is resolved the same way, while the file that does not exist yet gets lower case.
    EXPECT_EQ(dosfs::hostPath(absolute), (dir_.path() / "sub" / "file.txt").string());
    EXPECT_EQ(dosfs::hostPath("sub\\New.Dat"), "sub/new.dat");
}

TEST_F(DosFiles, FindsFoldersByTheirWholeNameWithoutRegardToCase) {
    // As a name typed in upper case reaches them: folders whose names fit no 8.3 form, one of
    // them beside the folder its cut name would give.
    fs::create_directories(dir_.path() / "My Diskettes");
    fs::create_directories(dir_.path() / "Long-Folder-Name");
    fs::create_directories(dir_.path() / "long-fol");
    writeFile("My Diskettes/games.lis", "games");
    writeFile("Long-Folder-Name/a.txt", "long");
    writeFile("long-fol/a.txt", "cut");
    std::string root = dir_.path().string();
    // Raises the whole absolute path, so every folder down from the root has to be found without
    // regard to case. The inner cast is needed because toupper is undefined for negative char
    // values.
    for (char& c : root) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(readFd(dosfs::openRead(root + "\\MY DISKETTES\\GAMES.LIS")), "games");
    // Cut to 8.3, this folder would be LONG-FOL, which also exists and holds "cut". Reading "long"
    // shows that the whole name is tried before the cut one.
    EXPECT_EQ(readFd(dosfs::openRead("LONG-FOLDER-NAME\\A.TXT")), "long");
    EXPECT_EQ(readFd(dosfs::openRead("LONG-FOL\\A.TXT")), "cut");
    // Stops the test if nothing is found, since the next line dereferences the result.
    ASSERT_TRUE(dosfs::stat("long-folder-name"));
    EXPECT_TRUE(dosfs::stat("long-folder-name")->directory);
    EXPECT_EQ(namesOf(findAll("MY DISKETTES\\*.*", 0)), std::vector<std::string>{"GAMES.LIS"});
    // A new file in such a folder, found the same way.
    writeFd(dosfs::openWrite(root + "\\MY DISKETTES\\NEW.LIS"), "new");
    EXPECT_EQ(readFile("My Diskettes/new.lis"), "new");
}

}  // namespace
