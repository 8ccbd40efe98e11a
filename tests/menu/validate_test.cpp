// The answers TARNBOX accepts and refuses: disk file names, patterns, sort keys, drives.
#include "menu/validate.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace tb::menu {
namespace {

using Outcome = FileNameCheck::Outcome;

// Runs tables of typed answers through the checks for file names, patterns, sort keys and drives,
// and compares outcome, result and message. Most checks take two inputs: the text after
// cleanAnswer has lower-cased it and dropped its white space, and the count of characters typed
// before that. Both can decide the outcome, so the tables derive them from one typed string.
// Whether a file exists is answered by a callback, so no disk is touched.
struct NameCase {
    std::string typed;  // the keys typed before Enter
    Outcome outcome;
    std::string nameOrMessage;  // Accepted: the name; Refused: the message
};

class FileNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(FileNameTest, FollowsTheTestsInTheirOrder) {
    const NameCase& c = GetParam();
    // The set holds finished names, in lower case and with an extension, because the callback is
    // asked about those: "Taken" is looked up as "taken.lis".
    std::set<std::string> existing{"taken.lis", "old.x"};
    int asked = 0;
    // The count comes from the uncleaned string: " esc" is cleaned to "esc" but counts 4, so it is
    // accepted as a name instead of leaving.
    FileNameCheck r = checkFileName(cleanAnswer(c.typed), static_cast<int>(c.typed.size()),
                                    [&](std::string_view n) {
                                        ++asked;
                                        return existing.count(std::string(n)) > 0;
                                    });
    ASSERT_EQ(r.outcome, c.outcome) << "typed '" << c.typed << "'";
    if (c.outcome == Outcome::Accepted) {
        EXPECT_EQ(r.name, c.nameOrMessage);
        // A typed dot means the user chose the extension: "image" becomes "image.lis" with the
        // flag set, "abcdefghi.x" stays as typed with it clear.
        EXPECT_EQ(r.addedExtension, c.typed.find('.') == std::string::npos);
    }
    if (c.outcome == Outcome::Refused) {
        EXPECT_EQ(r.message, c.nameOrMessage);
    }
    // The existence of a file is asked only of a name that passed every other test.
    bool reachedLastTest = c.outcome == Outcome::Accepted || r.message == msg::Exists;
    EXPECT_EQ(asked, reachedLastTest ? 1 : 0);
}

// Rows that fail in two ways pin the order of the tests: "a1&" reports the digit, "ab&." the bad
// character, and 13 letters followed by Esc leave although 14 were typed. The limit of eight
// applies to a name without a dot, so "abcdefghi" is refused but "abcdefghi.x" passes.
INSTANTIATE_TEST_SUITE_P(
    Table, FileNameTest,
    ::testing::Values(
        NameCase{"", Outcome::Refused, std::string(msg::TypeAgain)},
        NameCase{"abcdefghijklm", Outcome::Refused, std::string(msg::TypeAgain)},  // 13 typed
        NameCase{"abcdefgh.lis", Outcome::Accepted, "abcdefgh.lis"},               // 12 typed
        NameCase{"esc", Outcome::Leave, ""}, NameCase{"ESC", Outcome::Leave, ""},
        NameCase{"Esc", Outcome::Leave, ""},
        NameCase{" esc", Outcome::Accepted, "esc.lis"},  // typed count 4
        NameCase{"esc1", Outcome::Refused, std::string(msg::NoDigits)},
        NameCase{"My Disk", Outcome::Accepted, "mydisk.lis"},
        NameCase{"a-b_c", Outcome::Accepted, "a-b_c.lis"},
        NameCase{"a&b", Outcome::Refused, std::string(msg::InvalidName)},
        NameCase{"a1&", Outcome::Refused, std::string(msg::NoDigits)},  // digits come first
        NameCase{"abcdefgh", Outcome::Accepted, "abcdefgh.lis"},
        NameCase{"abcdefghi", Outcome::Refused, std::string(msg::MaxEight)},
        NameCase{"abcdefghi.x", Outcome::Accepted, "abcdefghi.x"},
        NameCase{"abcdefghi.", Outcome::Refused, std::string(msg::TypeAgain)},
        NameCase{"disk.", Outcome::Refused, std::string(msg::TypeAgain)},
        NameCase{"ab&.", Outcome::Refused, std::string(msg::InvalidName)},
        NameCase{"game.img", Outcome::Refused, std::string(msg::NoImg)},
        NameCase{"x.imgz", Outcome::Refused, std::string(msg::NoImg)},
        NameCase{"image", Outcome::Accepted, "image.lis"},
        NameCase{"img", Outcome::Accepted, "img.lis"},
        NameCase{"Taken", Outcome::Refused, std::string(msg::Exists)},
        NameCase{"old.x", Outcome::Refused, std::string(msg::Exists)},
        // The Esc key leaves, also after other characters; typing esc only as the whole answer.
        NameCase{"\x1B", Outcome::Leave, ""}, NameCase{"ab\x1B", Outcome::Leave, ""},
        NameCase{"abcdefghijklm\x1B", Outcome::Leave, ""},
        NameCase{"abesc", Outcome::Accepted, "abesc.lis"},
        // Refused as well: a switch word for the children, a path separator, control keys,
        // and an answer of blanks only.
        NameCase{"-rf", Outcome::Refused, std::string(msg::InvalidName)},
        NameCase{"-", Outcome::Refused, std::string(msg::InvalidName)},
        NameCase{"a\\b", Outcome::Refused, std::string(msg::InvalidName)},
        NameCase{"a\x01z", Outcome::Refused, std::string(msg::InvalidName)},
        NameCase{"a\x7F", Outcome::Refused, std::string(msg::InvalidName)},
        NameCase{"   ", Outcome::Refused, std::string(msg::TypeAgain)}));

// The table compares addedExtension for accepted names only. Here the callback says yes to any
// name, so "taken" gets its extension, fails the last test and must still come back with the flag
// set.
TEST(FileName, ExtensionAddedIsReportedAlsoWhenALaterTestRefuses) {
    FileNameCheck r = checkFileName("taken", 5, [](std::string_view) { return true; });
    EXPECT_EQ(r.outcome, Outcome::Refused);
    EXPECT_EQ(r.message, msg::Exists);
    EXPECT_TRUE(r.addedExtension);
}

// An empty answer selects the default, but three blanks are refused although both clean to an
// empty string; the typed count tells them apart.
TEST(Pattern, AcceptsOnlyStarDotFormsOfThreeToFiveCharacters) {
    using P = PatternCheck::Outcome;
    struct Case {
        std::string typed;
        P outcome;
        std::string pattern;
    };
    const Case cases[] = {
        {"", P::Default, "*.lis"},      {"*.*", P::Pattern, "*.*"},     {"*.l", P::Pattern, "*.l"},
        {"*.lis", P::Pattern, "*.lis"}, {"*.LIS", P::Pattern, "*.lis"}, {" *.l", P::Pattern, "*.l"},
        {"*", P::Refused, ""},          {"lis", P::Refused, ""},        {"*.", P::Refused, ""},
        {"*.list", P::Refused, ""},     {"a*.l", P::Refused, ""},       {"   ", P::Refused, ""},
        {"esc", P::Leave, ""},          {"ESC", P::Leave, ""},          {"\x1B", P::Leave, ""},
        {"*.\x1B", P::Leave, ""},       {"*.esc", P::Pattern, "*.esc"},
    };
    for (const Case& c : cases) {
        PatternCheck r = checkPattern(cleanAnswer(c.typed), static_cast<int>(c.typed.size()));
        EXPECT_EQ(r.outcome, c.outcome) << "typed '" << c.typed << "'";
        if (c.outcome == P::Pattern || c.outcome == P::Default) {
            EXPECT_EQ(r.pattern, c.pattern) << "typed '" << c.typed << "'";
        }
    }
}

TEST(Sort, DateOrderOnlyForD) {
    EXPECT_EQ(sortSuffixFor('d'), "  ddd");
    EXPECT_EQ(sortSuffixFor('D'), "  ddd");
    // The braces make each key an int, as a braced list in a range-for needs a single type. Enter
    // (13), Esc (27) and 0 get the same suffix as n.
    for (int key : {int{'n'}, int{'N'}, 13, int{'x'}, 0, 27})
        EXPECT_EQ(sortSuffixFor(key), "  nnn") << key;
}

TEST(Drive, EmptyMeansAAndOneLetterIsNeeded) {
    struct Case {
        std::string typed;
        // Zero is a real answer, drive a, so a missing drive has to be nullopt.
        std::optional<int> drive;
        std::string_view message;
    };
    // The cleaned letter is judged before the typed count: two blanks clean to nothing and get
    // DriveAorB, while "a " cleans to a good letter and then fails with OneLetter because 2
    // characters were typed.
    const Case cases[] = {
        {"", 0, {}},
        {"a", 0, {}},
        {"A", 0, {}},
        {"b", 1, {}},
        {"B", 1, {}},
        {"c", std::nullopt, msg::DriveAorB},
        {"ab", std::nullopt, msg::DriveAorB},
        {"  ", std::nullopt, msg::DriveAorB},
        {"a ", std::nullopt, msg::OneLetter},
        {" b", std::nullopt, msg::OneLetter},
    };
    for (const Case& c : cases) {
        DriveCheck r = checkDrive(cleanAnswer(c.typed), static_cast<int>(c.typed.size()));
        EXPECT_EQ(r.drive, c.drive) << "typed '" << c.typed << "'";
        EXPECT_EQ(r.message, c.message) << "typed '" << c.typed << "'";
    }
}

TEST(CleanAnswer, LowerCasesAsciiOnlyAndDropsWhiteSpace) {
    EXPECT_EQ(cleanAnswer("My\tDisk\r "), "mydisk");
    // The X shows that lower-casing carries on past the high bytes; not being a hex digit, it also
    // ends the escape before it.
    EXPECT_EQ(cleanAnswer("\x8E\x99X"), "\x8E\x99x");  // code page 437 letters stay as typed
}

}  // namespace
}  // namespace tb::menu
