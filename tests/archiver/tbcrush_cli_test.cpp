// Unit tests of the archiver's command line: switch words, environment defaults, the command
// word, the archive name, the base directory, the selection list, and packedPercent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archiver/cli.h"
#include "archiver/screen.h"

namespace tb::archiver {
namespace {

// The words of a case go in order into one SwitchSet, so a later word acts on the values the
// earlier ones left.
struct SwitchCase {
    std::vector<std::string> words;
    std::string expected;  // the ten values in the order r p x m a c n t v w
};

// Turns each switch value into one digit, which works for values 0 to 9. The order of the list
// must stay that of the expected strings, or correct values would be compared at the wrong places.
std::string values(const SwitchSet& s) {
    std::string out;
    for (std::uint8_t v : {s.r, s.p, s.x, s.m, s.a, s.c, s.n, s.t, s.v, s.w})
        out += static_cast<char>('0' + v);
    return out;
}

// A bare letter toggles, a digit sets that value, and + or - sets 1 or 0 whatever stood before.
// For {"r", "r"} the first word sets r and x to 1, and the second puts only r back to 0, which
// gives "0010000000".
TEST(SwitchWords, FollowTheSwitchTable) {
    SwitchCase cases[] = {
        {{"x"}, "0010000000"},           {{"x", "x"}, "0000000000"},  // toggled twice
        {{"xx"}, "0000000000"},          {{"r"}, "1010000000"},       // r raises x
        {{"r2"}, "2010000000"},          {{"r", "r"}, "0010000000"},  // x stays 1
        {{"x2"}, "0020000000"},          {{"m+"}, "0001000000"},
        {{"m+m+"}, "0001000000"},        {{"m+", "m-"}, "0000000000"},
        {{"c2", "c"}, "0000000000"},  // toggling a 2 gives 0
        {{"pmacnt"}, "0101111100"},      {{"v"}, "0000000010"},
        {{"v2", "vmore"}, "0000000020"},  // a v of 2 stays 2
        {{"w", "w-"}, "0000000000"},
    };
    for (const SwitchCase& c : cases) {
        // A fresh set for each case, because toggles depend on the value already there.
        SwitchSet s;
        // The ASSERT leaves the whole test at a refused word, since the values after it would say
        // nothing about the table.
        for (const std::string& w : c.words) ASSERT_TRUE(parseSwitchWord(w, s)) << w;
        EXPECT_EQ(values(s), c.expected) << c.words[0];
    }
}

// One SwitchSet lives through the whole test, so the later checks also show that a word leaves the
// earlier values alone.
TEST(SwitchWords, TakeTextsForPagerWorkDirectoryAndKeyword) {
    SwitchSet s;
    ASSERT_TRUE(parseSwitchWord("vmore", s));
    EXPECT_EQ(s.pager, "more");
    EXPECT_EQ(s.v, 1);
    // One word can mix both kinds of switch: x is toggled first, then w takes all that follows as
    // its text and becomes 1.
    ASSERT_TRUE(parseSwitchWord("xwC:\\TMP", s));
    EXPECT_EQ(s.workDirectory, "C:\\TMP");
    EXPECT_EQ(s.w, 1);
    EXPECT_EQ(s.x, 1);
    ASSERT_TRUE(parseSwitchWord("kRQ?x", s));  // the rest of the word is the keyword text
    EXPECT_EQ(s.keyword, "RQ?x");
    // x was already 1. If the x at the end of "RQ?x" were read as a switch, it would be toggled
    // back to 0 here.
    EXPECT_EQ(s.x, 1);
}

// Letters are taken in lower case only, and "xz" shows that one bad letter refuses a word even
// after a good one.
TEST(SwitchWords, RefuseLettersOutsideTheTable) {
    for (const char* word : {"R", "?", "xz", "X", "1"}) {
        SwitchSet s;
        EXPECT_FALSE(parseSwitchWord(word, s)) << word;
    }
}

TEST(Environment, TmpSetsTheWorkDirectoryAndMoxenGivesDefaults) {
    SwitchSet s;
    // The first text is the value of TMP, the second that of MOXEN. MOXEN takes words led by "-"
    // as well as "/", skips repeated blanks, and a backspace between x and c does not stop c from
    // being read.
    ASSERT_TRUE(applyEnvironment(std::string("C:\\T"), std::string("-m  /x\bc "), s));
    EXPECT_EQ(s.workDirectory, "C:\\T");
    EXPECT_EQ(s.w, 1);
    EXPECT_EQ(s.m, 1);
    EXPECT_EQ(s.x, 1);
    EXPECT_EQ(s.c, 1);
    SwitchSet t;  // the tab is no separator: "c\tn" is one word, refused at the tab
    EXPECT_FALSE(applyEnvironment(std::nullopt, std::string("c\tn"), t));
}

// The environment is applied before the words of the command line. MOXEN sets m to 1 and the
// line's -m toggles it to 0; in the same way TMP raises w and -w- clears it.
TEST(CommandLine, MoxenDefaultsAreToggledByTheCommandLine) {
    CommandLine line = parseCommandLine({"e", "-m", "arc"}, std::nullopt, std::string("-m "));
    EXPECT_EQ(line.error, Message::None);
    EXPECT_EQ(line.switches.m, 0);
    CommandLine w = parseCommandLine({"a", "arc", "-w-"}, std::string("/tmp"), std::nullopt);
    EXPECT_EQ(w.switches.w, 0);
}

// Position decides the meaning: command, archive name, then an optional directory known by its
// closing backslash, then names to select. Names are raised to upper case and "/" becomes "\\".
TEST(CommandLine, TakesCommandArchiveBaseDirectoryAndNames) {
    CommandLine line = parseCommandLine({"x", "arc", "c:\\out\\", "logofile", "sub/*.txt"},
                                        std::nullopt, std::nullopt);
    EXPECT_EQ(line.command, Command::ExtractX);
    EXPECT_FALSE(line.modifying);
    EXPECT_EQ(line.archiveName, "ARC.LIS");
    EXPECT_EQ(line.baseDirectory, "C:\\OUT\\");
    ASSERT_EQ(line.selection.size(), 2u);
    // A pattern has 11 places, eight for the name and three for the extension, without the dot.
    // Short parts are filled with blanks, and a "*" fills its part with "?".
    EXPECT_EQ(line.selection[0].pattern, "LOGOFILE   ");
    EXPECT_EQ(line.selection[1].directory, "SUB\\");
    EXPECT_EQ(line.selection[1].pattern, "????????TXT");

    // A directory that is not right after the archive name is one more file name.
    CommandLine late =
        parseCommandLine({"x", "arc", "logofile", "c:\\out\\"}, std::nullopt, std::nullopt);
    EXPECT_FALSE(late.baseDirectory);
    // The size is asserted before the elements are read, as an index past the end would be
    // undefined behaviour.
    ASSERT_EQ(late.selection.size(), 2u);
    EXPECT_EQ(late.selection[1].directory, "C:\\OUT\\");
}

TEST(CommandLine, WordsThatBeginWithASlashAreNamesWhenTheSwitchCharacterIsADash) {
    const std::vector<std::string> args{"x", "/home/me/arc", "/tmp/out/", "/tmp/a.txt", "-m"};
    CommandLine line = parseCommandLine(args, std::nullopt, std::string("/x"));
    EXPECT_EQ(line.error, Message::None);
    EXPECT_EQ(line.archiveName, "\\HOME\\ME\\ARC.LIS");
    EXPECT_EQ(line.baseDirectory, "\\TMP\\OUT\\");
    ASSERT_EQ(line.selection.size(), 1u);
    EXPECT_EQ(line.selection[0].directory, "\\TMP\\");
    EXPECT_EQ(line.selection[0].pattern, "A       TXT");
    EXPECT_EQ(line.switches.m, 1);
    EXPECT_EQ(line.switches.x, 1);  // MOXEN words are switches after "/" as well
    // With "/" as the switch character the same words are switches (and "h" is none).
    CommandLine dos = parseCommandLine(args, std::nullopt, std::nullopt, '/');
    // "/home/me/arc" is now read as switches and fails at its first letter, so the parse ends
    // before an archive name is taken.
    EXPECT_EQ(dos.error, Message::UnknownSwitch);
    EXPECT_FALSE(dos.archiveName);
}

// A first word that is not exactly one letter of the command table, in either case, leaves the
// command at List and becomes the archive name. In "dir.x\\arc" the dot belongs to the directory,
// so the name still gets .LIS.
TEST(CommandLine, CommandWordRules) {
    struct Case {
        std::vector<std::string> args;
        Command command;
        bool modifying;
        std::optional<std::string> archive;
    } cases[] = {
        {{}, Command::List, false, std::nullopt},
        {{"name"}, Command::List, false, "NAME.LIS"},
        {{"a", "disk01"}, Command::Add, true, "DISK01.LIS"},
        {{"a", "disk01.abc"}, Command::Add, true, "DISK01.ABC"},
        {{"d", "dir.x\\arc"}, Command::InertD, true, "DIR.X\\ARC.LIS"},
        {{"q", "arc"}, Command::List, false, "Q.LIS"},  // not a letter of the table: a name
        {{"ea", "arc"}, Command::List, false, "EA.LIS"},
        {{"U", "arc"}, Command::Update, true, "ARC.LIS"},
    };
    for (const Case& c : cases) {
        CommandLine line = parseCommandLine(c.args, std::nullopt, std::nullopt);
        EXPECT_EQ(line.command, c.command);
        EXPECT_EQ(line.modifying, c.modifying);
        EXPECT_EQ(line.archiveName, c.archive);
    }
}

// The names f1 to f65 are one more than the list holds. The first 64 are kept, and the last lands
// in refused in its upper-case form without ending the parse.
TEST(CommandLine, RefusesNamesBeyondTheSixtyFourth) {
    std::vector<std::string> args{"e", "arc"};
    for (int i = 1; i <= 65; ++i) args.push_back("f" + std::to_string(i));
    CommandLine line = parseCommandLine(args, std::nullopt, std::nullopt);
    EXPECT_EQ(line.selection.size(), kMaxSelections);
    EXPECT_EQ(line.refused, std::vector<std::string>{"F65"});
}

// The same error comes from a "-" word, from a "/" word when that is the switch character, and
// from MOXEN.
TEST(CommandLine, SwitchErrorsStopTheParse) {
    EXPECT_EQ(parseCommandLine({"a", "arc", "-R"}, std::nullopt, std::nullopt).error,
              Message::UnknownSwitch);
    EXPECT_EQ(parseCommandLine({"a", "arc", "/?"}, std::nullopt, std::nullopt, '/').error,
              Message::UnknownSwitch);
    EXPECT_EQ(parseCommandLine({"a", "arc"}, std::nullopt, std::string("-Q")).error,
              Message::UnknownSwitch);
}

// finishCommandLine runs on an already parsed line. An empty selection becomes eleven "?", which
// match any name, but for D it stays empty. "C:\\T" gets a closing backslash, while "B:" already
// ends in a colon and stays.
TEST(FinishCommandLine, AddsStarDotStarExceptForDAndEndsTheWorkDirectory) {
    CommandLine e = parseCommandLine({"e", "arc", "-wC:\\T"}, std::nullopt, std::nullopt);
    finishCommandLine(e);
    ASSERT_EQ(e.selection.size(), 1u);
    EXPECT_EQ(e.selection[0].pattern, "???????????");
    EXPECT_EQ(e.switches.workDirectory, "C:\\T\\");
    CommandLine d = parseCommandLine({"d", "arc", "-wB:"}, std::nullopt, std::nullopt);
    finishCommandLine(d);
    EXPECT_TRUE(d.selection.empty());
    EXPECT_EQ(d.switches.workDirectory, "B:");
}

// A whole of 0 gives 0 instead of a division by zero, and the result is rounded to the nearest: 2
// of 3 is 666.67, so 667.
TEST(PackedPercent, GivesRoundedThousandths) {
    struct Case {
        // With 32-bit values part * 1000 can overflow: 0x20000000 * 1000 is far above 4294967295.
        // The last two rows cover that range.
        std::uint32_t part, whole, result;
    } cases[] = {
        {0, 0, 0},
        {5, 0, 0},
        {0, 100, 0},
        {1, 2, 500},
        {1, 3, 333},
        {2, 3, 667},
        {100, 100, 1000},
        {0x20000000u, 0x40000000u, 500},  // no room to multiply: whole shrinks
        {4000000000u, 4000000000u, 1000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(packedPercent(c.part, c.whole), c.result) << c.part << "/" << c.whole;
}

// The size is divided by 4096 and rounded up, then limited to 64. 10000 bytes are 2.4 blocks, so 3
// dots; 300000 bytes are 74 blocks, so 64.
TEST(ProgressDots, OnePerBlockAtMostSixtyFour) {
    EXPECT_EQ(progressDots(0), 0);
    EXPECT_EQ(progressDots(1), 1);
    EXPECT_EQ(progressDots(10000), 3);
    EXPECT_EQ(progressDots(4096 * 64), 64);
    EXPECT_EQ(progressDots(300000), 64);
    // Adding 4095 to this size in 32 bits to round up would wrap around to 4094 and give no dots
    // at all.
    EXPECT_EQ(progressDots(0xFFFFFFFFu), 64);
}

}  // namespace
}  // namespace tb::archiver
