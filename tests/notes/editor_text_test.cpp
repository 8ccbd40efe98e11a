// The text model: the cursor position, the 20-column view shifts, the store's limit and the
// block's two homes.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/notes/editor_support.h"
#include "tests/support/program_run.h"

namespace tb::notes {
namespace {

using testing::EditorRun;

// Position 0 holds a sentinel, so an empty text already has end() at 1. Its single line has index
// 0 and is also the last, which leaves lineDown() nowhere to go.
TEST(TextModel, EmptyTextIsOneEmptyLine) {
    EditorRun run;
    EXPECT_EQ(run.editor.end(), 1);
    EXPECT_EQ(run.editor.lastLine(), 0);
    EXPECT_EQ(run.editor.text(), "");
    run.editor.lineDown();
    EXPECT_EQ(run.editor.lineIndex(), 0);
}

// The column may lie past the text while the position may not: column 30 on a line of 10
// characters gives 10 + 1 = 11, the place of the line end, and column 4 gives 4 unchanged.
TEST(TextModel, CursorBeyondTheLineStandsOnItsEnd) {
    EditorRun run("0123456789\nnext");
    run.editor.gotoColumn(30);
    run.editor.computeCursorPos();
    EXPECT_EQ(run.editor.cursorPos(), 11);  // the line end: sentinel 0 + 11
    run.editor.gotoColumn(4);
    run.editor.computeCursorPos();
    EXPECT_EQ(run.editor.cursorPos(), 4);
}

TEST(TextModel, DeletingTwoLineEndsLowersTheLastLineByTwo) {
    EditorRun run("a\nb\nc\nd");
    ASSERT_EQ(run.editor.lastLine(), 3);
    // Text starts at position 1, so "a\nb\n" fills 1 to 4. The bytes from 5 on move down to 1, and
    // the last line index drops from 3 to 1 with the two line ends.
    ASSERT_TRUE(run.editor.shiftText(5, 1));  // deletes "a\nb\n"
    EXPECT_EQ(run.editor.lastLine(), 1);
    EXPECT_EQ(run.editor.text(), "c\nd");
    EXPECT_TRUE(run.editor.flag(Changed));
}

TEST(TextModel, TheViewShiftsTwentyColumns) {
    EditorRun run(std::string(100, 'x'));
    run.editor.gotoColumn(75);
    ASSERT_EQ(run.editor.screenColumn(), 75);
    run.editor.cursorRight();  // 76: still on the screen
    EXPECT_EQ(run.editor.screenColumn(), 76);
    // Column 77 would leave the screen, so the view shifts by 20 and 77 - 20 = 57 is shown; the
    // text column itself just advances by one.
    run.editor.cursorRight();
    EXPECT_EQ(run.editor.screenColumn(), 57);
    EXPECT_EQ(run.editor.column(), 77);
    // Left from screen column 1 (column 21 of the shifted view) gives screen column 20.
    run.editor.gotoColumn(21);
    ASSERT_EQ(run.editor.screenColumn(), 1);
    run.editor.cursorLeft();
    EXPECT_EQ(run.editor.screenColumn(), 20);
    EXPECT_EQ(run.editor.column(), 20);
}

// With the sentinel, 53246 characters put end() at 53247, the highest value the store allows.
TEST(TextModel, AFullStoreRefusesOneMoreByteButAcceptsADeletion) {
    EditorRun run(std::string(53246, 'x'));
    ASSERT_EQ(run.editor.end(), 53247);
    run.type(testing::Keys("y"));
    EXPECT_EQ(run.editor.end(), 53247);
    EXPECT_EQ(run.screen(2, 24, 39), "Main buffer full");
    run.type(testing::Keys{testing::kDel});
    EXPECT_EQ(run.editor.end(), 53246);
    EXPECT_EQ(run.screen(2, 24, 48), "F1=Help; Ctrl+Z=Save&Exit");  // the message went
    // The deletion freed one byte: y takes it and z is refused, so the text begins with "yx".
    run.type(testing::Keys("yz"));
    EXPECT_EQ(run.editor.end(), 53247);
    EXPECT_EQ(run.editor.text().substr(0, 2), "yx");
}

TEST(TextModel, ABlockOf1024BytesGoesToAFile) {
    tb::testing::TempDir tmp;
    ::setenv("TMPDIR", tmp.path().c_str(), 1);
    // The lengths lie just below, on and well above the 1024-byte limit at which the block moves
    // from memory to a file.
    for (int length : {1023, 1024, 3000}) {
        std::string text;
        for (int i = 0; i < length; ++i) text += static_cast<char>('a' + i % 26);
        EditorRun run(text + "!");
        // The cursor stands on the "!", right behind the block, so both pastes land before it and
        // the text appears three times.
        run.editor.gotoColumn(length + 1);
        run.editor.computeCursorPos();
        ASSERT_TRUE(run.editor.storeBlock(1, length));
        EXPECT_EQ(run.editor.blockInFile(), length >= 1024) << length;
        EXPECT_EQ(run.editor.blockLength(), length);
        run.type(testing::Keys{testing::ctrl('U'), testing::ctrl('U')});
        EXPECT_TRUE(run.editor.text() == text + text + text + "!") << length;
        // The scratch file has no name: nothing is left in its folder.
        EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
    }
    ::unsetenv("TMPDIR");
}

TEST(TextModel, ALongBlockThatCannotGoToAFileIsNeitherCopiedNorCut) {
    ::setenv("TMPDIR", "/nonexistent/folder", 1);
    const std::string text(2000, 'q');
    EditorRun run(text + "\nend");
    // The mark at the line start and the cursor at its end enclose 2000 bytes, too many for
    // memory, and TMPDIR names a folder that does not exist. The cut must then delete nothing.
    run.type(testing::Keys{testing::ctrl('A'), testing::kEnd, testing::ctrl('P'), 'k'});
    EXPECT_EQ(run.editor.text(), text + "\nend");
    EXPECT_EQ(run.editor.blockLength(), 0);
    EXPECT_EQ(run.screen(2, 24, 41), "Block not copied: ");
    // Ctrl+Y keeps a line it cannot keep in the block.
    run.type(testing::Keys{testing::ctrl('Y')});
    EXPECT_EQ(run.editor.text(), text + "\nend");
    ::unsetenv("TMPDIR");
}

}  // namespace
}  // namespace tb::notes
