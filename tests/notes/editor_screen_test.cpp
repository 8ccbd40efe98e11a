// The editor's screen on the in-memory console: the frame and its colours, the status line
// with the name, flags, messages and the status text, the text area and the split window.
#include <gtest/gtest.h>

#include "tests/notes/editor_support.h"
#include "tests/support/program_run.h"

namespace tb::notes {
namespace {

using testing::ctrl;
using testing::EditorRun;
using testing::Keys;

constexpr std::uint8_t kBlackOnCyan = 0x30, kDarkGreyOnCyan = 0x38, kWhiteOnCyan = 0x3F,
                       kFrame = 0x3B;

TEST(EditorScreen, FrameStatusLineAndText) {
    Options o;
    o.fileName = "logofile";
    EditorRun run("first line\nsecond", o);
    run.type(Keys{ctrl('X')});
    const Console& con = run.terminal.console();
    EXPECT_EQ(con.cell(1, 1), (Cell{0xC9, kFrame}));
    EXPECT_EQ(con.cell(80, 1), (Cell{0xBB, kFrame}));
    EXPECT_EQ(con.cell(1, 25), (Cell{0xC8, kFrame}));
    EXPECT_EQ(con.cell(80, 25), (Cell{0xBC, kFrame}));
    EXPECT_EQ(con.cell(1, 12), (Cell{0xBA, kFrame}));
    EXPECT_EQ(con.cell(40, 25), (Cell{0xCD, kFrame}));
    EXPECT_EQ(run.screen(2, 2, 79),
              "logofile     .......  F1=Help; Ctrl+Z=Save&Exit" + std::string(31, ' '));
    EXPECT_EQ(con.cell(2, 2).attr, kDarkGreyOnCyan);
    EXPECT_EQ(con.cell(15, 2).attr, kBlackOnCyan);
    EXPECT_EQ(con.cell(24, 2).attr, kWhiteOnCyan);
    EXPECT_EQ(run.screen(3, 2, 79), "first line" + std::string(68, ' '));
    EXPECT_EQ(run.screen(4, 2, 7), "second");
    EXPECT_EQ(con.cell(2, 3).attr, kBlackOnCyan);
    EXPECT_EQ(con.cell(79, 24).attr, kBlackOnCyan);
    // The cursor: line 1, column 1 is text row 1, screen row 4.
    EXPECT_EQ(con.screenX(), 2);
    EXPECT_EQ(con.screenY(), 4);
}

TEST(EditorScreen, FlagsAndTheMessageUntilTheNextKey) {
    EditorRun run("abc");
    run.type(Keys{ctrl('O'), 'f', ctrl('N'), ctrl('P')});
    EXPECT_EQ(run.screen(2, 15, 21), ".fo...~");
    run.type(Keys{'s', 'x'});  // prefix S, then a change
    EXPECT_EQ(run.screen(2, 15, 21), "|fo....");
    run.type(Keys{ctrl('A')});
    EXPECT_EQ(run.screen(2, 24, 33), "Mark Set  ");
    run.type(Keys{ctrl('D')});
    EXPECT_EQ(run.screen(2, 24, 48), "F1=Help; Ctrl+Z=Save&Exit");
}

TEST(EditorScreen, PositionFlagShowsLineAndColumn) {
    EditorRun run("a\nb\nc");
    run.type(Keys{ctrl('O'), 'p', ctrl('X'), ctrl('X'), ctrl('D')});
    EXPECT_EQ(run.screen(2, 24, 41), "Line 3    Col 2   ");
    EXPECT_EQ(run.terminal.console().cell(29, 2).attr, kBlackOnCyan);
    EXPECT_EQ(run.terminal.console().cell(24, 2).attr, kWhiteOnCyan);
    run.type(Keys{ctrl('Q'), 'l'});
    EXPECT_EQ(run.screen(2, 24, 59), "line 3/2, col 2, char 6/6/1024+53248");
}

TEST(EditorScreen, LongLinesShowThroughTheShiftedView) {
    std::string line;
    for (int i = 0; i < 120; ++i) line += static_cast<char>('a' + i % 26);
    EditorRun run(line + "\nshort");
    run.type(Keys{ctrl('P'), 'g'} + "80\r");
    // Column 80 is beyond 76: the view shifted by 20, so row 1 starts with column 21.
    EXPECT_EQ(run.editor.screenColumn(), 60);
    EXPECT_EQ(run.screen(3, 2, 76), line.substr(20, 75));
    EXPECT_EQ(run.screen(3, 77, 79), "   ");  // at most rightMargin - 1 characters
    EXPECT_EQ(run.screen(4, 2, 10), std::string(9, ' '));
}

TEST(EditorScreen, ScrollingKeepsTheCursorInTheTextArea) {
    std::string text;
    for (int i = 1; i <= 60; ++i) text += "line " + std::to_string(i) + "\n";
    EditorRun run(text);
    run.type(Keys::times(25, ctrl('X')) + Keys{ctrl('S')});
    EXPECT_EQ(run.editor.screenRow(), 21);
    EXPECT_EQ(run.screen(24, 2, 8), "line 26");
    EXPECT_EQ(run.screen(3, 2, 7), "line 5");
    run.type(Keys{ctrl('L'), ctrl('S')});  // the line a quarter of the way down: row 5
    EXPECT_EQ(run.editor.screenRow(), 5);
    EXPECT_EQ(run.screen(8, 2, 8), "line 26");
    run.type(Keys{ctrl('Q'), 'x', ctrl('S')});
    EXPECT_EQ(run.editor.screenRow(), 21);
    EXPECT_EQ(run.screen(24, 2, 3), "  ");  // the empty last line
    // A far jump shows its target a quarter of the way down.
    run.type(Keys{ctrl('Q'), 'e', ctrl('F')} + "line 30\r");
    EXPECT_EQ(run.editor.screenRow(), 5);
    EXPECT_EQ(run.screen(8, 2, 8), "line 30");
}

TEST(EditorScreen, TheSplitWindowAndItsEnd) {
    tb::testing::TempDir dir;
    tb::testing::writeFile(dir / "n.txt", "top\r\nsecond\r\n");
    Options o;
    o.fileName = (dir / "n.txt").string();
    EditorRun run("", o);
    run.editor.beginCycle();
    run.type(Keys{ctrl('W')});  // unchanged: nothing to save, the next cycle is split
    run.editor.endCycle();
    run.editor.beginCycle();
    run.type(Keys{ctrl('X')});
    EXPECT_EQ(run.editor.rows(), 11);
    // Rows 1 to 11 keep what they showed; the status line is on window row 12.
    EXPECT_EQ(run.screen(2, 2, 20).substr(0, o.fileName.size() > 19 ? 12 : 5),
              o.fileName.substr(0, o.fileName.size() > 19 ? 12 : 5));
    EXPECT_EQ(run.screen(3, 2, 4), "top");
    EXPECT_EQ(run.screen(13, 24, 48), "F1=Help; Ctrl+Z=Save&Exit");
    EXPECT_EQ(run.screen(14, 2, 4), "top");
    EXPECT_EQ(run.screen(15, 2, 7), "second");
    EXPECT_EQ(run.terminal.console().screenY(), 15);
    // Split again: the lower half moves up.
    run.type(Keys{'x', ctrl('W'), 'n'});
    run.editor.endCycle();
    EXPECT_EQ(run.screen(2, 24, 48), "Save file (yes/no/editing");
    EXPECT_EQ(run.screen(3, 2, 4), "top");
    EXPECT_EQ(run.screen(4, 2, 8), "xsecond");
    run.editor.beginCycle();
    run.type(Keys{ctrl('P'), 'w', ctrl('D')});
    EXPECT_EQ(run.editor.rows(), 22);
    EXPECT_EQ(run.screen(2, 24, 48), "F1=Help; Ctrl+Z=Save&Exit");
    EXPECT_EQ(run.screen(4, 2, 7), "second");
    EXPECT_EQ(run.screen(13, 2, 10), std::string(9, ' '));
}

}  // namespace
}  // namespace tb::notes
