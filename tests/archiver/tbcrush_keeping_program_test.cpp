// Program tests of what tbcrush must leave alone: the archive it updates is never one of its
// sources, M deletes only the very files it packed, a source rewritten in place is seen even
// with its old modification time put back, an archive name that is a symbolic link stays one,
// and a file of somebody else's under a work name is kept.
#include <fcntl.h>
#include <gtest/gtest.h>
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

const std::string kEnd(1, '\0');
constexpr std::time_t kNoon = 946728000;  // 2000-01-01 12:00 UTC

// A folderListing line for a file, and a listedEntries line for an entry: "name size crc".
std::string fileLine(const std::string& name, const std::string& bytes) {
    char crc[8];
    std::snprintf(crc, sizeof crc, "%04X", crcOf(bytes));
    return name + " " + std::to_string(bytes.size()) + " " + crc + "\n";
}

void writeAtNoon(const fs::path& p, const std::string& bytes) {
    writeFile(p, bytes);
    setModified(p, kNoon);
}

// The archive a plain `a` makes of these files (each dated noon) in a folder of its own.
std::string archiveOf(const std::vector<std::pair<std::string, std::string>>& files) {
    TempDir work;
    std::vector<std::string> args{"a", "arc"};
    for (const auto& [name, bytes] : files) {
        writeAtNoon(work / name, bytes);
        args.push_back(name);
    }
    RunResult r = tbcrush(work, args);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    return readFile(work / "arc.lis");
}

const std::string kAlpha = "alpha\n", kBravo = "bravo\n";

TEST(TbcrushKeeping, UpdatesNeverCollectTheArchiveTheyUpdate) {
    const std::string archive = archiveOf({{"a.txt", kAlpha}, {"b.txt", kBravo}});
    const std::string bothFiles =
        fileLine("a.txt", kAlpha) + fileLine("arc.lis", archive) + fileLine("b.txt", kBravo);
    const std::string onlyArchive = fileLine("arc.lis", archive);
    TempDir work;  // a work folder elsewhere, for TMP
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::function<void(const TempDir&)> setUp;
        std::map<std::string, std::string> env;
        int code;
        std::string listing;
    } cases[] = {
        {"m *.*", {"m", "arc", "*.*"}, nullptr, {}, 0, onlyArchive},
        {"m -r *.*", {"m", "-r", "arc", "*.*"}, nullptr, {}, 0, onlyArchive},
        {"m *.* with TMP set",
         {"m", "arc", "*.*"},
         nullptr,
         {{"TMP", work.path().string() + "/"}},
         0,
         onlyArchive},
        {"m naming the archive", {"m", "arc", "arc.lis"}, nullptr, {}, 2, bothFiles},
        {"m naming it in another case", {"m", "arc", "ARC.LIS"}, nullptr, {}, 2, bothFiles},
        {"m beside a second hard link",
         {"m", "arc", "*.*"},
         [](const TempDir& d) { fs::create_hard_link(d / "arc.lis", d / "twin.lis"); },
         {},
         0,
         onlyArchive + fileLine("twin.lis", archive)},
        {"m beside a symbolic link",
         {"m", "arc", "*.*"},
         [](const TempDir& d) { fs::create_symlink("arc.lis", d / "alias.lis"); },
         {},
         0,
         "alias.lis -> arc.lis\n" + onlyArchive},
        {"m naming the symbolic link",
         {"m", "arc", "alias.lis"},
         [](const TempDir& d) { fs::create_symlink("arc.lis", d / "alias.lis"); },
         {},
         2,
         fileLine("a.txt", kAlpha) + "alias.lis -> arc.lis\n" + fileLine("arc.lis", archive) +
             fileLine("b.txt", kBravo)},
        {"a *.*", {"a", "arc", "*.*"}, nullptr, {}, 0, bothFiles},
        {"u *.*", {"u", "arc", "*.*"}, nullptr, {}, 0, bothFiles},
    };
    for (const Case& c : cases) {
        TempDir dir;
        writeAtNoon(dir / "a.txt", kAlpha);
        writeAtNoon(dir / "b.txt", kBravo);
        writeFile(dir / "arc.lis", archive);
        if (c.setUp) c.setUp(dir);
        RunResult r = tbcrush(dir, c.args, "", c.env);
        EXPECT_EQ(r.exitCode, c.code) << c.what << ": " << r.err;
        if (c.code == 2) {
            EXPECT_EQ(r.err, fatalReport(11)) << c.what;  // nothing to pack
        }
        EXPECT_EQ(folderListing(dir.path()), c.listing) << c.what;
        EXPECT_EQ(listedEntries(dir, "arc"), fileLine("A.TXT", kAlpha) + fileLine("B.TXT", kBravo))
            << c.what;
        RunResult t = tbcrush(dir, {"t", "arc"});
        EXPECT_EQ(t.exitCode, 0) << c.what;
        EXPECT_TRUE(folderNames(work.path()).empty()) << c.what;
    }
}

// Waits until the file system's clock has moved past the status-change time of p, so that a
// change made now gives p another one (the clock advances in ticks of some milliseconds).
void waitForTheNextTick(const fs::path& p, const fs::path& probe) {
    struct stat was {};
    ASSERT_EQ(::stat(p.c_str(), &was), 0);
    for (struct stat now{};
         ::stat(probe.c_str(), &now) != 0 ||
         (now.st_ctim.tv_sec == was.st_ctim.tv_sec && now.st_ctim.tv_nsec == was.st_ctim.tv_nsec);)
        writeFile(probe, "tick");
}

// A source replaced or rewritten while it is packed. strace holds the second read of the
// source for three seconds; the change is made as soon as the trace shows the first one done
// (the source opened and its state taken before it), so it always falls in the packing.
TEST(TbcrushKeeping, MKeepsASourceThatChangedWhileItWasPacked) {
    const std::string oldBig = largeText(300000, 5);
    const std::string newBig = largeText(300000, 6);  // the same size
    const std::string saved = "what the editor saved\n";
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> change;
        int code;
        std::string err;             // the end of the standard error
        std::string archive;         // the archive afterwards ("": as before)
        std::string big;             // big.txt afterwards ("": gone)
        const char* link = nullptr;  // or big.txt a symbolic link to this
    } cases[] = {
        {"renamed over, as editors save",
         [&](const fs::path& big) {
             writeFile(big.parent_path() / "big.new", saved);
             fs::rename(big.parent_path() / "big.new", big);
         },
         1, "Changed since it was packed, not deleted : 'BIG.TXT'\n\n",
         archiveOf({{"big.txt", oldBig}, {"old.txt", "old"}}), saved},
        {"rewritten in place, its modification time put back",
         [&](const fs::path& big) {
             int fd = ::open(big.c_str(), O_WRONLY);
             ASSERT_EQ(::write(fd, newBig.data(), newBig.size()),
                       static_cast<ssize_t>(newBig.size()));
             ::close(fd);
             setModified(big, kNoon);
         },
         2, fatalReport(13, "BIG.TXT"), "", newBig},
        {"deleted meanwhile: nothing left to delete, nothing to report",
         [](const fs::path& big) { fs::remove(big); }, 0, "0\n",
         archiveOf({{"big.txt", oldBig}, {"old.txt", "old"}}), ""},
        {"replaced by a link to nothing: it cannot be looked at, so it stays",
         [](const fs::path& big) {
             fs::remove(big);
             fs::create_symlink("nowhere.txt", big);
         },
         1, "Cannot be checked, not deleted : 'BIG.TXT'\n\n",
         archiveOf({{"big.txt", oldBig}, {"old.txt", "old"}}), "", "nowhere.txt"},
    };
    for (const Case& c : cases) {
        TempDir dir, logs;
        writeAtNoon(dir / "old.txt", "old");
        ASSERT_EQ(tbcrush(dir, {"m", "arc", "old.txt"}).exitCode, 0);
        const std::string before = readFile(dir / "arc.lis");
        writeAtNoon(dir / "big.txt", oldBig);
        const fs::path trace = logs / "trace", errors = logs / "errors";
        int pid =
            startUnderStrace(dir,
                             {"-P", (dir / "big.txt").string(), "-P", "big.txt", "-e",
                              "trace=openat,read", "-e", "inject=read:delay_exit=3000000:when=2"},
                             {"m", "arc", "big.txt"}, trace, errors);
        if (pid < 0) GTEST_SKIP() << "strace cannot trace here";
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (readFile(trace).find("read(") == std::string::npos &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        waitForTheNextTick(dir / "big.txt", logs / "probe");
        c.change(dir / "big.txt");
        EXPECT_EQ(endOf(pid), c.code) << c.what;
        EXPECT_TRUE(readFile(errors).ends_with(c.err)) << c.what << ": " << readFile(errors);
        const std::string archive = c.archive.empty() ? before : c.archive;
        const std::string big = c.link          ? "big.txt -> " + std::string(c.link) + "\n"
                                : c.big.empty() ? ""
                                                : fileLine("big.txt", c.big);
        EXPECT_EQ(folderListing(dir.path()), fileLine("arc.lis", archive) + big) << c.what;
        EXPECT_EQ(tbcrush(dir, {"t", "arc"}).exitCode, 0) << c.what;
    }
}

// M deletes only what it can: a source it may not delete stays, named on the standard error
// stream, with exit status 1; two names of one file (hard links) are both collected, and deleting
// the first is no change of the file that would keep the second.
TEST(TbcrushKeeping, MReportsTheSourcesItCouldNotDelete) {
    struct Case {
        const char* what;
        std::function<void(const TempDir&)> setUp;
        std::vector<std::string> args;
        int code;
        std::string errEnd;
        std::vector<std::string> left;  // the files left in the folder
        std::string entries;
    } cases[] = {
        {"a read-only source",
         [](const TempDir& d) { fs::permissions(d / "a.txt", fs::perms(0444)); },
         {"m", "arc", "a.txt", "b.txt"},
         1,
         "Cannot be deleted (Permission denied), kept : 'A.TXT'\n\n",
         {"a.txt", "arc.lis"},
         fileLine("A.TXT", kAlpha) + fileLine("B.TXT", kBravo)},
        {"two names of one file",
         [](const TempDir& d) { fs::create_hard_link(d / "a.txt", d / "c.txt"); },
         {"m", "arc", "a.txt", "b.txt", "c.txt"},
         0,
         "\n",
         {"arc.lis"},
         fileLine("A.TXT", kAlpha) + fileLine("B.TXT", kBravo) + fileLine("C.TXT", kAlpha)},
    };
    for (const Case& c : cases) {
        TempDir dir;
        writeAtNoon(dir / "a.txt", kAlpha);
        writeAtNoon(dir / "b.txt", kBravo);
        c.setUp(dir);
        RunResult r = tbcrush(dir, c.args);
        EXPECT_EQ(r.exitCode, c.code) << c.what << ": " << r.err;
        EXPECT_TRUE(r.err.ends_with(c.errEnd)) << c.what << ": " << r.err;
        EXPECT_EQ(r.err.find("Changed since"), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(folderNames(dir.path()), c.left) << c.what;
        EXPECT_EQ(listedEntries(dir, "arc"), c.entries) << c.what;
    }
}

TEST(TbcrushKeeping, AnArchiveNameThatIsALinkStaysALink) {
    const std::string one = "one\n", two = "two\n";
    const std::string oldArchive = archiveOf({{"one.txt", one}});
    const std::string newArchive = archiveOf({{"one.txt", one}, {"two.txt", two}});
    const std::string onlyTwo = archiveOf({{"two.txt", two}});
    const std::string real = "real/\n" + fileLine("real/arc.lis", oldArchive);
    const std::string updated = "real/\n" + fileLine("real/arc.lis", newArchive);
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> links;  // name, target
        std::vector<std::string> args;
        int code;
        std::string listing;  // after the links
        std::string errStart;
        bool workElsewhere = false;  // TMP names another folder: the new archive is copied back
    } cases[] = {
        {"a link to the archive",
         {{"alias.lis", "real/arc.lis"}},
         {"a", "alias", "two.txt"},
         0,
         updated + fileLine("two.txt", two),
         ""},
        {"a link to the archive, the work folder elsewhere",
         {{"alias.lis", "real/arc.lis"}},
         {"a", "alias", "two.txt"},
         0,
         updated + fileLine("two.txt", two),
         "",
         true},
        {"a chain of links",
         {{"alias.lis", "hop.lis"}, {"hop.lis", "real/arc.lis"}},
         {"a", "alias", "two.txt"},
         0,
         updated + fileLine("two.txt", two),
         ""},
        {"an absolute link",
         {{"alias.lis", "@/real/arc.lis"}},
         {"a", "alias", "two.txt"},
         0,
         updated + fileLine("two.txt", two),
         ""},
        {"m through the link, the link itself among the names",
         {{"alias.lis", "real/arc.lis"}},
         {"m", "alias", "*.*"},
         0,
         updated,
         ""},
        {"a link to an archive not made yet",
         {{"alias.lis", "real/new.lis"}},
         {"a", "alias", "two.txt"},
         0,
         real + fileLine("real/new.lis", onlyTwo) + fileLine("two.txt", two),
         ""},
        {"a link into a missing folder",
         {{"alias.lis", "gone/arc.lis"}},
         {"a", "alias", "two.txt"},
         2,
         real + fileLine("two.txt", two),
         "The link leads to no folder or name an archive can have : 'ALIAS.LIS'\n"},
    };
    TempDir work;
    for (const Case& c : cases) {
        TempDir dir;
        fs::create_directory(dir / "real");
        writeFile(dir / "real" / "arc.lis", oldArchive);
        writeAtNoon(dir / "two.txt", two);
        std::string links;
        for (auto [name, target] : c.links) {
            if (target.starts_with("@")) target = (dir.path() / target.substr(2)).string();
            fs::create_symlink(target, dir / name);
            links += name + " -> " + target + "\n";
        }
        std::map<std::string, std::string> env;
        if (c.workElsewhere) env["TMP"] = work.path().string() + "/";
        RunResult r = tbcrush(dir, c.args, "", env);
        EXPECT_EQ(r.exitCode, c.code) << c.what << ": " << r.err;
        EXPECT_TRUE(r.err.starts_with(c.errStart)) << c.what << ": " << r.err;
        EXPECT_EQ(folderListing(dir.path()), links + c.listing) << c.what;
        EXPECT_TRUE(folderNames(work.path()).empty()) << c.what;
    }
}

// What stands under the update's work name when it starts: only what a killed run left (no run
// holds the lock then) goes; anything else is kept and the update does not start.
TEST(TbcrushKeeping, OnlyAWorkFileAKilledRunLeftIsRemoved) {
    std::string unsealed = entryHeader("-lh5-", "G", 0, 70000, 0);
    unsealed[1] = 0;  // the checksum comes once the entry is packed
    unsealed += std::string(4000, '\x5A');
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        bool removed;
        std::string kept;  // its listing lines when kept
    } cases[] = {
        {"empty, made just before the kill", [](const fs::path& p) { writeFile(p, ""); }, true, ""},
        {"a partial archive", [&](const fs::path& p) { writeFile(p, unsealed); }, true, ""},
        {"a whole archive", [](const fs::path& p) { writeFile(p, storedEntry("G", "g") + kEnd); },
         true, ""},
        {"a user's text", [](const fs::path& p) { writeFile(p, "my own notes"); }, false,
         fileLine("moxen.)2(", "my own notes")},
        {"an archive of another method",
         [](const fs::path& p) {
             writeFile(p, entryHeader("-lh1-", "G", 1, 1, crcOf("g")) + "g" + kEnd);
         },
         false, fileLine("moxen.)2(", entryHeader("-lh1-", "G", 1, 1, crcOf("g")) + "g" + kEnd)},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, false, "moxen.)2(/\n"},
        {"a link", [](const fs::path& p) { fs::create_symlink("f", p); }, false,
         "moxen.)2( -> f\n"},
    };
    const std::string archive = archiveOf({{"f", "f"}});
    for (const Case& c : cases) {
        TempDir dir;
        writeAtNoon(dir / "f", "f");
        writeAtNoon(dir / "g", "g");
        writeFile(dir / "arc.lis", archive);
        c.make(dir / "moxen.)2(");
        RunResult r = tbcrush(dir, {"a", "arc", "g"});
        std::string listing =
            fileLine("arc.lis", archive) + fileLine("f", "f") + fileLine("g", "g");
        if (c.removed) {
            EXPECT_EQ(r.exitCode, 0) << c.what << ": " << r.err;
            EXPECT_TRUE(r.err.starts_with("Leftover work file removed : 'moxen.)2('\n"))
                << c.what << ": " << r.err;
            listing = fileLine("arc.lis", archiveOf({{"f", "f"}, {"g", "g"}})) +
                      fileLine("f", "f") + fileLine("g", "g");
        } else {
            EXPECT_EQ(r.exitCode, 2) << c.what;
            EXPECT_EQ(r.err, "Not a work file of tbcrush, kept : 'moxen.)2('\n" +
                                 fatalReport(7, "moxen.)2("))
                << c.what;
            listing += c.kept;
        }
        EXPECT_EQ(folderListing(dir.path()), listing) << c.what;
    }
}

TEST(TbcrushKeeping, ExtractionNeverWritesUnderAWorkName) {
    const std::string archive = storedEntry("MOXEN.)2(", "no work file") +
                                storedEntry("SUB\\MOXEN.)1(", "nor this") +
                                storedEntry("A.TXT", "a") + kEnd;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"x", "-m", "arc"},
          std::vector<std::string>{"x", "-x", "-m", "arc"}}) {
        TempDir dir;
        writeFile(dir / "arc.lis", archive);
        RunResult r = tbcrush(dir, args);
        EXPECT_EQ(r.exitCode, 0) << args[1] << ": " << r.err;
        EXPECT_EQ(folderListing(dir.path()), fileLine("a.txt", "a") + fileLine("arc.lis", archive))
            << args[1];
    }
}

}  // namespace
}  // namespace tb::testing
