// The storage list: the text of a line, both orders, the sort argument, the scan of the current
// folder, and the list window with its header and counter.
#include "browse/storage_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "browse/commands.h"
#include "platform/keys.h"
#include "platform/terminal.h"
#include "tests/browse/storage_fixture.h"

namespace tb::browse {
namespace {

namespace fs = std::filesystem;

// An archive is followed here from its directory entry to its line in the list window.
// formatStorageEntry lays out name, date and time in fixed columns, the kit orders these lines as
// plain text from a key column, buildStorageList fills a list from the current folder, and
// openListWindow and runStorageList show and drive it. Since the order rests on characters and not
// on dates, a change to the layout also changes the sorting. A kit holds one list at a time, so a
// list is deleted before the next is built, and keys are queued before a run.
dosfs::FindEntry file(std::string name, int year, int month, int day, int hour, int minute) {
    dosfs::FindEntry e;
    e.name = std::move(name);
    // The packed DOS form has 7 bits of years since 1980, 4 of month and 5 of day. For 5 March
    // 1997 that is 17 * 512 + 3 * 32 + 5 = 8805.
    e.date = static_cast<std::uint16_t>((year - 1980) << 9 | month << 5 | day);
    e.time = static_cast<std::uint16_t>(hour << 11 | minute << 5);
    return e;
}

TEST(StorageEntry, IsThirtyCharactersOfNameDateAndTime) {
    struct Case {
        dosfs::FindEntry in;
        std::string text;
    };
    // The literals are split after \xB3 because a hex escape takes in every hex digit that
    // follows, so "\xB397" would not be a separator and a year. Where a blank follows, as in the
    // line for 2004, no split is needed. Year, day and hour are padded with a blank, the month
    // with a zero. Hours above 12 lose 12 and get 'p', so 23:59 reads 11:59p, while 12:30 keeps
    // its hour and gets 'a'.
    const Case cases[] = {
        {file("GAME.LIS", 1997, 3, 5, 14, 7),
         " GAME.LIS    \xB3"
         "97/03/ 5\xB3 2:07p "},
        {file("GAME.LIS", 1997, 3, 5, 9, 5),
         " GAME.LIS    \xB3"
         "97/03/ 5\xB3 9:05a "},
        {file("GAME.LIS", 1997, 3, 5, 12, 30),
         " GAME.LIS    \xB3"
         "97/03/ 5\xB3"
         "12:30a "},
        {file("GAME.LIS", 1997, 3, 5, 0, 10),
         " GAME.LIS    \xB3"
         "97/03/ 5\xB3 0:10a "},
        {file("GAME.LIS", 1997, 12, 31, 23, 59),
         " GAME.LIS    \xB3"
         "97/12/31\xB3"
         "11:59p "},
        {file("GAME.LIS", 2004, 3, 5, 13, 0), " GAME.LIS    \xB3 4/03/ 5\xB3 1:00p "},
        {file("GAME.LIS", 2012, 3, 5, 14, 7),
         " GAME.LIS    \xB3"
         "12/03/ 5\xB3 2:07p "},
        {file("A", 1997, 3, 5, 14, 7),
         " A           \xB3"
         "97/03/ 5\xB3 2:07p "},
        {file("ABCDEFGH.LIS", 1980, 1, 1, 0, 0),
         " ABCDEFGH.LIS\xB3"
         "80/01/ 1\xB3 0:00a "},
    };
    for (const Case& c : cases) {
        const std::string text = formatStorageEntry(c.in);
        EXPECT_EQ(text, c.text) << c.in.name << " " << c.in.date << " " << c.in.time;
        EXPECT_EQ(text.size(), kEntryLength);
        // A marker column and 12 characters of name fill 0 to 12, and 8 characters of date fill 14
        // to 21. The 6 of the time and a closing blank make up the 30.
        EXPECT_EQ(text[13], '\xB3');
        EXPECT_EQ(text[22], '\xB3');
    }
    EXPECT_EQ(nameField(cases[0].text), " GAME.LIS    ");
}

TEST(StorageEntry, SortArgumentIsCaseSensitive) {
    // A lower-case "ddd" anywhere in the argument chooses the date order, unless "nnn" is there as
    // well. Anything else, including an empty or missing argument, means the name order.
    const std::pair<std::optional<std::string_view>, int> cases[] = {
        {"  nnn", kNameOrder}, {"  ddd", kDateOrder},      {"NNN", kNameOrder},
        {"DDD", kNameOrder},   {"xdddx", kDateOrder},      {"dddnnn", kNameOrder},
        {"", kNameOrder},      {std::nullopt, kNameOrder},
    };
    for (const auto& [argument, column] : cases)
        EXPECT_EQ(sortKeyColumn(argument), column) << argument.value_or("(missing)");
}

// The names of the list's entries in order, for files added in the given order.
std::vector<std::string> ordered(int keyColumn, const std::vector<dosfs::FindEntry>& files) {
    HeadlessTerminal t;
    PickKit kit(t);
    kit.initialise(1);
    const ListHandle list = *kit.createList(std::nullopt, Pad::Yes);
    kit.setOrderAscending(list, keyColumn);
    for (const dosfs::FindEntry& f : files) kit.addEntry(list, formatStorageEntry(f));
    std::vector<std::string> names;
    for (int n = 1; n <= kit.count(list); ++n) {
        // Skips the marker column and takes the 12 columns of the name.
        std::string name = kit.entryText(list, n).substr(1, 12);
        // For a name that fills all 12 columns find gives npos, and substr then keeps the whole of
        // it.
        names.push_back(name.substr(0, name.find(' ')));
    }
    return names;
}

TEST(StorageEntry, NameOrderIsByteOrderOfThePaddedNames) {
    // The padding blank sorts before letters and digits, and the dot before digits, so GAME.LIS
    // precedes GAME1.LIS. The dates run in another order, so they cannot have produced this one.
    EXPECT_EQ(
        ordered(kNameOrder, {file("GAME2.LIS", 1990, 1, 1, 0, 0), file("A", 1999, 1, 1, 0, 0),
                             file("GAME.LIS", 1980, 1, 1, 0, 0),
                             file("GAME1.LIS", 1985, 1, 1, 0, 0), file("B1", 1985, 1, 1, 0, 0)}),
        (std::vector<std::string>{"A", "B1", "GAME.LIS", "GAME1.LIS", "GAME2.LIS"}));
}

TEST(StorageEntry, DateOrderReadsTheSecondDigitOfTheYearFirst) {
    struct Case {
        dosfs::FindEntry earlier, later;
    };
    // The key begins at offset 15, the second digit of the year: 1990 gives "0/01/ 1" and 1989
    // gives "9/12/31". The characters before that offset, the name among them, are compared last.
    // Apart from the ten-year case, the earlier file is called Z and the later A, so sorting by
    // name would fail.
    const Case cases[] = {
        {file("Z", 1996, 12, 31, 0, 0), file("A", 1997, 3, 5, 0, 0)},
        // A year ending in 0 before one ending in 9 of the decade before.
        {file("Z", 1990, 1, 1, 0, 0), file("A", 1989, 12, 31, 0, 0)},
        // Same day and minute ten years apart: the names decide.
        {file("A", 2007, 3, 5, 14, 7), file("B", 1997, 3, 5, 14, 7)},
        // Within a day: a blank-padded hour before a two-digit one, 'a' and 'p' after minutes.
        {file("Z", 1997, 3, 5, 9, 59), file("A", 1997, 3, 5, 10, 0)},
        {file("Z", 1997, 3, 5, 14, 7), file("A", 1997, 3, 5, 2, 8)},
        {file("Z", 1997, 3, 5, 11, 0), file("A", 1997, 3, 5, 12, 30)},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> want{c.earlier.name, c.later.name};
        // Both orders of adding must give the same list, which rules out a result that merely kept
        // the order of arrival.
        EXPECT_EQ(ordered(kDateOrder, {c.later, c.earlier}), want) << c.earlier.date;
        EXPECT_EQ(ordered(kDateOrder, {c.earlier, c.later}), want) << c.earlier.date;
    }
}

// A temporary folder as the current one.
class InFolder : public ::testing::Test {
protected:
    void make(const std::string& name, int year, int month, int day, int hour, int minute) {
        testing::writeFile(dir_ / name, "data");
        // The date is set after the write, which would otherwise stamp the file with the present
        // time. The bare name works because the folder is the current one. A failed ASSERT leaves
        // only this helper, and the test goes on.
        ASSERT_EQ(dosfs::setDateTime(name, file("", year, month, day, hour, minute).date,
                                     file("", year, month, day, hour, minute).time),
                  0);
    }
    // Within tb, testing:: finds tb::testing first, so the gtest base class needs its leading
    // colons. dir_ refers into folder_, which must be declared before it.
    testing::InFolder folder_;
    const testing::TempDir& dir_ = folder_.dir();
};

TEST_F(InFolder, BuildListsMatchingFilesInTheirOrderButNoDirectoriesOrHiddenFiles) {
    make("game.lis", 1997, 3, 5, 14, 7);
    make("old.lis", 1996, 12, 31, 8, 0);
    make("ro.lis", 1998, 1, 2, 3, 4);
    // A read-only file is still listed, unlike the hidden file, the name too long for 8.3 and the
    // directory made below.
    fs::permissions("ro.lis",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    make("notes.txt", 1997, 3, 5, 14, 7);
    testing::writeFile(dir_ / ".hidden.lis", "data");
    testing::writeFile(dir_ / "too-long-name.lis", "data");
    fs::create_directory("sub.lis");

    HeadlessTerminal t;
    PickKit kit(t);
    kit.initialise(1);
    std::optional<ListHandle> list = buildStorageList(kit, "*.lis", kDateOrder);
    ASSERT_TRUE(list);
    ASSERT_EQ(kit.count(*list), 3);
    EXPECT_EQ(kit.entryText(*list, 1),
              " OLD.LIS     \xB3"
              "96/12/31\xB3 8:00a ");
    EXPECT_EQ(kit.entryText(*list, 2),
              " GAME.LIS    \xB3"
              "97/03/ 5\xB3 2:07p ");
    EXPECT_EQ(kit.entryText(*list, 3),
              " RO.LIS      \xB3"
              "98/01/ 2\xB3 3:04a ");
    kit.deleteList(*list);

    // Without a match there is no list at all, rather than an empty one.
    EXPECT_FALSE(buildStorageList(kit, "*.xyz", kNameOrder));
    // The file that holds the user's parked notes is never listed.
    testing::writeFile(dir_ / "backfile", "the user's notes");
    // The four are GAME, OLD, RO and NOTES.TXT. The mask also matches names without a dot, so only
    // the last argument keeps "backfile" out.
    list = buildStorageList(kit, "*.*", kNameOrder, "backfile");
    ASSERT_TRUE(list);
    EXPECT_EQ(kit.count(*list), 4);
    for (int n = 1; n <= 4; ++n) EXPECT_NE(kit.entryText(*list, n).substr(1, 8), "BACKFILE");
    kit.deleteList(*list);
    // The one file that matches is the excluded one, which counts as no match.
    EXPECT_FALSE(buildStorageList(kit, "back*", kNameOrder, "backfile"));
    // Nor is any file of either parking series, whoever parked there: TARNBOX leaves the notes
    // under "filebakk" (or the next free name) until Quit when a "logofile" was in the way.
    // Archives and files whose names only resemble them are listed.
    for (const char* parked : {"filebakk", "FILEBAK1", "fileba10", "backfil3", "backfi99"})
        testing::writeFile(dir_ / parked, "the user's notes");
    // Not parking names: two have an extension, one has only seven letters, and one ends in a
    // letter that is neither the base name's nor a digit.
    for (const char* stored : {"filebakk.lis", "filebak", "backfile.x", "filebakx"})
        testing::writeFile(dir_ / stored, "data");
    // No parked name is passed this time, and "backfile" must still be missing from the result.
    list = buildStorageList(kit, "*.*", kNameOrder);
    ASSERT_TRUE(list);
    std::vector<std::string> listed;
    for (int n = 1; n <= kit.count(*list); ++n)
        listed.push_back(trimmedRight(nameField(kit.entryText(*list, n)).substr(1)));
    EXPECT_EQ(listed, (std::vector<std::string>{"BACKFILE.X", "FILEBAK", "FILEBAKK.LIS", "FILEBAKX",
                                                "GAME.LIS", "NOTES.TXT", "OLD.LIS", "RO.LIS"}));
    kit.deleteList(*list);
    fs::create_directory("other");
    // This file makes the first masks below match something, so it is the path in the mask that
    // gets them refused.
    testing::writeFile(dir_ / "other" / "game.lis", "data");
    for (const char* outside : {"other\\*.lis", "other/*.lis", "../*.*", "c:*.lis"})
        EXPECT_FALSE(buildStorageList(kit, outside, kNameOrder)) << outside;
    EXPECT_TRUE(kit.createList(std::nullopt, Pad::No));  // no list was left behind
}

TEST_F(InFolder, ListWindowHasItsHeaderCounterAndThirteenRows) {
    // Starting at 101 keeps the numbers at three digits, so byte order is also numeric order:
    // entry 14 is d114. The minute equals the number, which ties a line's time to its file.
    for (int i = 1; i <= 20; ++i) make("d" + std::to_string(100 + i) + ".lis", 1997, 3, 5, 14, i);
    HeadlessTerminal t;
    PickKit kit(t);
    kit.initialise(1);
    kit.fillScreen();
    kit.setShadows(true);
    const ListHandle list = *buildStorageList(kit, "*.lis", kNameOrder);
    openListWindow(kit, list, "Data In Storage");
    const Console& c = t.console();
    // Row texts are indexed from 0, so index 11 is column 12, the first inside the frame.
    EXPECT_EQ(c.rowText(6).substr(11, 28), "  FILENAME   \xB3  DATE  \xB3 TIME");
    EXPECT_EQ(c.rowText(7).substr(11, 30), std::string(30, '\xC4'));
    EXPECT_EQ(c.cell(12, 6).attr, makeAttribute(0, PickKit::kWindowBackground));
    EXPECT_EQ(c.rowText(5).substr(18, 15), "Data In Storage");
    EXPECT_EQ(c.rowText(21).substr(15, 21), "ENTER=Select,Esc=Exit");

    for (int i = 0; i < 13; ++i) t.pushKey(kExtended + scan::Down);
    t.pushKey('+');
    EXPECT_EQ(runStorageList(kit, list), '+');
    // Plus ends the run and also marks every entry, even those out of view such as 20; minus
    // unmarks them in the same way.
    EXPECT_TRUE(kit.marked(list, 20));
    EXPECT_EQ(kit.current(list), 14);
    EXPECT_EQ(c.rowText(21).substr(36, 5), "14/20");
    // Entries 2 to 14 are in view. The marker is not drawn, so an entry covers 29 cells and the
    // last blank here belongs to the window.
    EXPECT_EQ(c.rowText(8).substr(11, 30),
              "D102.LIS    \xB3"
              "97/03/ 5\xB3 2:02p  ");
    EXPECT_EQ(c.rowText(20).substr(11, 12), "D114.LIS    ");
    // The separators of the entries stand one column left of the header's.
    EXPECT_EQ(c.cell(24, 20).ch, 0xB3);
    EXPECT_EQ(c.cell(33, 20).ch, 0xB3);
    // The header has 13 characters before its first separator, an entry without its marker only
    // 12.
    EXPECT_EQ(c.cell(25, 6).ch, 0xB3);
    EXPECT_EQ(c.cell(34, 6).ch, 0xB3);
    t.pushKey('-');
    EXPECT_EQ(runStorageList(kit, list), '-');
    EXPECT_FALSE(kit.marked(list, 20));
    t.pushKey(kEsc);
    EXPECT_EQ(runStorageList(kit, list), kKeyEsc);
}

TEST_F(InFolder, TheCounterNeverCoversTheFooter) {
    // A thousand entries is the first total whose plain counter, "1/1000", is wider than the five
    // cells between the footer and the corner.
    for (int i = 0; i < 1000; ++i) make("d" + std::to_string(1000 + i) + ".lis", 1997, 3, 5, 14, 1);
    HeadlessTerminal t;
    PickKit kit(t);
    kit.initialise(1);
    const ListHandle list = *buildStorageList(kit, "*.lis", kNameOrder);
    openListWindow(kit, list, "Data In Storage");
    // Columns 16 to 42: the footer, the frame cells up to the counter's end column, the corner.
    const auto bottom = [&](std::vector<int> keys) {
        for (int k : keys) t.pushKey(k);
        // Esc ends the run without moving, and the next call continues from the entry this one
        // stopped at.
        t.pushKey(kEsc);
        runStorageList(kit, list);
        return t.console().rowText(21).substr(15, 27);
    };
    EXPECT_EQ(bottom({}),
              "ENTER=Select,Esc=Exit\xCD"
              "1/1k\xBC");
    // Eleven steps from entry 1 reach 12, and "12/1k" fills columns 37 to 41 right up to the
    // footer. "1/1k" leaves column 37 to the frame.
    EXPECT_EQ(bottom(std::vector<int>(11, kExtended + scan::Down)),
              "ENTER=Select,Esc=Exit12/1k\xBC");
    EXPECT_EQ(bottom({kExtended + scan::End}), "ENTER=Select,Esc=Exit1k/1k\xBC");
    EXPECT_EQ(bottom({kExtended + scan::Home}),
              "ENTER=Select,Esc=Exit\xCD"
              "1/1k\xBC");
    closeStorageList(kit, list);
}

TEST(ListLayout, TheAlternativeStyleShiftsOneColumnRight) {
    const ListLayout normal = listLayout(DisplayStyle::Normal);
    const ListLayout alternative = listLayout(DisplayStyle::Alternative);
    EXPECT_EQ(normal.window, (Rect{11, 5, 42, 21}));
    // The window grows by two columns, while the header, the counter and the entry width each go
    // up by one.
    EXPECT_EQ(alternative.window, (Rect{11, 5, 44, 21}));
    EXPECT_EQ(normal.headerColumn, 12);
    EXPECT_EQ(alternative.headerColumn, 13);
    EXPECT_EQ(normal.counterColumn, 41);
    EXPECT_EQ(alternative.counterColumn, 42);
    EXPECT_EQ(normal.entryWidth, 30);
    EXPECT_EQ(alternative.entryWidth, 31);
    EXPECT_EQ(alternative.header, std::string(29, ' ') + "\n" + std::string(32, '='));
    EXPECT_EQ(normal.headerForeground, 0);
    // With false as second argument the normal style takes the header foreground 7, which the
    // alternative style has without being asked.
    EXPECT_EQ(listLayout(DisplayStyle::Normal, false).headerForeground, 7);
    EXPECT_EQ(alternative.headerForeground, 7);
}

}  // namespace
}  // namespace tb::browse
