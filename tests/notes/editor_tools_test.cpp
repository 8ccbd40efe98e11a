// Search, replace, the block, the macro, the user's commands and help, as key scripts.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/notes/editor_support.h"
#include "tests/support/in_folder.h"
#include "tests/support/program_run.h"

namespace tb::notes {
namespace {

using testing::Case;
using testing::check;
using testing::ctrl;
using testing::EditorRun;
using testing::Keys;

TEST(EditorTools, SearchAndReplace) {
    const Case cases[] = {
        {"forward", "abc\nxx abc", Keys{ctrl('F')} + "abc\r", "abc\nxx abc", 1, 4},
        {"forward finds one right after the cursor", "aabc", Keys{ctrl('F')} + "abc\r", "aabc", 0,
         2},
        {"backward from the first character finds nothing", "abc abc",
         Keys{ctrl('P'), 'f'} + "abc\r", "abc abc", 0, 1},
        {"backward", "abc abc", Keys{testing::kEnd, ctrl('P'), 'f'} + "abc\r", "abc abc", 0, 5},
        {"case off finds abc for ABC", "xx abc", Keys{ctrl('F')} + "ABC\r", "xx abc", 0, 4},
        {"case on does not", "xx abc", Keys{ctrl('O'), 'c', ctrl('F')} + "ABC\r", "xx abc", 0, 1},
        {"no match across lines", "ab\ncd", Keys{ctrl('F')} + "bc\r", "ab\ncd", 0, 1},
        {"cancelled search", "xx abc", Keys{ctrl('F')} + "abc" + Keys{27}, "xx abc", 0, 1},
        {"replace once", "xx cat cat", Keys{ctrl('F')} + "cat\r" + Keys{ctrl('R')} + "dog\r",
         "xx dog cat", 0, 4},
        {"replace everywhere", "cat cat",
         Keys{ctrl('P'), 'r'} + Keys{} /* no search yet */ + Keys{ctrl('F')} + "cat\r" +
             Keys{ctrl('Q'), 's'} + Keys{ctrl('P'), 'r'} + "dog\r",
         "dog dog", 0, 5},
        {"replace everywhere over lines", "a cat\ncat b\nno",
         Keys{ctrl('F')} + "cat\r" + Keys{ctrl('P'), 'R'} + "dog\r", "a dog\ndog b\nno", 1, 1},
        {"replace where the search text does not stand", "xx cat",
         Keys{ctrl('F')} + "cat\r" + Keys{ctrl('Q'), 's', ctrl('R')}, "xx cat", 0, 1},
        {"a replacement holding the search text is not found again", "a a",
         Keys{ctrl('F')} + "a\r" + Keys{ctrl('Q'), 's', ctrl('R'), 27, ctrl('Q'), 'r'} + "ba\r",
         "ba ba", 0, 4},
        {"a prefix digit chooses replace everywhere", "x cat cat",
         Keys{ctrl('F')} + "cat\r" + Keys{ctrl('P'), '2'} + "dog\r", "x dog dog", 0, 7},
    };
    for (const Case& c : cases) check(c);
}

TEST(EditorTools, AReplacementBeginningWithTheSearchTextBlocksTheNextReplace) {
    EditorRun run("cat cat");
    run.type(Keys{ctrl('F')} + "at\r" + Keys{ctrl('R')} + "att\r");  // "catt cat"
    ASSERT_EQ(run.editor.text(), "catt cat");
    run.type(Keys{ctrl('F')} + "at\r");  // on the second "at"
    ASSERT_EQ(run.editor.column(), 7);
    run.type(Keys{ctrl('R')} + "zz");  // refused before its prompt: "zz" is typed as text
    EXPECT_EQ(run.editor.text(), "catt czzat");
}

TEST(EditorTools, MarkCopyCutPaste) {
    const Case cases[] = {
        {"copy and paste", "abcdef",
         Keys{ctrl('D'), ctrl('A'), ctrl('D'), ctrl('D'), ctrl('K'), testing::kEnd, ctrl('U')},
         "abcdefbc", 0, 9},
        {"cut", "abcdef", Keys{ctrl('D'), ctrl('A'), ctrl('D'), ctrl('D'), ctrl('P'), 'k'}, "adef",
         0, 2},
        {"paste two lines at column 1 moves after them", "l1\nl2\nrest",
         Keys{ctrl('A'), ctrl('X'), ctrl('X'), ctrl('K'), ctrl('U')}, "l1\nl2\nl1\nl2\nrest", 4, 1},
        {"paste one line at column 1 stays at its start", "l1\nrest",
         Keys{ctrl('A'), ctrl('X'), ctrl('K'), ctrl('U')}, "l1\nl1\nrest", 1, 1},
        {"paste mid-line moves to the end", "ab\ncd",
         Keys{ctrl('A'), ctrl('X'), ctrl('K'), ctrl('D'), ctrl('U')}, "ab\ncab\nd", 2, 1},
        {"nothing without the mark before the cursor", "abc",
         Keys{testing::kEnd, ctrl('S'), ctrl('A'), testing::kHome, ctrl('K'), ctrl('U')}, "abc", 0,
         1},
        {"mark in virtual space is refused", "abc",
         Keys{ctrl('D'), ctrl('A'), ctrl('P'), 'g'} + "9\r" +
             Keys{ctrl('A'), ctrl('Q'), 'd', ctrl('K'), ctrl('U')},
         "abcbc", 0, 6},
    };
    for (const Case& c : cases) check(c);
}

TEST(EditorTools, MarkMessages) {
    EditorRun run("abc");
    run.type(Keys{testing::kEnd, ctrl('A')});
    EXPECT_EQ(run.screen(2, 24, 35), "Invalid Pos.");
    EXPECT_EQ(run.editor.mark(), 1);
    run.type(Keys{ctrl('S'), ctrl('A')});
    EXPECT_EQ(run.screen(2, 24, 31), "Mark Set");
    EXPECT_EQ(run.editor.mark(), 3);
}

// The editor's names are relative to the current folder, as on the suite's command lines.
using tb::testing::InFolder;

TEST(EditorTools, WritesTheBlockToAFile) {
    InFolder folder;
    EditorRun run("one\ntwo\nthree");
    // From the mark in "one" to column 2 of "three": the cursor's line is written whole.
    run.type(Keys{ctrl('D'), ctrl('A'), ctrl('X'), ctrl('X'), ctrl('D'), ctrl('P'), 'u'} +
             "part.txt\r");
    EXPECT_EQ(tb::testing::readFile("part.txt"), "ne\r\ntwo\r\nthree\r\n");
    // At column 1 the cursor's line is not written; the field kept the name.
    run.type(Keys{ctrl('Q'), 's', ctrl('P'), 'u', '\r'});
    EXPECT_EQ(tb::testing::readFile("part.txt"), "ne\r\ntwo\r\n");
    // A file that cannot be made is not written, and the reason is shown.
    run.type(Keys{ctrl('P'), 'u'} + "no/x\r");
    EXPECT_EQ(run.screen(2, 24, 36), "Not written: ");
    // Without the mark before the cursor there is no prompt.
    run.type(Keys{ctrl('Q'), 'e', ctrl('P'), 'u'});
    EXPECT_EQ(run.screen(2, 24, 48), "F1=Help; Ctrl+Z=Save&Exit");
}

TEST(EditorTools, RecordsAndReplaysAMacro) {
    EditorRun run("ab\ncd");
    run.type(Keys{ctrl('X'), ctrl('P'), 'j', ctrl('E'), 'x', ctrl('Z')});
    EXPECT_EQ(run.screen(2, 24, 38), "^Z to end: ^Ex ");
    EXPECT_EQ(run.editor.macro(), "\x05x");
    EXPECT_EQ(run.editor.text(), "ab\ncd");  // recording does not run the keys
    run.type(Keys{ctrl('J')});
    EXPECT_EQ(run.editor.text(), "xab\ncd");
    EXPECT_EQ(run.editor.lineIndex(), 0);
    EXPECT_EQ(run.editor.column(), 2);
}

TEST(EditorTools, AMacroNeverReplaysItselfAndHoldsFiftyNineCodes) {
    EditorRun run;
    run.type(Keys{ctrl('P'), 'j', 'a', ctrl('J'), ctrl('Z'), ctrl('J')});
    EXPECT_EQ(run.editor.text(), "a");
    run.type(Keys{ctrl('P'), 'j'} + Keys::times(70, 'b') + Keys{ctrl('Z')});
    EXPECT_EQ(run.editor.macro(), std::string(59, 'b'));
    run.type(Keys{ctrl('J')});
    EXPECT_EQ(run.editor.text(), "a" + std::string(59, 'b'));
}

TEST(EditorTools, RunsCommandsAndSetsTheMarginBack) {
    std::vector<std::string> ran;
    EditorRun run("echo from the line " + std::string(40, 'x'), {},
                  [&](Terminal*, std::string_view line) {
                      ran.emplace_back(line);
                      return 0;
                  });
    run.type(Keys{ctrl('P'), 'b'} + "40\r");
    ASSERT_EQ(run.editor.rightMargin(), 40);
    run.type(Keys{ctrl('C')} + "ls -l\r" + "k");  // k: the key after the command
    EXPECT_EQ(run.editor.rightMargin(), 76);
    run.type(Keys{ctrl('P'), 'c', ' '});
    // Prefix C takes the current line, cut at the command field's 39 characters.
    EXPECT_EQ(ran, (std::vector<std::string>{"ls -l", "echo from the line xxxxxxxxxxxxxxxxxxxx"}));
    EXPECT_EQ(run.editor.text(), "echo from the line " + std::string(40, 'x'));
    run.type(Keys{ctrl('C'), 27});  // cancelled: nothing runs
    EXPECT_EQ(ran.size(), 2u);
}

TEST(EditorTools, HelpWaitsForAKey) {
    EditorRun run("text");
    run.terminal.pushKey(testing::kF1);
    run.terminal.pushKey('q');  // the key that ends the help is not typed
    run.editor.step();
    EXPECT_EQ(run.screen(3, 2, 66),
              "   apply to all normal keyboard functions; without F1..F12 keys. ");
    EXPECT_EQ(run.screen(4, 2, 33), "   Press any key to continue... ");
    run.type(Keys{'z'});
    EXPECT_EQ(run.editor.text(), "ztext");
    EXPECT_EQ(run.screen(2, 24, 48), "F1=Help; Ctrl+Z=Save&Exit");
    // End translates to a prefixed command; ending the help with it leaves no prefix behind.
    run.type(Keys{testing::kF1, testing::kEnd, 'y'});
    EXPECT_EQ(run.editor.text(), "zytext");
}

}  // namespace
}  // namespace tb::notes
