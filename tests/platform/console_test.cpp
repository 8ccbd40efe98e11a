// The console model: window positions, writing with wrap and scroll, the four acting codes,
// clearing, inserting, rectangles, attributes, stream output, and the code page 437 table.
#include "platform/console.h"

#include <gtest/gtest.h>

#include <string>

namespace tb {
namespace {

// A console whose every cell shows its own position: character 'A' + (column + row) % 26,
// attribute 0x1F.
Console patterned() {
    // Neighbouring rows differ by one letter in every column, so a row that moved by one shows up
    // in a comparison. The console is returned by value, and tests call this again to get an
    // untouched copy to compare with.
    Console c;
    for (int y = 1; y <= 25; ++y) {
        for (int x = 1; x <= 80; ++x)
            c.setCell(x, y, Cell{static_cast<std::uint8_t>('A' + (x + y) % 26), 0x1F});
    }
    return c;
}

std::string rowPart(const Console& c, int row, int from, int to) {
    // Turns the 1-based columns, both included, into an offset and a length: 11 to 15 becomes
    // offset 10 and length 5.
    return c.rowText(row).substr(static_cast<std::size_t>(from - 1),
                                 static_cast<std::size_t>(to - from + 1));
}

TEST(Console, IgnoresPositionsOutsideTheWindow) {
    Console c;
    c.setWindow(Rect{11, 6, 30, 10});  // 20 x 5
    c.gotoXY(4, 3);
    // Each point is just outside the 20 x 5 window, though some, such as (21, 1), are still on the
    // screen. Such a move is ignored as a whole: the cursor is not clamped, and a valid coordinate
    // of the pair is not used either.
    struct Case {
        int x, y;
    } outside[] = {{0, 1}, {1, 0}, {21, 1}, {1, 6}, {-3, 2}, {21, 6}};
    for (auto p : outside) {
        c.gotoXY(p.x, p.y);
        EXPECT_EQ(c.whereX(), 4) << p.x << "," << p.y;
        EXPECT_EQ(c.whereY(), 3) << p.x << "," << p.y;
    }
    // The far corner is still valid: 11 + 20 - 1 gives screen column 30 and 6 + 5 - 1 gives row
    // 10.
    c.gotoXY(20, 5);
    EXPECT_EQ(c.screenX(), 30);
    EXPECT_EQ(c.screenY(), 10);
}

TEST(Console, RefusesWindowsBeyondTheScreenOrEmpty) {
    Console c;
    const Rect good{5, 5, 10, 10};
    c.setWindow(good);
    // Three of these reach over an edge of the screen and two have their sides or their top and
    // bottom swapped. A refused window leaves the earlier one in force.
    for (Rect bad : {Rect{0, 1, 10, 10}, Rect{1, 1, 81, 25}, Rect{1, 1, 80, 26}, Rect{10, 5, 9, 8},
                     Rect{3, 9, 4, 8}}) {
        c.setWindow(bad);
        EXPECT_EQ(c.window(), good);
    }
}

TEST(Console, WritesWithWrapAndScrollInsideTheWindow) {
    Console c = patterned();
    c.setWindow(Rect{11, 6, 15, 7});  // 5 x 2
    c.setAttribute(0x4E);
    c.write("abcdefg");  // wraps after "abcde"
    EXPECT_EQ(rowPart(c, 6, 11, 15), "abcde");
    EXPECT_EQ(rowPart(c, 7, 11, 12), "fg");
    EXPECT_EQ(c.cell(12, 7).attr, 0x4E);
    EXPECT_EQ(c.whereX(), 3);
    // Three more characters fill columns 3 to 5 of the last row. The scroll comes with the tenth
    // character and not with the next one written, so the bottom row is already blank and the
    // cursor is at its start.
    c.write("hij");  // fills the last cell: the window scrolls at once
    EXPECT_EQ(rowPart(c, 6, 11, 15), "fghij");
    EXPECT_EQ(rowPart(c, 7, 11, 15), "     ");
    // The row that scrolls in takes the current attribute, not the one the cells had before.
    EXPECT_EQ(c.cell(11, 7).attr, 0x4E);
    EXPECT_EQ(c.whereX(), 1);
    EXPECT_EQ(c.whereY(), 2);
    // Nothing outside the window moved.
    EXPECT_EQ(c.cell(10, 6), patterned().cell(10, 6));
    EXPECT_EQ(c.cell(16, 7), patterned().cell(16, 7));
    EXPECT_EQ(c.rowText(8), patterned().rowText(8));
}

TEST(Console, ActsOnBellBackspaceLineFeedAndCarriageReturn) {
    Console c;
    c.setWindow(Rect{1, 1, 10, 3});
    c.write("ab\a");
    EXPECT_EQ(c.bellCount(), 1);
    EXPECT_EQ(c.whereX(), 3);
    EXPECT_EQ(c.rowText(1).substr(0, 3), "ab ");  // the bell is not written
    // Four backspaces from column 3 need only two steps to reach column 1; the others have no
    // effect.
    c.write("\b\b\b\b");
    EXPECT_EQ(c.whereX(), 1);  // not past column 1
    c.gotoXY(4, 1);
    c.write("\n");
    EXPECT_EQ(c.whereX(), 4);  // same column, next row
    EXPECT_EQ(c.whereY(), 2);
    c.write("x\r");
    EXPECT_EQ(c.whereX(), 1);
    EXPECT_EQ(c.cell(4, 2).ch, 'x');
    // The cursor is in row 2 of 3: the first line feed moves it to row 3 and the second scrolls,
    // which carries the x from row 2 up to row 1.
    c.write("\n\n");  // the second scrolls
    EXPECT_EQ(c.whereY(), 3);
    EXPECT_EQ(c.cell(4, 1).ch, 'x');
}

TEST(Console, ClearsTheWindowAndTheRestOfARow) {
    Console c = patterned();
    c.setWindow(Rect{21, 4, 40, 8});
    c.setAttribute(0x2A);
    // In this window (5, 3) is screen column 25 and row 6, so the 16 cells up to column 40 are
    // cleared and the cursor stays where it is.
    c.gotoXY(5, 3);
    c.clearToEndOfRow();
    EXPECT_EQ(rowPart(c, 6, 25, 40), std::string(16, ' '));
    EXPECT_EQ(c.cell(24, 6), patterned().cell(24, 6));
    EXPECT_EQ(c.cell(41, 6), patterned().cell(41, 6));
    EXPECT_EQ(c.cell(40, 6).attr, 0x2A);
    EXPECT_EQ(c.whereX(), 5);
    EXPECT_EQ(c.whereY(), 3);

    // Moves the cursor away from the first cell, so that finding it at (1, 1) afterwards shows
    // clearWindow brought it there.
    c.gotoXY(7, 2);
    c.clearWindow();
    const Console before = patterned();
    EXPECT_EQ(c.whereX(), 1);
    EXPECT_EQ(c.whereY(), 1);
    for (int y = 1; y <= 25; ++y) {
        for (int x = 1; x <= 80; ++x) {
            const bool inside = x >= 21 && x <= 40 && y >= 4 && y <= 8;
            EXPECT_EQ(c.cell(x, y), (inside ? Cell{' ', 0x2A} : before.cell(x, y)))
                << x << "," << y;
        }
    }
}

TEST(Console, InsertsALineInsideTheWindow) {
    const Console before = patterned();
    Console c = before;
    c.setWindow(Rect{21, 4, 40, 8});
    c.setAttribute(0x30);
    c.gotoXY(3, 2);  // screen row 5
    c.insertLine();
    EXPECT_EQ(rowPart(c, 4, 21, 40), rowPart(before, 4, 21, 40));
    EXPECT_EQ(rowPart(c, 5, 21, 40), std::string(20, ' '));
    EXPECT_EQ(c.cell(21, 5).attr, 0x30);
    // Screen rows 5 to 7 move down to 6 to 8, but only between columns 21 and 40; the rest of
    // those rows stays.
    for (int y = 6; y <= 8; ++y) EXPECT_EQ(rowPart(c, y, 21, 40), rowPart(before, y - 1, 21, 40));
    EXPECT_EQ(c.rowText(9), before.rowText(9));  // the window's last row was lost
    EXPECT_EQ(rowPart(c, 6, 1, 20), rowPart(before, 6, 1, 20));
    EXPECT_EQ(c.whereY(), 2);
}

TEST(Console, ReadsAndWritesRectanglesAndRefusesThoseBeyondTheScreen) {
    Console c = patterned();
    std::vector<Cell> cells;
    ASSERT_TRUE(c.readRect(Rect{79, 24, 80, 25}, cells));
    ASSERT_EQ(cells.size(), 4u);
    // Cells are stored row by row, so for this 2 x 2 corner index 1 is the right cell of the upper
    // row and index 2 the left cell of the lower one.
    EXPECT_EQ(cells[1], c.cell(80, 24));
    EXPECT_EQ(cells[2], c.cell(79, 25));
    for (Cell& x : cells) x.attr = 8;
    ASSERT_TRUE(c.writeRect(Rect{1, 1, 2, 2}, cells));
    // The fourth cell, read at (80, 25), lands at (2, 2) with its character kept and the changed
    // attribute.
    EXPECT_EQ(c.cell(2, 2), (Cell{patterned().cell(80, 25).ch, 8}));

    const Console before = c;
    // Plenty for a rectangle such as the first, which needs 21 * 9 = 189 cells, so its refusal is
    // due to its position. The '#' does not occur in the pattern, so even a partial write would
    // show in the row comparison at the end.
    std::vector<Cell> big(2000, Cell{'#', 0x4F});
    for (Rect beyond : {Rect{61, 14, 81, 22}, Rect{2, 2, 82, 26}, Rect{0, 5, 3, 6},
                        Rect{5, 25, 6, 26}, Rect{5, 5, 4, 5}}) {
        std::vector<Cell> out{Cell{'?', 1}};
        EXPECT_FALSE(c.readRect(beyond, out));
        EXPECT_FALSE(c.writeRect(beyond, big));
    }
    // A 3 x 3 rectangle needs 9 cells; with 8 the write is refused before any cell changes.
    EXPECT_FALSE(c.writeRect(Rect{1, 1, 3, 3}, std::vector<Cell>(8)));  // too few cells
    for (int y = 1; y <= 25; ++y) EXPECT_EQ(c.rowText(y), before.rowText(y));
}

TEST(Console, SetsColoursAsTheTextModeDoes) {
    Console c;
    // 0xF4 is the blink bit 0x80, background 7 and foreground 4, so setting the foreground has
    // both a bit to clear and a background to preserve.
    c.setAttribute(0xF4);
    c.setForeground(14);
    EXPECT_EQ(c.attribute(), 0x7E);  // blink cleared, background kept
    c.setBackground(15);
    EXPECT_EQ(c.attribute(), 0x7E);  // 15 gives light grey
    c.setBackground(1);
    c.setForeground(0);
    EXPECT_EQ(c.attribute(), 0x10);
}

TEST(Console, WritesStreamsOverTheWholeScreenWithLineFeedAsNewLine) {
    Console c;
    c.setWindow(Rect{30, 10, 40, 12});
    c.gotoXY(3, 2);  // screen (32, 11)
    // Stream output starts at the cursor's screen position but ignores the window: the line feed
    // goes to screen column 1, and the tab moves from column 3 to column 9, the next stop of 8.
    c.writeStream("ab\ncd\te");
    EXPECT_EQ(rowPart(c, 11, 32, 33), "ab");
    EXPECT_EQ(rowPart(c, 12, 1, 9), "cd      e");
    EXPECT_EQ(c.window(), (Rect{30, 10, 40, 12}));
    EXPECT_EQ(c.screenY(), 12);
    EXPECT_EQ(c.screenX(), 30);  // screen column 10 lies left of the window: clamped

    Console s;
    s.gotoXY(1, 25);
    // A line feed in row 25 scrolls everything up by one, so "last" ends in row 24.
    s.writeStream("last\nnext");
    EXPECT_EQ(s.rowText(24).substr(0, 4), "last");  // the whole screen scrolled
    EXPECT_EQ(s.rowText(25).substr(0, 4), "next");
}

TEST(Console, TracksTheRowsThatChanged) {
    Console c;
    // Empties the record first, so that rows marked before this point do not count.
    c.takeDirtyRows();
    c.gotoXY(1, 3);
    c.write("x");
    c.setCell(5, 7, Cell{'y', 7});
    // Bit 0 stands for row 1, so rows 3 and 7 set bits 2 and 6. Taking the rows also clears them,
    // which the second call shows.
    EXPECT_EQ(c.takeDirtyRows(), (1u << 2) | (1u << 6));
    EXPECT_EQ(c.takeDirtyRows(), 0u);
}

TEST(CodePage437, MapsEveryByteToItsGlyphAndBack) {
    struct Case {
        std::uint8_t byte;
        char32_t glyph;
    } known[] = {{0xC9, U'╔'}, {0xBB, U'╗'},   {0xC8, U'╚'}, {0xBC, U'╝'},
                 {0xCD, U'═'}, {0xBA, U'║'},   {0x01, U'☺'}, {0x7F, U'⌂'},
                 {0x82, U'é'}, {0xB1, U'▒'},   {0xDB, U'█'}, {0xE1, U'ß'},
                 {0xFE, U'■'}, {0xFF, 0x00A0}, {'A', U'A'},  {0x00, U' '}};
    for (auto k : known) EXPECT_EQ(cp437ToUnicode(k.byte), k.glyph) << int(k.byte);
    // Starts at 1 because byte 0 is shown as a blank, the same glyph as byte 0x20, and a blank can
    // map back to only one of them.
    for (int b = 1; b < 256; ++b) {
        EXPECT_EQ(unicodeToCp437(cp437ToUnicode(static_cast<std::uint8_t>(b))), b) << b;
    }
    // The Greek beta is accepted as a second way to reach 0xE1, although that byte itself reads as
    // the German ß. Characters without a place in the table give -1.
    EXPECT_EQ(unicodeToCp437(U'β'), 0xE1);
    EXPECT_EQ(unicodeToCp437(U'€'), -1);
    EXPECT_EQ(unicodeToCp437(U'ł'), -1);
}

}  // namespace
}  // namespace tb
