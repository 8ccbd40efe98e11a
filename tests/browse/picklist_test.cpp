// The pick-list kit on a headless terminal: windows, fills and shadows, saved rectangles,
// text, lists in order, and runs with their keys, counter, frame and hot keys.
#include "browse/picklist.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/keys.h"
#include "platform/terminal.h"

namespace tb::browse {
namespace {

// A PickKit draws on a HeadlessTerminal here, and the tests read the characters, attributes and
// cursor back from its console. Keys are queued before an interactive run, which takes them in
// turn until one ends it, so an exit key has to be among them. Coordinates count from 1 with the
// column first, while row() takes the row first and then an inclusive span of columns: row(t, 5,
// 19, 33) is 15 characters from index 18 of the row's text. The kit is initialised before anything
// else is asked of it, and it keeps the current entry from one run to the next.
std::string row(const Terminal& t, int y, int from, int to) {
    return t.console().rowText(y).substr(static_cast<std::size_t>(from - 1),
                                         static_cast<std::size_t>(to - from + 1));
}

TEST(PickKit, WindowCentresTitleAndFooterAndRestoresWhatItCoveredWithItsShadow) {
    HeadlessTerminal t;
    PickKit kit(t);
    kit.initialise(1);
    kit.fillScreen();
    kit.writeText(30, 10, "under", 1, 14);
    kit.setShadows(true);
    // Whole cells are kept, so the comparison at the end covers attributes as well as characters,
    // including those under the shadow.
    const std::vector<Cell> before = [&] {
        std::vector<Cell> v;
        t.console().readRect(Console::kScreen, v);
        return v;
    }();

    const Rect r = kit.openWindow(Rect{11, 5, 42, 21}, "Data In Storage", "ENTER=Select,Esc=Exit");
    EXPECT_EQ(r, (Rect{11, 5, 42, 21}));
    // The window is 32 columns wide. The title's 15 characters leave 17, of which 8 go to the
    // left: 11 + 8 = column 19. The footer's 21 leave 11, 5 of them to the left, so it starts at
    // column 16.
    EXPECT_EQ(row(t, 5, 19, 33), "Data In Storage");
    EXPECT_EQ(row(t, 21, 16, 36), "ENTER=Select,Esc=Exit");
    EXPECT_EQ(t.console().cell(11, 5).ch, 0xC9);
    EXPECT_EQ(t.console().cell(42, 21).ch, 0xBC);
    EXPECT_EQ(t.console().cell(19, 5).attr, PickKit::kTitleAttribute);
    EXPECT_EQ(t.console().cell(20, 10).attr, PickKit::kInteriorAttribute);
    // The shadow: one column right and one row below, characters kept.
    EXPECT_EQ(t.console().cell(43, 6).attr, PickKit::kShadowAttribute);
    EXPECT_EQ(t.console().cell(43, 6).ch, PickKit::kFillChar);
    EXPECT_EQ(t.console().cell(12, 22).attr, PickKit::kShadowAttribute);
    // The shadow starts one cell in from the window's corners: its bottom row at column 12, its
    // right column at row 6. It is a single column wide, so column 44 is untouched.
    EXPECT_EQ(t.console().cell(11, 22).attr, PickKit::kFillAttribute);
    EXPECT_EQ(t.console().cell(43, 5).attr, PickKit::kFillAttribute);
    EXPECT_EQ(t.console().cell(44, 6).attr, PickKit::kFillAttribute);

    kit.closeWindow();
    std::vector<Cell> after;
    t.console().readRect(Console::kScreen, after);
    EXPECT_EQ(after, before);
}

TEST(PickKit, WindowWidensForALongTitleAndMovesLeftAtTheScreensEdge) {
    HeadlessTerminal t;
    PickKit kit(t);
    kit.initialise(1);
    // A window needs its longest text plus four cells, two on each side. The 20-character title
    // asks for 24 columns, so 10 to 19 becomes 10 to 33 and the title starts at column 12.
    EXPECT_EQ(kit.openWindow(Rect{10, 3, 19, 8}, "A title of 20 chars.", "f"),
              (Rect{10, 3, 33, 8}));
    EXPECT_EQ(row(t, 3, 12, 31), "A title of 20 chars.");
    // The 14-character footer asks for 18 columns. From column 70 they would end at 87, so the
    // window moves left until it ends at 80 and begins at 63.
    EXPECT_EQ(kit.openWindow(Rect{70, 3, 75, 8}, "t", "a footer of 14"), (Rect{63, 3, 80, 8}));
    EXPECT_EQ(row(t, 8, 65, 78), "a footer of 14");
}

TEST(PickKit, FillSavedRectanglesAndTextWithLineFeeds) {
    HeadlessTerminal t;
    PickKit kit(t);
    kit.initialise(1);
    kit.setShadows(true);
    kit.fill(Rect{46, 12, 77, 21});
    EXPECT_EQ(t.console().cell(46, 12), (Cell{PickKit::kFillChar, PickKit::kFillAttribute}));
    EXPECT_EQ(t.console().cell(78, 13).attr, PickKit::kShadowAttribute);
    // The shadow's right column begins one row below the top of the fill, so this cell keeps the
    // attribute of an untouched screen.
    EXPECT_EQ(t.console().cell(78, 12).attr, 0x07);
    EXPECT_EQ(t.console().cell(47, 22).attr, PickKit::kShadowAttribute);
    EXPECT_EQ(t.console().cell(79, 22).attr, 0x07);

    // One column and one row more than the fill, to take its shadow along.
    const SavedRect saved = kit.saveRect(Rect{46, 12, 78, 22});
    // The line feed goes back to the starting column 50, not to column 1. The background is passed
    // before the foreground here, the reverse of makeAttribute.
    kit.writeText(50, 14, "ab\ncd", 11, 0);
    EXPECT_EQ(row(t, 14, 50, 51), "ab");
    EXPECT_EQ(row(t, 15, 50, 51), "cd");
    EXPECT_EQ(t.console().cell(50, 15).attr, 0xB0);  // a background of 11 blinks
    kit.writeText(79, 1, "xyz", 1, 15);              // cut at the screen's edge
    EXPECT_EQ(row(t, 1, 79, 80), "xy");
    kit.restoreRect(saved);
    EXPECT_EQ(t.console().cell(50, 14), (Cell{PickKit::kFillChar, PickKit::kFillAttribute}));
    // Column 81 is off the 80-column screen, and such a rectangle is not clipped: nothing is
    // saved.
    EXPECT_TRUE(kit.saveRect(Rect{70, 20, 81, 25}).cells.empty());
}

TEST(PickKit, ListsFromTextArePaddedAndOrderedOnTheirKeyColumn) {
    HeadlessTerminal t;
    PickKit kit(t);
    kit.initialise(1);
    // Backslashes separate the entries, and padding brings each to the length of the longest, here
    // 4.
    auto list = kit.createList("ab\\a\\abcd", Pad::Yes);
    ASSERT_TRUE(list);
    EXPECT_FALSE(kit.createList(std::nullopt, Pad::No));  // one list at a time
    EXPECT_EQ(kit.count(*list), 3);
    EXPECT_EQ(kit.entryText(*list, 1), "ab  ");
    EXPECT_EQ(kit.entryText(*list, 2), "a   ");
    EXPECT_EQ(kit.entryText(*list, 3), "abcd");
    kit.deleteList(*list);

    // Key column 2: "xy" + "c1" sorts the texts by their tail first, then by their head.
    list = kit.createList(std::nullopt, Pad::Yes);
    // The column counts from 0: "b1zz" is compared as "zz" and then "b1", so both "aa" entries
    // come before both "zz" ones.
    kit.setOrderAscending(*list, 2);
    for (const char* text : {"b1zz", "a1zz", "c1aa", "a2aa"}) kit.addEntry(*list, text);
    EXPECT_EQ(kit.entryText(*list, 1), "a2aa");
    EXPECT_EQ(kit.entryText(*list, 2), "c1aa");
    EXPECT_EQ(kit.entryText(*list, 3), "a1zz");
    EXPECT_EQ(kit.entryText(*list, 4), "b1zz");

    kit.setCurrent(*list, 4);
    // The current entry was the last one, so the current number falls back to the new last entry,
    // 3.
    kit.removeEntry(*list, 4);
    EXPECT_EQ(kit.count(*list), 3);
    EXPECT_EQ(kit.current(*list), 3);
    kit.setCurrent(*list, 9);  // outside: ignored
    EXPECT_EQ(kit.current(*list), 3);
    kit.markAll(*list);
    EXPECT_TRUE(kit.marked(*list, 2));
    kit.unmarkAll(*list);
    EXPECT_FALSE(kit.marked(*list, 2));
}

// Twenty entries " E01 entry" to " E20 entry" with a blank marker, run in 13 rows at (12, 8);
// every fifth begins with F instead, so the order is E01..E04, E06.., E19, F05, F10, F15, F20.
struct RunFixture {
    HeadlessTerminal t;
    // The kit holds on to the terminal, so t must be declared, and thereby built, before it.
    PickKit kit{t};
    ListHandle list = 0;
    RunFixture() {
        kit.initialise(1);
        kit.setMarker(' ');
        list = *kit.createList(std::nullopt, Pad::Yes);
        kit.setOrderAscending(list, 0);
        kit.setEntryWidth(list, 10);
        // Added backwards, so that an ascending list can only come from the kit's ordering.
        for (int i = 20; i >= 1; --i) {
            char text[16];
            std::snprintf(text, sizeof text, " %c%02d entry", i % 5 ? 'E' : 'F', i);
            kit.addEntry(list, text);
        }
        kit.setOwnFrame(false);
        kit.setHotKeyHighlight(false);
        // Column 41 is where the counter ends, not where it starts: "14/20" fills columns 37 to
        // 41.
        kit.setCounter(41, 21);
    }
    // Enter, plus and minus are named as exit keys; Esc ends a run without being named.
    KeyCode run() { return kit.run(list, 12, 8, 13, RunMode::Interactive, "\r+-"); }
};

TEST(PickKit, RunMovesWithItsKeysAndReturnsTheExitKeys) {
    struct Case {
        std::vector<int> keys;
        KeyCode result;
        int current;
    };
    const int down = kExtended + scan::Down, up = kExtended + scan::Up;
    // A page is the 13 rows shown: two PageDowns go from 1 to 14 and then stop at 20, and PageUp
    // from 20 gives 7. The sixteen E entries come first, so F05 is 17 and the second 'f' reaches
    // F10 at 18. From the last entry 'E' wraps round to 1. A key that no entry has moves nothing.
    const Case cases[] = {
        {{kEnter}, kKeyEnter, 1},
        {{down, down, kEnter}, kKeyEnter, 3},
        {{up, kEsc}, kKeyEsc, 1},
        {{kExtended + scan::End, '+'}, '+', 20},
        {{kExtended + scan::End, kExtended + scan::Home, '-'}, '-', 1},
        {{kExtended + scan::PageDown, kExtended + scan::PageDown, kEnter}, kKeyEnter, 20},
        {{kExtended + scan::End, kExtended + scan::PageUp, kEnter}, kKeyEnter, 7},
        // Hot keys: the letter after the marker, the next entry that has it, either case.
        {{'f', 'f', kEnter}, kKeyEnter, 18},
        {{kExtended + scan::End, 'E', kEnter}, kKeyEnter, 1},
        {{'x', '*', kEnter}, kKeyEnter, 1},
    };
    for (const Case& c : cases) {
        // A new fixture for each case, because leftover keys and the current entry would carry
        // over into the next run.
        RunFixture f;
        for (int k : c.keys) f.t.pushKey(k);
        EXPECT_EQ(f.run(), c.result) << c.keys.size();
        EXPECT_EQ(f.kit.current(f.list), c.current) << c.keys.size();
    }
}

TEST(PickKit, RunScrollsThirteenRowsAndKeepsTheCounterUpToDate) {
    RunFixture f;
    for (int i = 0; i < 13; ++i) f.t.pushKey(kExtended + scan::Down);
    f.t.pushKey(kEnter);
    EXPECT_EQ(f.run(), kKeyEnter);
    EXPECT_EQ(f.kit.current(f.list), 14);
    // Entries without their marker, 9 cells; the fourteenth on the last row.
    EXPECT_EQ(row(f.t, 8, 12, 20), "E02 entry");
    EXPECT_EQ(row(f.t, 20, 12, 20), "E17 entry");
    EXPECT_EQ(f.t.console().cell(12, 20).attr, makeAttribute(15, 1));
    EXPECT_EQ(f.t.console().cell(12, 19).attr, makeAttribute(0, 3));
    EXPECT_EQ(row(f.t, 21, 37, 41), "14/20");
    EXPECT_EQ(f.t.console().screenX(), 12);  // the cursor at the current entry
    EXPECT_EQ(f.t.console().screenY(), 20);

    // The counter gets shorter: what it covered comes back.
    f.t.pushKey(kExtended + scan::Home);
    f.t.pushKey(kEsc);
    f.run();
    EXPECT_EQ(row(f.t, 21, 38, 41), "1/20");
    // "1/20" needs only columns 38 to 41, so column 37, which held the first digit of "14/20", has
    // to be put back.
    EXPECT_EQ(f.t.console().cell(37, 21), Cell{});
    EXPECT_EQ(row(f.t, 8, 12, 20), "E01 entry");
}

TEST(PickKit, TheCounterIsShortenedToItsCells) {
    // The total is shortened first, then the current number, always rounding down: 4321/5001
    // becomes 4321/5k and then 4k/5k. If the pair still does not fit, the current number stands
    // alone in its shortened form, so 12345 gives 12k even though five digits would fit. If that
    // is too long as well, the text is empty.
    struct {
        int current, total, width;
        const char* text;
    } const cases[] = {
        {14, 20, 5, "14/20"},     {1, 999, 5, "1/999"},     {1, 1000, 5, "1/1k"},
        {1, 5001, 5, "1/5k"},     {10, 5001, 5, "10/5k"},   {4321, 5001, 5, "4k/5k"},
        {5001, 5001, 5, "5k/5k"}, {42, 100, 5, "42"},       {123, 5001, 5, "123"},
        {1, 2500000, 5, "1/2M"},  {12345, 54321, 5, "12k"}, {1, 5001, 16, "1/5001"},
        {123456, 654321, 3, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(counterText(c.current, c.total, c.width), c.text)
            << c.current << "/" << c.total << " in " << c.width;
}

TEST(PickKit, HotKeysHighlightOnlyWhenOnAndEmptyListsShowBlankRows) {
    RunFixture f;
    f.kit.setHotKeyHighlight(true);
    f.kit.run(f.list, 12, 8, 13, RunMode::DisplayOnly, "");
    // Row 9 is looked at because row 8 holds the current entry, which has colours of its own.
    // Column 12 is the letter after the hidden marker.
    EXPECT_EQ(f.t.console().cell(12, 9).attr, makeAttribute(PickKit::kHotKeyForeground, 3));
    EXPECT_EQ(f.t.console().cell(13, 9).attr, makeAttribute(0, 3));
    f.kit.setHotKeyHighlight(false);
    f.kit.run(f.list, 12, 8, 13, RunMode::DisplayOnly, "");
    EXPECT_EQ(f.t.console().cell(12, 9).attr, makeAttribute(0, 3));

    while (f.kit.count(f.list) > 0) f.kit.removeEntry(f.list, 1);
    // Entries count from 1, so 0 means that there is no current entry.
    EXPECT_EQ(f.kit.current(f.list), 0);
    f.t.pushKey(kEnter);
    EXPECT_EQ(f.run(), kKeyEnter);
    EXPECT_EQ(row(f.t, 8, 12, 20), std::string(9, ' '));
    EXPECT_EQ(row(f.t, 21, 39, 41), "0/0");
}

TEST(PickKit, OwnFrameSurroundsTheEntriesAndShutDownRestoresTheCursor) {
    HeadlessTerminal t;
    // A position other than the starting one, so that the last checks can tell a restored cursor
    // from a reset one.
    t.console().gotoXY(5, 7);
    PickKit kit(t);
    kit.initialise(1);
    EXPECT_EQ(t.console().cursorShape(), CursorShape::None);
    kit.setColours(ListColours{2, 4, 2, 4});
    auto list = kit.createList(" YOU ARE \\ GOING ", Pad::Yes);
    EXPECT_EQ(kit.run(*list, 48, 5, 2, RunMode::DisplayOnly, ""), kKeyNone);
    EXPECT_EQ(t.console().cell(48, 5).ch, 0xDA);
    // With its own frame the given position is the frame's corner. The entries are 9 wide and 2
    // high, so they begin at (49, 6) and the opposite corner is at 48 + 9 + 1 and 5 + 2 + 1.
    EXPECT_EQ(t.console().cell(58, 8).ch, 0xD9);
    EXPECT_EQ(t.console().cell(58, 8).attr, makeAttribute(4, 2));
    EXPECT_EQ(row(t, 6, 49, 57), " YOU ARE ");
    EXPECT_EQ(row(t, 7, 49, 57), " GOING   ");

    kit.shutDown();
    EXPECT_EQ(t.console().rowText(6), std::string(80, ' '));
    EXPECT_EQ(t.console().cursorShape(), CursorShape::Normal);
    EXPECT_EQ(t.console().screenX(), 5);
    EXPECT_EQ(t.console().screenY(), 7);
    // Shutting down drops the lists too, and asking for an old handle then gives 0.
    EXPECT_EQ(kit.count(*list), 0);
}

}  // namespace
}  // namespace tb::browse
