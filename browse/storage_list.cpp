// The storage list: its lines, its order, its window and its run.
#include "browse/storage_list.h"

#include <cstdio>

#include "browse/parking.h"
#include "platform/suite_names.h"

namespace tb::browse {

namespace {

constexpr char kSeparator = '\xB3';
constexpr std::string_view kFooter = "ENTER=Select,Esc=Exit";

std::string twoDigits(unsigned value, char lead) {
    char text[8];
    std::snprintf(text, sizeof text, lead == '0' ? "%02u" : "%2u", value % 100);
    return text;
}

}  // namespace

int sortKeyColumn(std::optional<std::string_view> argument) {
    if (!argument) return kNameOrder;
    if (argument->find("nnn") != std::string_view::npos) return kNameOrder;
    if (argument->find("ddd") != std::string_view::npos) return kDateOrder;
    return kNameOrder;
}

std::string formatStorageEntry(const dosfs::FindEntry& file) {
    const unsigned year = 1980u + (file.date >> 9), month = (file.date >> 5) & 0x0F,
                   day = file.date & 0x1F;
    const unsigned hour = file.time >> 11, minute = (file.time >> 5) & 0x3F;
    std::string entry = " " + file.name;
    if (entry.size() < kNameFieldLength) entry.resize(kNameFieldLength, ' ');
    entry += kSeparator;
    entry += twoDigits(year, ' ') + "/" + twoDigits(month, '0') + "/" + twoDigits(day, ' ');
    entry += kSeparator;
    entry += twoDigits(hour > 12 ? hour - 12 : hour, ' ') + ":" + twoDigits(minute, '0');
    entry += hour > 12 ? "p " : "a ";
    return entry;
}

std::string nameField(std::string_view entry) {
    return std::string(entry.substr(0, kNameFieldLength));
}

namespace {

// The names under which the user's notes are parked: TARNBOX's while tbclone runs, and the
// browsers' own. A file of either series holds the user's notes (TARNBOX leaves them parked
// until Quit when a "logofile" was in the way), so no pick may erase it or act on it.
bool holdsParkedNotes(std::string_view name) {
    return dosfs::inFreeNameSeries(name, suite::kMenuParkingName) ||
           dosfs::inFreeNameSeries(name, BrowserNotesParking::kFirstName);
}

}  // namespace

std::optional<ListHandle> buildStorageList(PickKit& kit, std::string_view pattern, int keyColumn,
                                           std::string_view hidden) {
    // The Storage is the current folder: the names listed are the names the command lines
    // and the erase act on there, so a pattern that reaches into another folder lists nothing.
    if (pattern.find_first_of("/\\:") != std::string_view::npos) return std::nullopt;
    dosfs::Finder finder;
    dosfs::FindEntry file;
    if (!finder.first(pattern, dosfs::attr::Archive, file)) return std::nullopt;
    kit.setMarker(' ');
    const std::optional<ListHandle> list = kit.createList(std::nullopt, Pad::Yes);
    if (!list) return std::nullopt;
    kit.setOrderAscending(*list, keyColumn);
    kit.setEntryWidth(*list, listLayout(kit.displayStyle()).entryWidth);
    const std::string hiddenName = hidden.empty() ? std::string() : dosfs::mapComponent(hidden);
    do {
        // The name field must hold the whole name, and the command lines must carry it as
        // one word.
        if (file.name.size() + 1 > kNameFieldLength || !dosfs::validName(file.name)) continue;
        if (file.name == hiddenName || holdsParkedNotes(file.name)) continue;
        kit.addEntry(*list, formatStorageEntry(file));
    } while (finder.next(file));
    if (kit.count(*list) == 0) {
        kit.deleteList(*list);
        return std::nullopt;
    }
    return list;
}

ListLayout listLayout(DisplayStyle style, bool colourDisplay) {
    const int shift = style == DisplayStyle::Alternative ? 1 : 0;
    ListLayout l;
    l.window = Rect{11, 5, 42 + 2 * shift, 21};
    l.headerColumn = 12 + shift;
    l.headerRow = 6;
    l.entriesRow = 8;
    l.entryRows = 13;
    l.counterColumn = 41 + shift;
    l.entryWidth = 30 + shift;
    if (style == DisplayStyle::Alternative) {
        l.header.assign(29, ' ');
        l.header += '\n';
        l.header.append(32, '=');
        l.headerForeground = 7;
    } else {
        l.header = "  FILENAME   \xB3  DATE  \xB3 TIME\n";
        l.header.append(30, '\xC4');
        l.headerForeground = colourDisplay ? 0 : 7;
    }
    return l;
}

void openListWindow(PickKit& kit, ListHandle list, std::string_view title) {
    const ListLayout l = listLayout(kit.displayStyle(), kit.colourDisplay());
    kit.setHotKeyHighlight(false);
    const Rect window = kit.openWindow(l.window, title, kFooter);
    kit.writeText(l.headerColumn, l.headerRow, l.header, PickKit::kWindowBackground,
                  l.headerForeground);
    // The counter takes the frame cells between the footer and its end column, never the
    // footer's own.
    const int footerEnd =
        PickKit::centredColumn(window, kFooter) + static_cast<int>(kFooter.size()) - 1;
    kit.setCounter(l.counterColumn, window.bottom, l.counterColumn - footerEnd);
    kit.setCurrent(list, 1);
}

KeyCode runStorageList(PickKit& kit, ListHandle list) {
    const ListLayout l = listLayout(kit.displayStyle(), kit.colourDisplay());
    kit.setOwnFrame(false);
    kit.setMarksShown(false);
    const KeyCode key =
        kit.run(list, l.headerColumn, l.entriesRow, l.entryRows, RunMode::Interactive, "\r+-");
    if (key == '+') kit.markAll(list);
    if (key == '-') kit.unmarkAll(list);
    return key;
}

void closeStorageList(PickKit& kit, ListHandle list) {
    kit.closeWindow();
    kit.deleteList(list);
    kit.setHotKeyHighlight(true);
    kit.counterOff();
    kit.shutDown();
}

}  // namespace tb::browse
