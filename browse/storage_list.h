// The storage list both browsers show: the stored diskettes of the current folder that match a
// pattern, one 30-character line each (name, date, time), sorted by name or by date, in a
// framed window with a column header and a counter.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "browse/picklist.h"
#include "platform/dosfs.h"

namespace tb::browse {

// The key column of the list's order: 0 (name order) when the argument contains "nnn", else
// 15 (date order) when it contains "ddd", else 0; a missing argument gives 0. Case-sensitive.
constexpr int kNameOrder = 0;
constexpr int kDateOrder = 15;
int sortKeyColumn(std::optional<std::string_view> argument);

// The text of one list line, 30 characters (positions from 0):
//   0       a blank (the kit's marker: the name's first letter is the entry's hot key)
//   1..12   the name as the search gives it, padded with blanks
//   13      0xB3
//   14..21  yy/mm/dd: the year modulo 100 and the day with a leading blank below 10, the
//           month with a leading '0'
//   22      0xB3
//   23..28  hh:mmx: hours 13..23 as 1..11 with 'p', 0..12 as they are with 'a', a leading
//           blank below 10; minutes with a leading '0'
//   29      a blank
// GAME.LIS of 5 March 1997, 14:07 gives " GAME.LIS    \xB397/03/ 5\xB3 2:07p ".
constexpr std::size_t kEntryLength = 30;
std::string formatStorageEntry(const dosfs::FindEntry& file);

// The marker blank and the padded name: the first 13 characters of an entry.
constexpr std::size_t kNameFieldLength = 13;
std::string nameField(std::string_view entry);

// A list of every file of the current folder that matches the pattern with attribute mask
// 0x20, in the order of the key column; sets the kit's marker to a blank. Left out: names that
// the command lines could not carry whole (longer than 8.3, or with characters DOS refuses),
// and the files that hold the user's parked notes, which a pick must never act on: `hidden`
// and every name of the parking series of TARNBOX ("filebakk", "filebak1" ...) and of the
// browsers ("backfile", "backfil1" ...).
// Nothing (and no list made) when no file is listed, or when the pattern has a directory part
// (the Storage is the current folder, where the picked name is acted on).
std::optional<ListHandle> buildStorageList(PickKit& kit, std::string_view pattern, int keyColumn,
                                           std::string_view hidden = {});

// Where the list window and its parts stand, by display style.
struct ListLayout {
    Rect window;         // the framed window
    int headerColumn;    // column of the header and of the entries
    int headerRow;       // the header's first row (its rule on the next row)
    int entriesRow;      // the first row of entries
    int entryRows;       // rows of entries
    int counterColumn;   // where the counter ends, on the window's bottom row
    int entryWidth;      // the kit's entry width
    std::string header;  // the two header lines, joined by a line feed
    int headerForeground;
};
ListLayout listLayout(DisplayStyle style, bool colourDisplay = true);

// The list window after buildStorageList: hot-key highlight off, the framed window with the
// title and "ENTER=Select,Esc=Exit", the header, the counter on (in the frame cells right of
// the footer, shortened where the numbers do not fit), entry 1 current.
void openListWindow(PickKit& kit, ListHandle list, std::string_view title);

// One interactive run of the storage list at its place: own frame and marks display off,
// Enter, '+' and '-' as exit keys. Returns what ended the run: kKeyEnter, kKeyEsc, or '+' or
// '-' after every entry has been marked or unmarked (the caller starts its next pass).
KeyCode runStorageList(PickKit& kit, ListHandle list);

// The end of a browser's run: the list window closed, the list deleted, the hot-key highlight
// on and the counter off again, the screen cleared and the kit shut down.
void closeStorageList(PickKit& kit, ListHandle list);

}  // namespace tb::browse
