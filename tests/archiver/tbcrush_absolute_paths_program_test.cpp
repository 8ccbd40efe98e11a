// tbcrush run by hand with absolute names: "-" is the switch character, so a word that begins
// with "/" is an archive, a base folder or a file name, found component by component without
// regard to case, wherever tbcrush is started from.
#include <gtest/gtest.h>

#include "tests/archiver/tbcrush_message_texts.h"
#include "tests/archiver/tbcrush_program_support.h"

namespace tb::testing {
namespace {

constexpr std::time_t kYear1990 = 631152000;

// A tree under a folder of its own, none of it in the folder tbcrush runs in: the archive in a
// folder whose name fits no 8.3 form ("My Diskettes"), the sources in a mixed-case one.
struct Tree {
    TempDir root;
    std::filesystem::path store = root / "My Diskettes";
    std::filesystem::path sources = root / "Sources";
    std::filesystem::path out = root / "restored";
    std::filesystem::path elsewhere = root / "elsewhere";  // where tbcrush runs
    std::string archive = store.string() + "/games.lis";

    Tree() {
        for (const auto& folder : {store, sources, out, elsewhere})
            std::filesystem::create_directory(folder);
        writeFile(sources / "a.txt", "alpha alpha alpha alpha");
        writeFile(sources / "b.txt", "bravo");
        writeFile(sources / "c.txt", "charlie");
    }
    RunResult run(const std::vector<std::string>& args) const {
        RunOptions options;
        options.cwd = elsewhere;
        options.unsetEnv = {"TMP", "MOXEN"};
        return runProgram("tbcrush", args, options);
    }
    std::vector<std::string> entryNames() const {
        std::vector<std::string> names;
        for (const ArchiveEntry& e : archiveEntries(readFile(archive))) names.push_back(e.name);
        return names;
    }
};

TEST(TbcrushAbsolutePaths, UpdateCommandsTakeAbsoluteArchivesBaseFoldersAndNames) {
    Tree t;
    const std::string src = t.sources.string();
    // a: an absolute archive name without its extension, an absolute file name.
    RunResult r = t.run({"a", t.store.string() + "/games", src + "/a.txt"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(t.entryNames(), std::vector<std::string>{"A.TXT"});
    // u: an absolute base folder, then names relative to it; a.txt is not newer.
    r = t.run({"u", t.archive, src + "/", "*.txt", "-n"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(t.entryNames(), (std::vector<std::string>{"A.TXT", "B.TXT", "C.TXT"}));
    // m: an absolute wildcard name in another spelling; the files go once packed.
    writeFile(t.sources / "d.txt", "delta");
    r = t.run({"m", t.archive, t.root.path().string() + "/SOURCES/D*.TXT"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(t.entryNames(), (std::vector<std::string>{"A.TXT", "B.TXT", "C.TXT", "D.TXT"}));
    EXPECT_FALSE(std::filesystem::exists(t.sources / "d.txt"));
    // f and d: accepted on an absolute archive, nothing changes.
    std::string before = readFile(t.archive);
    for (const char* command : {"f", "d"}) {
        r = t.run({command, t.archive, src + "/a.txt"});
        EXPECT_EQ(r.exitCode, 0) << command << r.err;
    }
    EXPECT_EQ(readFile(t.archive), before);
    EXPECT_EQ(folderNames(t.store), std::vector<std::string>{"games.lis"});
    EXPECT_TRUE(folderNames(t.elsewhere).empty());
}

TEST(TbcrushAbsolutePaths, ReadingCommandsTakeAbsoluteArchivesAndBaseFolders) {
    Tree t;
    ASSERT_EQ(t.run({"a", t.archive, t.sources.string() + "/*.txt"}).exitCode, 0);
    struct Case {
        std::vector<std::string> args;
        std::string outHas;  // a piece of the standard output
    } cases[] = {
        {{"t", t.archive}, "\n"},
        {{"l", t.archive}, "B.TXT"},
        {{"v", t.store.string() + "/*.LIS"}, "C.TXT"},  // wildcards in an absolute name
        {{t.archive}, "A.TXT"},                         // the archive alone: l
        {{"p", t.archive, "b.txt"}, "<<< B.TXT >>>\nbravo\n"},
    };
    for (const Case& c : cases) {
        RunResult r = t.run(c.args);
        EXPECT_EQ(r.exitCode, 0) << c.args[0] << r.err;
        EXPECT_NE(r.out.find(c.outHas), std::string::npos) << c.args[0] << r.out;
    }
    // e and x: into an absolute base folder, all entries or the one named.
    RunResult r = t.run({"x", t.archive, t.out.string() + "/"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(folderNames(t.out), (std::vector<std::string>{"a.txt", "b.txt", "c.txt"}));
    EXPECT_EQ(readFile(t.out / "a.txt"), readFile(t.sources / "a.txt"));
    std::filesystem::remove(t.out / "b.txt");
    setModified(t.out / "a.txt", kYear1990);
    r = t.run({"e", "-m", t.archive, t.out.string() + "/", "b.txt"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFile(t.out / "b.txt"), "bravo");
    EXPECT_EQ(modified(t.out / "a.txt"), kYear1990);  // not named: left alone
    // Without a base folder, e writes into the folder tbcrush runs in.
    r = t.run({"e", t.archive, "c.txt"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(folderNames(t.elsewhere), std::vector<std::string>{"c.txt"});
}

TEST(TbcrushAbsolutePaths, AMissingAbsoluteArchiveIsError5WithItsName) {
    Tree t;
    RunResult r = t.run({"t", t.store.string() + "/none"});
    EXPECT_EQ(r.exitCode, 2);
    std::string shown = t.store.string() + "/NONE.LIS";
    for (char& ch : shown) ch = ch == '/' ? '\\' : static_cast<char>(std::toupper(ch));
    EXPECT_EQ(r.err, fatalReport(5, shown));
}

}  // namespace
}  // namespace tb::testing
