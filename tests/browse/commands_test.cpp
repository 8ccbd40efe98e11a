// The command lines the browsers build for a pick.
#include "browse/commands.h"

#include <gtest/gtest.h>

namespace tb::browse {
namespace {

TEST(CloneCommands, ForGameLisKeepTheFieldWithItsBlanks) {
    // The field is a blank and a name padded to 12 characters. The 4 blanks after GAME.LIS stay
    // and 2 more separate the next argument, which gives the 6 before logofile.
    const CloneCommands c = cloneCommands(" GAME.LIS    ");
    EXPECT_EQ(c.extractNotes, "tbcrush x   game.lis      logofile");
    EXPECT_EQ(c.extractImage, "tbcrush x   game.lis      game.img");
    EXPECT_EQ(c.write, "tbimage   game.lis    ");
}

TEST(CloneCommands, WriteCommandTakesTheDriveAndTheCopiesAsTyped) {
    const std::string write = cloneCommands(" GAME.LIS    ").write;
    struct Case {
        const char* drive;
        const char* copies;
        std::string line;
    };
    // The drive is put in lower case, but the copies go in untouched, blanks included. A drive
    // other than a or b adds nothing, so the command stays without a target.
    const Case cases[] = {
        {"a", "2", "tbimage   game.lis     a 2"},     {"a", "3", "tbimage   game.lis     a 3"},
        {"a", "", "tbimage   game.lis     a "},       {"a", "0", "tbimage   game.lis     a 0"},
        {"a", "-1", "tbimage   game.lis     a -1"},   {"B", "3", "tbimage   game.lis     b 3"},
        {"b", " 2 ", "tbimage   game.lis     b  2 "}, {"c", "3", "tbimage   game.lis    "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withCopies(write, c.drive, c.copies), c.line) << c.drive << c.copies;
}

TEST(CloneCommands, CopiesWithALetterAreRefused) {
    // Just letters are refused: an empty answer, a sign or a byte above 127 passes.
    for (const char* copies : {"3", "", "0", "-1", " ", "+2", "\x82"})
        EXPECT_TRUE(copiesAccepted(copies)) << copies;
    // "1e3" is refused for its e, although it could be read as a number.
    for (const char* copies : {"3x", "abc", "X", "1e3"})
        EXPECT_FALSE(copiesAccepted(copies)) << copies;
}

TEST(CloneCommands, NamesThatCouldBeMisreadStayTheFileListed) {
    // A leading '-' would be a switch for tbcrush; a name without an extension would get
    // ".lis" from tbcrush and be a drive letter for tbimage when it has one character.
    struct Case {
        const char* field;
        std::string notes, image, write;
    };
    // The added "./" and "." use up padding, so the name still fills 12 characters: "a." is
    // followed by 10 blanks of the field and 2 separating ones. tbimage gets the dot but not the
    // "./". The image's name takes .img in place of the old extension or the added dot.
    const Case cases[] = {
        {" -GAME.LIS   ", "tbcrush x   ./-game.lis   logofile",
         "tbcrush x   ./-game.lis   ./-game.img", "tbimage   -game.lis   "},
        {" A           ", "tbcrush x   a.            logofile", "tbcrush x   a.            a.img",
         "tbimage   a.          "},
        {" -X          ", "tbcrush x   ./-x.         logofile",
         "tbcrush x   ./-x.         ./-x.img", "tbimage   -x.         "},
        {" ABCDEFGH.LIS", "tbcrush x   abcdefgh.lis  logofile",
         "tbcrush x   abcdefgh.lis  abcdefgh.img", "tbimage   abcdefgh.lis"},
    };
    for (const Case& c : cases) {
        const CloneCommands commands = cloneCommands(c.field);
        EXPECT_EQ(commands.extractNotes, c.notes);
        EXPECT_EQ(commands.extractImage, c.image);
        EXPECT_EQ(commands.write, c.write);
    }
}

// Unlike the clone commands, the padding is dropped, so a field with trailing blanks and one
// without give the same line. The second blank before the name is the field's own first character.
// The "./" and the added dot follow the same rules as above.
TEST(PurgeCommands, OneBlankAfterXAndNoTrailingBlanks) {
    EXPECT_EQ(purgeNotesCommand(" GAME.LIS"), "tbcrush x  game.lis  logofile");
    EXPECT_EQ(purgeNotesCommand(" GAME.LIS    "), "tbcrush x  game.lis  logofile");
    EXPECT_EQ(purgeNotesCommand(" -GAME.LIS"), "tbcrush x  ./-game.lis  logofile");
    EXPECT_EQ(purgeNotesCommand(" A"), "tbcrush x  a.  logofile");
}

}  // namespace
}  // namespace tb::browse
