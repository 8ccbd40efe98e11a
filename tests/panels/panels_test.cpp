// The screen panels on the headless terminal: the panel of (28, 13, 60, 21, 6) cell by cell,
// colour 0, a full-screen panel, the opening row by row, panel lines, the title bar, the
// banner, line input and squeezing.
#include "panels/panels.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/terminal.h"

namespace tb {
namespace {

// Checks the panel functions by drawing on a terminal without a screen and reading the cells of
// its console back. The screen starts filled with a known digit pattern, so a cell that a function
// should leave alone can be told from one it has drawn. RecordingTerminal also keeps a copy of the
// text at each presentation, which lets tests look at the steps of an opening panel and not just
// its final state. Keys for the input tests are queued before readLine is called. Positions are
// 1-based, while strings and recorded frames are indexed from 0.
constexpr std::uint8_t kBackground = 0x1F;

// A headless terminal whose screen is covered with "0123456789..." in white on blue, and that
// records the text of every row at each presentation.
class RecordingTerminal : public HeadlessTerminal {
public:
    explicit RecordingTerminal(std::deque<int> keys = {}) : HeadlessTerminal(std::move(keys)) {
        // The digit is the column modulo 10, so column 12 shows '2' and column 80 shows '0'.
        // Expected strings such as "ab 456" rely on this.
        for (int y = 1; y <= 25; ++y) {
            for (int x = 1; x <= 80; ++x)
                console_.setCell(x, y, Cell{static_cast<std::uint8_t>('0' + x % 10), kBackground});
        }
    }
    // Only records: a frame holds the 25 row texts without attributes, and index 0 is screen row
    // 1.
    void present() override {
        std::vector<std::string> rows;
        for (int y = 1; y <= 25; ++y) rows.push_back(console_.rowText(y));
        frames.push_back(rows);
    }
    std::vector<std::vector<std::string>> frames;
};

// The pattern does not depend on the row, so the column alone gives the cell expected wherever
// nothing was drawn.
Cell original(int x) { return Cell{static_cast<std::uint8_t>('0' + x % 10), kBackground}; }

TEST(DrawPanel, DrawsFrameInteriorAndShadowCellByCell) {
    RecordingTerminal t;
    drawPanel(t, 28, 13, 60, 21, 6);
    const Console& c = t.console();
    const std::uint8_t frame = makeAttribute(14, 6);  // yellow on brown
    for (int y = 1; y <= 25; ++y) {
        for (int x = 1; x <= 80; ++x) {
            Cell want = original(x);
            // The frame takes columns 28 to 60 and rows 13 to 21, which leaves an interior of 31
            // by 7 cells.
            if (x >= 28 && x <= 60 && y >= 13 && y <= 21) {
                std::uint8_t ch = ' ';
                const bool top = y == 13, bottom = y == 21, left = x == 28, right = x == 60;
                if (top)
                    ch = left ? 0xC9 : right ? 0xBB : 0xCD;
                else if (bottom)
                    ch = left ? 0xC8 : right ? 0xBC : 0xCD;
                else if (left || right)
                    ch = 0xBA;
                want = Cell{ch, frame};
            } else if (((x == 61 || x == 62) && y >= 14 && y <= 22) ||
                       (y == 22 && x >= 29 && x <= 62)) {
                // The shadow is two columns wide on the right and one row high below. It starts
                // one row under the top edge and one column right of the left edge, which makes
                // the panel seem to float.
                want.attr = 8;  // the shadow keeps the characters
            }
            ASSERT_EQ(c.cell(x, y), want) << "column " << x << ", row " << y;
        }
    }
    // The window is left on the interior with the cursor at its first cell, so later writes cannot
    // touch the frame.
    EXPECT_EQ(c.window(), (Rect{29, 14, 59, 20}));
    EXPECT_EQ(c.attribute(), makeAttribute(14, 6));
    EXPECT_EQ(c.whereX(), 1);
    EXPECT_EQ(c.whereY(), 1);
}

TEST(DrawPanel, OpensDownwardsOneRowPerPresentation) {
    RecordingTerminal t;
    // Every presentation is recorded as it happens, so the count below also requires that drawing
    // the shadow adds no frame of its own.
    drawPanel(t, 28, 13, 60, 21, 6);
    // The two-row frame first, then one presentation per inserted row: 1 + (h - 1) frames.
    ASSERT_EQ(t.frames.size(), 1u + 7u);
    for (std::size_t i = 0; i < t.frames.size(); ++i) {
        const int bottomRow = 14 + static_cast<int>(i);  // 1-based screen row of the bottom edge
        // Index 27 is column 28, the left edge. The corner 0xC8 is in row 14 in frame 0 and in row
        // 21 in frame 7, so it moves down one row each time.
        EXPECT_EQ(
            static_cast<std::uint8_t>(t.frames[i][static_cast<std::size_t>(bottomRow - 1)][27]),
            0xC8)
            << i;
    }
}

TEST(DrawPanel, ColourZeroGivesLightGreyOnBlack) {
    RecordingTerminal t;
    drawPanel(t, 5, 5, 20, 9, 0);
    const Console& c = t.console();
    // With the other colours here the frame's foreground is the colour plus 8: 6 gives 14 and 1
    // gives 9. Colour 0 is the exception, with 7 where that sum would give 8; the interior stays
    // yellow.
    EXPECT_EQ(c.cell(5, 5), (Cell{0xC9, 0x07}));
    EXPECT_EQ(c.cell(20, 9), (Cell{0xBC, 0x07}));
    EXPECT_EQ(c.cell(10, 7), (Cell{' ', 0x0E}));  // interior: yellow on black
    EXPECT_EQ(c.attribute(), 0x0E);
}

TEST(DrawPanel, FullScreenPanelHasNoShadow) {
    RecordingTerminal t;
    drawPanel(t, 1, 1, 80, 25, 1);
    const Console& c = t.console();
    for (int y = 1; y <= 25; ++y) {
        for (int x = 1; x <= 80; ++x)
            ASSERT_EQ(c.cell(x, y).attr, y == 1 || y == 25 || x == 1 || x == 80 ? 0x19 : 0x1E)
                << x << "," << y;
    }
    // The corner in the last cell must be there without the screen having scrolled, which writing
    // to that cell as ordinary text would cause.
    EXPECT_EQ(c.cell(80, 25).ch, 0xBC);
    EXPECT_EQ(c.window(), (Rect{2, 2, 79, 24}));
}

TEST(DrawPanel, ShadowBeyondTheScreenIsLeftOut) {
    RecordingTerminal t;
    drawPanel(t, 60, 20, 79, 24, 4);  // shadow reaches column 81
    // Column 80 and row 25 are on the screen and could take part of the shadow, yet both keep
    // their pattern: a shadow that does not fit is dropped whole, not cut off at the edge.
    EXPECT_EQ(t.console().cell(80, 22), original(80));
    EXPECT_EQ(t.console().cell(61, 25), original(61));
}

struct LineCase {
    std::string text;
    int firstColumn;
};

// The expected columns follow 13 - length / 2 in whole numbers, but not less than 1. A text of 23
// characters starts at 13 - 11 = 2, and one of 31 would give -2 and so starts at 1.
TEST(PanelLine, CentresForAWidthOf26AndClearsTheRest) {
    const LineCase cases[] = {
        {std::string(31, 'x'), 1},
        {std::string(24, 'x'), 1},
        {std::string(23, 'x'), 2},
        {"       MAIN MENU     ", 3},
        {"ab", 12},
        {"", 13},
    };
    for (const auto& lc : cases) {
        RecordingTerminal t;
        drawPanel(t, 28, 13, 60, 21, 6);  // 31-column interior
        // Old text in the row makes the test notice a panelLine that writes its text without
        // clearing what lies beside it.
        t.console().gotoXY(5, 4);
        t.console().write("junk in the row");
        panelLine(t, lc.text, 4);
        // Row 4 of the window is screen row 14 + 3 = 17, and offset 28 is column 29, the first one
        // inside the frame.
        const std::string row = t.console().rowText(17).substr(28, 31);
        const std::string want =
            std::string(static_cast<std::size_t>(lc.firstColumn - 1), ' ') + lc.text +
            std::string(31 - lc.text.size() - static_cast<std::size_t>(lc.firstColumn - 1), ' ');
        EXPECT_EQ(row, want) << lc.text.size() << " characters";
        EXPECT_EQ(t.console().cell(59, 17).attr, makeAttribute(14, 6));
    }
}

TEST(PanelLine, TextBeyondTheRightEdgeGoesOnInTheNextRow) {
    RecordingTerminal t;
    drawPanel(t, 28, 13, 60, 21, 6);
    panelLine(t, std::string(33, 'y'), 2);
    EXPECT_EQ(t.console().rowText(15).substr(28, 31), std::string(31, 'y'));
    // The first 31 characters fill the row and the remaining two wrap into window row 3, which is
    // screen row 16.
    EXPECT_EQ(t.console().rowText(16).substr(28, 3), "yy ");
}

TEST(TitleBar, StartsA31CharacterTextAtColumn25) {
    RecordingTerminal t;
    // A small window is set first to show that the bar ignores it: it must still cover screen row
    // 1 and leave the whole screen as the window.
    t.console().setWindow(Rect{10, 10, 20, 12});
    const std::string text = "Disk  <=>  File   Usage  Center";
    ASSERT_EQ(text.size(), 31u);
    titleBar(t, text, 7, 0);
    const Console& c = t.console();
    // The 80 - 31 = 49 free columns are split into 24 on the left and 25 on the right.
    EXPECT_EQ(c.rowText(1), std::string(24, ' ') + text + std::string(25, ' '));
    // The call names the background first and the foreground second, whereas makeAttribute takes
    // them the other way round.
    for (int x = 1; x <= 80; ++x) ASSERT_EQ(c.cell(x, 1).attr, makeAttribute(0, 7)) << x;
    EXPECT_EQ(c.cell(1, 2), original(1));
    EXPECT_EQ(c.window(), Console::kScreen);
}

TEST(TileBanner, TilesTheScreenFromRowTwo) {
    RecordingTerminal t;
    const std::string text = "TARNBOX 1.0";  // 11 characters: 600 tiles of 15
    tileBanner(t, text, 1, 9);
    const Console& c = t.console();
    EXPECT_EQ(c.rowText(1), std::string(80, ' '));
    // 9000 characters end 40 into the last row, so the top row before the insertion began
    // at character 9000 - 40 - 24 * 80 of the tiling; rows 2 to 25 continue from there.
    const std::string tile = "  " + text + "  ";
    std::string tiling;
    for (int i = 0; i < 600; ++i) tiling += tile;
    // Row 2 begins at character 9000 - 40 - 1920 = 7040, which is 5 characters into a tile, so it
    // starts in the middle of the name with "NBOX 1.0". The last 40 characters of the tiling are
    // lost when the blank top row is inserted.
    for (int y = 2; y <= 25; ++y) {
        EXPECT_EQ(c.rowText(y),
                  tiling.substr(static_cast<std::size_t>(9000 - 40 - 24 * 80 + (y - 2) * 80), 80))
            << y;
    }
    for (int y = 1; y <= 25; ++y) ASSERT_EQ(c.cell(40, y).attr, makeAttribute(9, 1)) << y;
}

TEST(ReadLine, StopsStoringAtTheLimit) {
    RecordingTerminal t;
    // Eight letters are typed against a limit of 7; the eighth is dropped, and the Enter after it
    // still ends the line.
    t.pushText("abcdefgh\r");
    t.console().gotoXY(3, 2);
    LineInput in = readLine(t, 7);
    EXPECT_EQ(in.text, "abcdefg");
    EXPECT_EQ(in.typed, 7);
    EXPECT_EQ(t.console().rowText(2).substr(0, 11), "12abcdefg01");  // the 8th is not shown
}

TEST(ReadLine, RemovesWithBackspaceAndLeftAndIgnoresOtherExtendedKeys) {
    // A removed character leaves a blank on the screen, not the digit that was there before: "abc"
    // less one gives "ab 456". Removing from an empty line does nothing, and without the Esc
    // option code 0x1B is stored and echoed like a letter.
    struct Case {
        std::deque<int> keys;
        std::string text;
        std::string screen;  // columns 1..6 of row 1 afterwards
    } cases[] = {
        {{'a', 'b', 'c', kExtended + scan::Left, kEnter}, "ab", "ab 456"},
        {{'a', 'b', 'c', kBackspace, kEnter}, "ab", "ab 456"},
        {{kBackspace, kExtended + scan::Left, 'x', kEnter}, "x", "x23456"},
        {{'a', kExtended + scan::Up, kExtended + scan::F1, kExtended + scan::Delete, 'b', kEnter},
         "ab",
         "ab3456"},
        {{kEsc, 'q', kEnter}, "\x1bq", "\x1bq3456"},
        {{kEnter}, "", "123456"},
    };
    for (auto& tc : cases) {
        RecordingTerminal t(tc.keys);
        LineInput in = readLine(t, 15);
        EXPECT_EQ(in.text, tc.text);
        EXPECT_EQ(in.typed, static_cast<int>(tc.text.size()));
        EXPECT_EQ(t.console().rowText(1).substr(0, 6), tc.screen);
        // Each stored character takes one column, so the cursor must stand right behind the text,
        // also after removals.
        EXPECT_EQ(t.console().whereX(), static_cast<int>(tc.text.size()) + 1);
    }
}

TEST(ReadLine, EscEndsTheLineWhenAskedAndIsKeptUnechoedEvenAtTheLimit) {
    struct Case {
        std::deque<int> keys;
        std::string text;
        std::string screen;
    } cases[] = {
        {{kEsc, 'q', kEnter}, "\x1b", "123456"},  // the rest is left for the next read
        {{'a', 'b', kEsc}, "ab\x1b", "ab3456"},
        {{'a', 'b', 'c', 'd', kEsc}, "abc\x1b", "abc456"},  // beyond the limit of 3
    };
    for (auto& tc : cases) {
        RecordingTerminal t(tc.keys);
        // In this mode Esc ends the input and is stored as the last character, so a caller can
        // recognise it. The text may then be one longer than the limit: with 3, "abcd" and Esc
        // give "abc" plus 0x1B.
        LineInput in = readLine(t, 3, EscKey::EndsLine);
        EXPECT_EQ(in.text, tc.text);
        EXPECT_EQ(t.console().rowText(1).substr(0, 6), tc.screen);
    }
}

TEST(SqueezeBlanks, RemovesCodes9To13AndBlanksOnly) {
    // Codes 0x08 and 0x0E lie directly outside the removed range and have to stay, as do the bytes
    // from 0x80 up, which are negative where char is signed.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"      ", ""},
        {"My Disk", "MyDisk"},
        {" \ta\r\nb\v\fc ", "abc"},
        {std::string("\x08\x0e\x1f\x80\xff x", 7), std::string("\x08\x0e\x1f\x80\xffx", 6)},
    };
    for (auto& c : cases) {
        std::string s = c.in;
        squeezeBlanks(s);
        EXPECT_EQ(s, c.out);
    }
}

TEST(ResetConsole, RestoresWindowAndAttributeAndKeepsTheScreen) {
    RecordingTerminal t;
    drawPanel(t, 28, 13, 60, 21, 6);
    // Taken before the reset, because the panel has to stay visible: only the window and the
    // attribute go back.
    const std::string row = t.console().rowText(13);
    resetConsole(t);
    EXPECT_EQ(t.console().window(), Console::kScreen);
    EXPECT_EQ(t.console().attribute(), t.startAttribute());
    EXPECT_EQ(t.console().rowText(13), row);
}

TEST(SetCursorAndBeep, ReachTheTerminal) {
    RecordingTerminal t;
    setCursor(t, CursorShape::None);
    EXPECT_EQ(t.console().cursorShape(), CursorShape::None);
    // Counted after setCursor, so a frame presented by that call cannot satisfy the check below.
    const std::size_t before = t.frames.size();
    beep(t, 980, 250);
    pauseSeconds(t, 2);                  // TARNBOX_TIME_SCALE=0 in the tests: neither waits
    EXPECT_GT(t.frames.size(), before);  // both show the screen first
}

}  // namespace
}  // namespace tb
