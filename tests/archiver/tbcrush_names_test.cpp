// Unit tests of the archiver's name routines: double-byte aware strings, 8.3 patterns, the
// archive order of the file list and the safety of stored paths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archiver/extract.h"
#include "archiver/file_list.h"
#include "archiver/names.h"

namespace tb::archiver {
namespace {

// Feeds the name routines small literal inputs and compares the results with values written out by
// hand; no archive or folder is touched. Tables of cases run through one loop that adds the input
// to a failure message, so a new case is one more row. Several routines rewrite the string they
// are given, hence the working copies. The matchEntry test builds on makePattern, using both its
// return value and the directory it leaves behind.
TEST(MbUpper, UpperCasesSingleBytesAndLeavesDoubleByteCharactersAlone) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"logofile", "LOGOFILE"},
        {"sub\\a.txt", "SUB\\A.TXT"},
        {"\x81"
         "a"
         "b",
         "\x81"
         "a"
         "B"},               // 0x81 'a' is one character; 'b' is upper-cased
        {"x\xE0", "X\xE0"},  // a lead byte at the end stops the work
        {"\xFE"
         "a",
         "\xFE"
         "A"},  // 0xFE is no lead byte
    };
    for (const Case& c : cases) {
        std::string s = c.in;
        mbUpper(s);
        EXPECT_EQ(s, c.out) << c.in;
    }
}

TEST(MbFind, NeverFindsTheSecondByteOfADoubleByteCharacter) {
    EXPECT_EQ(mbFind("A\\B\\C", '\\'), 1u);
    EXPECT_EQ(mbFindLast("A\\B\\C", '\\'), 3u);
    EXPECT_EQ(mbFind("\x81\\X", '\\'), std::string_view::npos);  // 0x81 0x5C is one character
    EXPECT_EQ(mbFindLast("A\\\x81\\", '\\'), 1u);
    EXPECT_EQ(mbFind("AB\x81", 'B'), 1u);
    EXPECT_EQ(mbFind("A\x81", 'Z'), std::string_view::npos);
}

// When both characters are of one kind the result is the difference of the first bytes that
// differ, so 0x41 against 0x43 gives -2. When just one of them is a double-byte character the
// result is a plain 1 or -1.
TEST(MbCompare, SortsDoubleByteCharactersAfterSingleBytes) {
    EXPECT_EQ(mbCompare("ABC", "ABC"), 0);
    EXPECT_LT(mbCompare("A.TXT", "B.TXT"), 0);
    EXPECT_GT(mbCompare("B", "A"), 0);
    EXPECT_LT(mbCompare("AB", "ABC"), 0);
    EXPECT_EQ(mbCompare("\x81"
                        "A",
                        "Z"),
              1);  // only a's byte is a lead byte
    EXPECT_EQ(mbCompare("Z",
                        "\x81"
                        "A"),
              -1);
    EXPECT_EQ(mbCompare("\x81"
                        "\x41",
                        "\x81"
                        "\x43"),
              0x41 - 0x43);  // second bytes differ
    EXPECT_EQ(mbCompare("\x81"
                        "A",
                        "\x82"
                        "A"),
              0x81 - 0x82);  // both lead bytes
}

// A pattern is 8 name and 3 extension characters without the dot, padded with blanks. A * fills
// only the rest of its own part: "*.TX" gives eight ? and then "TX ", while "*" alone leaves the
// extension blank.
TEST(MakePattern, SplitsDirectoryAndElevenCharacterPattern) {
    struct Case {
        std::string in, directory, pattern;
    } cases[] = {
        {"*.*", "", "???????????"},
        {"LOGOFILE", "", "LOGOFILE   "},
        {"MYDISK.IMG", "", "MYDISK  IMG"},
        {"SUB\\*.TX", "SUB\\", "????????TX "},
        {"C:\\OUT\\A*.C*", "C:\\OUT\\", "A???????C??"},
        {"B:NAME.E", "B:", "NAME    E  "},
        {"VERYLONGNAME.TEXT", "", "VERYLONGTEX"},  // beyond 8 and 3 characters: dropped
        {"*", "", "????????   "},
        {"A.B.C", "", "A       B.C"},  // the extension copies a '.'
        {"DIR\\", "DIR\\", "           "},
    };
    for (const Case& c : cases) {
        std::string path = c.in;
        // This call also cuts path down to its directory, so the check of path has to come after
        // it.
        EXPECT_EQ(makePattern(path), c.pattern) << c.in;
        EXPECT_EQ(path, c.directory) << c.in;
    }
}

// The name is appended to what out already holds, which the "DIR\" in front shows. The dot comes
// only with an extension, and an all-blank pattern adds nothing.
TEST(PatternToName, RebuildsTheNameWithoutBlanks) {
    struct Case {
        std::string pattern, name;
    } cases[] = {
        {"LOGOFILE   ", "LOGOFILE"},
        {"MYDISK  IMG", "MYDISK.IMG"},
        {"???????????", "????????.???"},
        {"           ", ""},
    };
    for (const Case& c : cases) {
        std::string out = "DIR\\";
        patternToName(out, c.pattern);
        EXPECT_EQ(out, "DIR\\" + c.name) << c.pattern;
    }
}

// The return value is the length that is left: "A\B\C.LIS" gives 4. A drive colon ends the
// directory just as a backslash does, so "B:X.LIS" gives 2.
TEST(CutToDirectory, KeepsWhatComesBeforeTheBaseName) {
    struct Case {
        std::string in, out;
    } cases[] = {{"A\\B\\C.LIS", "A\\B\\"}, {"B:X.LIS", "B:"}, {"X.LIS", ""}, {"C:\\X", "C:\\"}};
    for (const Case& c : cases) {
        std::string s = c.in;
        EXPECT_EQ(cutToDirectory(s), c.out.size());
        EXPECT_EQ(s, c.out);
    }
}

TEST(PatternMatches, WildcardsStandForAnyCharacterBlanksIncluded) {
    EXPECT_TRUE(patternMatches("???????????", "LOGOFILE   "));
    EXPECT_TRUE(patternMatches("????????IMG", "MYDISK  IMG"));
    EXPECT_FALSE(patternMatches("????????IMG", "LOGOFILE   "));
    EXPECT_FALSE(patternMatches("????????   ", "MYDISK  IMG"));  // "*" needs no extension
    EXPECT_FALSE(patternMatches("???", "ABC        "));          // too short: never
}

TEST(ArchiveOrder, SortsByBaseNameThenStoredLengthThenStoredName) {
    FileList list;
    auto record = [](std::string path, std::size_t storedOffset) {
        FileRecord r;
        r.path = std::move(path);
        // The base name starts just past the last backslash: 7 for "LONGER\A.TXT", 0 without a
        // directory.
        r.baseOffset = r.path.rfind('\\') == std::string::npos ? 0 : r.path.rfind('\\') + 1;
        r.storedOffset = storedOffset;
        return r;
    };
    EXPECT_EQ(list.add(record("C.TXT", 0)), FileList::Added::New);
    EXPECT_EQ(list.add(record("B.TXT", 0)), FileList::Added::New);
    EXPECT_EQ(list.add(record("LONGER\\A.TXT", 0)), FileList::Added::New);
    EXPECT_EQ(list.add(record("S\\A.TXT", 0)), FileList::Added::New);
    EXPECT_EQ(list.add(record("A.TXT", 0)), FileList::Added::New);
    EXPECT_EQ(list.add(record("A.TXT", 0)), FileList::Added::AlreadyThere);
    // Stored under its base name only, a file of another directory clashes with A.TXT.
    EXPECT_EQ(list.add(record("OTHER\\A.TXT", 6)), FileList::Added::NameClash);
    std::vector<std::string> stored;
    for (const FileRecord& r : list.records()) stored.emplace_back(r.storedName());
    // The three A.TXT files come first, ordered by stored length 5, 7 and 12. Five names for seven
    // calls also show that the repeated and the clashing record were not kept.
    EXPECT_EQ(stored,
              (std::vector<std::string>{"A.TXT", "S\\A.TXT", "LONGER\\A.TXT", "B.TXT", "C.TXT"}));
}

// An empty result is the refusal, so a caller has to test for it before using the parts. One bad
// component refuses the whole path, as in "SUB\.\X".
TEST(SafeComponents, RefusesNamesThatLeaveTheBaseDirectory) {
    EXPECT_EQ(safeComponents("LOGOFILE"), (std::vector<std::string>{"LOGOFILE"}));
    EXPECT_EQ(safeComponents("SUB\\DEEP/A.TXT"),
              (std::vector<std::string>{"SUB", "DEEP", "A.TXT"}));
    for (const char* unsafe : {"..\\EVIL", "A\\..\\..\\B", "\\ETC\\X", "/etc/x", "C:\\X", "C:X",
                               "A\\\\B", "A\\", "", "...", "SUB\\.\\X"})
        EXPECT_TRUE(safeComponents(unsafe).empty()) << unsafe;
}

TEST(MatchEntry, NamesWithoutDirectorySelectInEveryDirectoryUnlessPIsOn) {
    std::vector<SelectionEntry> selection;
    for (std::string name : {"*.TXT", "SUB\\B.*", "LOGOFILE"}) {
        SelectionEntry e;
        // makePattern has to run first, because it reduces name to the directory stored next.
        e.pattern = makePattern(name);
        e.directory = name;
        selection.push_back(e);
    }
    EXPECT_TRUE(matchEntry(selection, "A.TXT", false));
    EXPECT_TRUE(matchEntry(selection, "X\\A.TXT", false));
    EXPECT_TRUE(matchEntry(selection, "SUB\\B.TXT", false));  // raises two counters
    EXPECT_FALSE(matchEntry(selection, "OTHER\\B.DAT", false));
    EXPECT_FALSE(matchEntry(selection, "X\\LOGOFILE", true));
    EXPECT_TRUE(matchEntry(selection, "LOGOFILE", true));
    // "*.TXT" counted A.TXT, X\A.TXT and SUB\B.TXT. The other two counted once each: OTHER\B.DAT
    // lies in the wrong directory for "SUB\B.*", and X\LOGOFILE was asked with the flag on.
    EXPECT_EQ(selection[0].matches, 3u);
    EXPECT_EQ(selection[1].matches, 1u);
    EXPECT_EQ(selection[2].matches, 1u);
}

}  // namespace
}  // namespace tb::archiver
