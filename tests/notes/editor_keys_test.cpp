// The editing commands as key scripts: keys in, text and cursor out.
#include <gtest/gtest.h>

#include "tests/notes/editor_support.h"

namespace tb::notes {
namespace {

using testing::Case;
using testing::check;
using testing::ctrl;
using testing::EditorRun;
using testing::Keys;

const std::string kFortyOneLines(40, '\n');

// The cursor may stand beyond the text without changing it, up to column 10000. Tab stops are 8
// columns apart (1, 9, 17), so a tab on column 9 goes to 17, and one from 9999 would reach 10001
// but is held at 10000. The 40 newlines make 41 lines, so the last index is 40, and a page up from
// there goes back 21 lines to 19.
TEST(EditorKeys, Movement) {
    const Case cases[] = {
        {"home", "abcdef", Keys::times(3, ctrl('D')) + Keys{testing::kHome}, "abcdef", 0, 1},
        {"prefix ctrl+s", "abcdef", Keys::times(3, ctrl('D')) + Keys{ctrl('P'), ctrl('S')},
         "abcdef", 0, 1},
        {"prefix S", "abcdef", Keys::times(3, ctrl('D')) + Keys{ctrl('P'), 'S'}, "abcdef", 0, 1},
        {"prefix s", "abcdef", Keys::times(3, ctrl('D')) + Keys{ctrl('Q'), 's'}, "abcdef", 0, 1},
        {"end", "abcdef", Keys{testing::kEnd}, "abcdef", 0, 7},
        {"arrows", "ab\ncd\nef",
         Keys{testing::kDown, testing::kDown, testing::kRight, testing::kUp, testing::kRight,
              testing::kLeft},
         "ab\ncd\nef", 1, 2},
        {"column kept up and down", "abcdef\n\nxy",
         Keys::times(5, ctrl('D')) + Keys{ctrl('X'), ctrl('X')}, "abcdef\n\nxy", 2, 6},
        {"first and last line", "a\nb\nc\nd", Keys{ctrl('Q'), 'x', ctrl('Q'), 'e', ctrl('Q'), 'x'},
         "a\nb\nc\nd", 3, 1},
        {"goto line", "a\nb\nc\nd", Keys{ctrl('G')} + "3\r", "a\nb\nc\nd", 2, 1},
        {"goto line cancelled still goes", "a\nb\nc\nd",
         Keys{ctrl('G')} + "2\r" + Keys{ctrl('X'), ctrl('X'), ctrl('G'), 27}, "a\nb\nc\nd", 1, 1},
        {"goto line without a number", "a\nb", Keys{ctrl('X'), ctrl('G')} + "x\r", "a\nb", 0, 1},
        {"goto column", "abc", Keys{ctrl('P'), 'g'} + "40\r", "abc", 0, 40},
        {"goto column past the last", "abc", Keys{ctrl('P'), 'g'} + "99999\r", "abc", 0, 10000},
        {"page down stops at the last line", kFortyOneLines, Keys{ctrl('V'), ctrl('V')},
         kFortyOneLines, 40, 1},
        {"page up", kFortyOneLines, Keys{ctrl('V'), ctrl('V'), ctrl('P'), 'v'}, kFortyOneLines, 19,
         1},
        {"tab", "", Keys{'\t', '\t'}, "", 0, 17},
        {"tab from a stop", "", Keys{ctrl('P'), 'g'} + "9\r" + Keys{'\t'}, "", 0, 17},
        {"tab stops at the last column", "", Keys{ctrl('P'), 'g'} + "9999\r" + Keys{'\t'}, "", 0,
         10000},
    };
    for (const Case& c : cases) check(c);
}

// With " bcde" this makes 74 characters, so one more key fills column 75 and brings the cursor to
// the default margin, 76. The word "bcdef" then moves down whole and the cursor lands on column 6.
const std::string k69(69, 'a');

TEST(EditorKeys, TypingAndNewLines) {
    // Virtual space is filled with blanks only when a character is typed there: x at column 20
    // after ten characters gets nine blanks before it, while Enter or prefix i adds none. Prefix m
    // stores the next key as text, so Enter becomes byte 13 instead of splitting the line. The
    // literals with \x82 are cut in two because the following c, d and e are hex digits and would
    // join the escape.
    const Case cases[] = {
        {"insert", "ac", Keys{ctrl('D')} + "b", "abc", 0, 3},
        {"typing in virtual space", "0123456789", Keys{ctrl('P'), 'g'} + "20\rx",
         "0123456789         x", 0, 21},
        {"overwrite", "abc", Keys{testing::kIns} + "xy", "xyc", 0, 3},
        {"overwrite at the line end inserts", "ab\ncd", Keys{ctrl('N')} + "xyz", "xyz\ncd", 0, 4},
        {"byte above 127 typed", "", Keys{0x82}, "\x82", 0, 2},
        {"literal control code", "", Keys{ctrl('P'), 'm', ctrl('A'), ctrl('Q'), 'P', 13}, "\x01\r",
         0, 3},
        {"a digit after the prefix chooses a letter's row", "", Keys{ctrl('P'), '-', 'q'}, "q", 0,
         2},
        {"a code outside a..z after the prefix does nothing", "ab",
         Keys{ctrl('P'), '[', ctrl('P'), 0xE1}, "ab", 0, 1},
        {"prefix q and y do nothing", "ab", Keys{ctrl('P'), 'q', ctrl('P'), 'y'}, "ab", 0, 1},
        {"codes 29 to 31 do nothing", "ab", Keys{29, 30, 31}, "ab", 0, 1},
        {"enter splits", "abcd", Keys{ctrl('D'), ctrl('D'), '\r'}, "ab\ncd", 1, 1},
        {"enter in virtual space adds an empty line", "ab", Keys{ctrl('P'), 'g'} + "9\r\r", "ab\n",
         1, 1},
        {"enter in overwrite moves down", "ab\ncd", Keys{ctrl('N'), ctrl('D'), '\r'}, "ab\ncd", 1,
         1},
        {"enter in overwrite on the last line", "ab", Keys{ctrl('N'), ctrl('D'), '\r'}, "ab", 0, 1},
        {"prefix i inserts blanks", "ab", Keys{ctrl('D'), ctrl('P'), 'i'}, "a       b", 0, 9},
        {"prefix i in virtual space inserts nothing", "ab",
         Keys{ctrl('P'), 'g'} + "5\r" + Keys{ctrl('P'), 'i'}, "ab", 0, 9},
        {"wrap at 76", k69 + " bcde", Keys{ctrl('O'), 'f', testing::kEnd} + "f", k69 + "\nbcdef", 1,
         6},
        {"wrap a word without blanks", std::string(74, 'w'),
         Keys{ctrl('O'), 'f', testing::kEnd} + "xy", std::string(74, 'w') + "x\ny", 1, 2},
        {"wrap keeps a byte above 127 in its word",
         k69 + " \x82"
               "cde",
         Keys{ctrl('O'), 'F', testing::kEnd} + "f",
         k69 + "\n\x82"
               "cdef",
         1, 6},
        {"no wrap with the flag off", k69 + " bcde", Keys{testing::kEnd} + "fgh", k69 + " bcdefgh",
         0, 78},
    };
    for (const Case& c : cases) check(c);
}

TEST(EditorKeys, Deletions) {
    // Backspace over blanks goes back to the previous tab stop, or to the nearest non-blank if
    // that comes first: from column 13, four blanks go and the cursor stops at 9, but after
    // "abcdefghij" it stops at 11. Ctrl+T on a word also takes the blanks after it; on a blank it
    // takes just the blanks, so "foo  bar" becomes "foobar".
    const Case cases[] = {
        {"backspace", "abc", Keys{testing::kEnd, 8}, "ab", 0, 3},
        {"backspace over blanks to a tab stop", "abcdefgh    x",
         Keys{ctrl('P'), 'g'} + "13\r" + Keys{8}, "abcdefghx", 0, 9},
        {"backspace over blanks to the line start", "    x", Keys{ctrl('P'), 'g'} + "5\r" + Keys{8},
         "x", 0, 1},
        {"backspace over blanks stops at a non-blank", "abcdefghij  x",
         Keys{ctrl('P'), 'g'} + "13\r" + Keys{8}, "abcdefghijx", 0, 11},
        {"backspace from virtual space", "abc", Keys{ctrl('P'), 'g'} + "9\r" + Keys{8}, "ab", 0, 3},
        {"backspace at column 1 joins", "ab\ncd", Keys{ctrl('X'), 8}, "abcd", 0, 3},
        {"backspace at the start does nothing", "ab", Keys{8}, "ab", 0, 1},
        {"del", "abc", Keys{testing::kDel}, "bc", 0, 1},
        {"del at the line end joins", "ab\ncd", Keys{testing::kEnd, testing::kDel}, "abcd", 0, 3},
        {"del in virtual space joins at the line end", "ab\ncd",
         Keys{ctrl('P'), 'g'} + "6\r" + Keys{ctrl('P'), 'h'}, "abcd", 0, 3},
        {"del on the last line end does nothing", "ab", Keys{testing::kEnd, testing::kDel}, "ab", 0,
         3},
        {"word", "foo  bar", Keys{ctrl('T')}, "bar", 0, 1},
        {"word from a blank takes the blanks", "foo  bar",
         Keys{testing::kEnd} + Keys::times(5, ctrl('S')) + Keys{ctrl('T')}, "foobar", 0, 4},
        {"word with a byte above 127", "a\x82z b", Keys{ctrl('T')}, "b", 0, 1},
        {"word at the line end joins", "ab\ncd", Keys{testing::kEnd, ctrl('T')}, "abcd", 0, 3},
        {"to the line end", "abcd\nef", Keys{ctrl('D'), ctrl('P'), 't'}, "a\nef", 0, 2},
        {"to the line end at its end joins", "ab\nef", Keys{testing::kEnd, ctrl('P'), 'T'}, "abef",
         0, 3},
        {"line", "ab\ncd\nef", Keys{ctrl('D'), ctrl('Y')}, "cd\nef", 0, 1},
        {"the last line is not deleted", "ab\ncd", Keys{ctrl('X'), ctrl('Y')}, "ab\ncd", 1, 1},
    };
    for (const Case& c : cases) check(c);
}

TEST(EditorKeys, DeletedLineBecomesTheBlock) {
    EditorRun run("ab\ncd\n");
    // Ctrl+Y removes "ab" with its line end, Ctrl+X moves to the empty last line, and Ctrl+U
    // inserts the block there. The length of 3 includes the line end.
    run.type(Keys{ctrl('Y'), ctrl('X'), ctrl('U')});
    EXPECT_EQ(run.editor.text(), "cd\nab\n");
    EXPECT_EQ(run.editor.blockLength(), 3);
}

TEST(EditorKeys, ReformatsAParagraph) {
    // Three lines of 30 characters then an empty line: joined with single blanks, wrapped at
    // the margin, the empty line and what follows kept.
    const std::string a(30, 'a'), b(30, 'b'), c(30, 'c');
    // The first two lines joined make 61 characters; a blank and the third would make 92, past the
    // margin of 76, so the third starts a new line. The cursor ends behind it, at column 31.
    EditorRun run(a + "\n" + b + "\n" + c + "\n\nnext");
    run.type(Keys{ctrl('B')});
    EXPECT_EQ(run.editor.text(), a + " " + b + "\n" + c + "\n\nnext");
    EXPECT_EQ(run.editor.lineIndex(), 1);
    EXPECT_EQ(run.editor.column(), 31);
    EXPECT_EQ(run.editor.lastLine(), 3);
}

TEST(EditorKeys, SwitchesFlagsByLetter) {
    for (int key : {int{'f'}, int{'F'}, ctrl('F')}) {
        // A new editor for each form of the letter starts with the flag off, so the first switch
        // must set it and the second clear it.
        EditorRun run;
        run.type(Keys{ctrl('O'), key});
        EXPECT_TRUE(run.editor.flag(Wrap)) << key;
        run.type(Keys{ctrl('O'), key});
        EXPECT_FALSE(run.editor.flag(Wrap)) << key;
    }
    EditorRun run;
    run.type(Keys{ctrl('O'), 'c', ctrl('O'), 'p', ctrl('O'), 'x'});
    EXPECT_TRUE(run.editor.flag(CaseSensitive));
    EXPECT_TRUE(run.editor.flag(Position));
    EXPECT_FALSE(run.editor.flag(Wrap));
    // This leaves the prefix pending at the end, which check forbids, so it could not be a table
    // row.
    run.type(Keys{ctrl('O'), '~'});
    EXPECT_TRUE(run.editor.flag(Prefix));  // the tilde is the command prefix
}

TEST(EditorKeys, RightMarginOnlyFrom21To79) {
    struct {
        const char* typed;
        int margin;
    } const cases[] = {{"60", 60}, {"21", 21}, {"79", 79}, {"20", 76}, {"80", 76}, {"x", 76}};
    for (const auto& c : cases) {
        // Starting from the default margin each time, a refused number such as 20 or 80 shows as
        // 76 and not as the margin of the row before.
        EditorRun run;
        run.type(Keys{ctrl('P'), 'b'} + c.typed + "\r");
        EXPECT_EQ(run.editor.rightMargin(), c.margin) << c.typed;
    }
}

TEST(EditorKeys, PromptFieldsKeepTheirTextAndStopAtTheirSize) {
    EditorRun run(std::string(30, '\n'));
    // "Goto line" holds five characters: the sixth and seventh are not stored.
    run.type(Keys{ctrl('G')} + "0001234\r");
    EXPECT_EQ(run.editor.lineIndex(), 11);
    // The field keeps "00012": Enter alone goes there again; Backspace steps back first.
    run.type(Keys{ctrl('Q'), 'e', ctrl('G'), '\r'});
    EXPECT_EQ(run.editor.lineIndex(), 11);
    run.type(Keys{ctrl('G'), 8, '\r'});
    EXPECT_EQ(run.editor.lineIndex(), 0);  // "0001"
    // The field holds four characters, so the fifth Backspace meets its start. Esc still performs
    // the jump.
    run.type(Keys{ctrl('G'), 8, 8, 8, 8, 8, 27});
    EXPECT_EQ(run.editor.lineIndex(), 0);  // stepped back to the start: the old "0001" stays
    // Backspace drops the 1 of "0001" before the 7 is added; without it the field would read
    // "00017" and lead to index 16.
    run.type(Keys{ctrl('G'), 8, '7', '\r'});
    EXPECT_EQ(run.editor.lineIndex(), 6);  // "0007"
}

}  // namespace
}  // namespace tb::notes
