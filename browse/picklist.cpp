// The pick-list kit: desktop, windows, saved rectangles, text and sorted pick lists.
#include "browse/picklist.h"

#include <algorithm>
#include <new>

#include "platform/ascii.h"
#include "platform/keys.h"
#include "platform/terminal.h"

namespace tb::browse {

namespace {

// Draws a desktop, framed windows and pick lists cell by cell on the console, and runs the key
// loop that moves through a list. initialise() comes first, since it makes the list slots that
// createList() hands out as handles, and shutDown() gives the screen and cursor back. Each list
// keeps its entries, current entry and top row between runs, while colours, marker, frame and
// shadows are settings of the kit and apply to whichever list is drawn next. Windows and the
// counter save the cells they cover before drawing over them.
constexpr std::uint8_t kDoubleTopLeft = 0xC9, kDoubleTopRight = 0xBB, kDoubleBottomLeft = 0xC8,
                       kDoubleBottomRight = 0xBC, kDoubleHorizontal = 0xCD, kDoubleVertical = 0xBA;
constexpr std::uint8_t kSingleTopLeft = 0xDA, kSingleTopRight = 0xBF, kSingleBottomLeft = 0xC0,
                       kSingleBottomRight = 0xD9, kSingleHorizontal = 0xC4, kSingleVertical = 0xB3;

// The kit counts lists and entries in ints, as its callers do; the containers take size_t.
std::size_t index(int n) { return static_cast<std::size_t>(n); }

bool onScreen(int x, int y) {
    return x >= 1 && x <= Console::kColumns && y >= 1 && y <= Console::kRows;
}

// A rectangle wholly off the screen comes back with its edges crossed, so a loop from left to
// right or top to bottom does nothing.
Rect clipped(const Rect& r) {
    return Rect{std::max(r.left, 1), std::max(r.top, 1), std::min(r.right, Console::kColumns),
                std::min(r.bottom, Console::kRows)};
}

// Cells off the screen are dropped one by one, so a frame or text that overhangs an edge is cut
// there and the drawing code needs no check of its own.
void putCell(Console& c, int x, int y, std::uint8_t ch, std::uint8_t attr) {
    if (onScreen(x, y)) c.setCell(x, y, Cell{ch, attr});
}

void putText(Console& c, int x, int y, std::string_view text, std::uint8_t attr) {
    for (char ch : text) putCell(c, x++, y, static_cast<std::uint8_t>(ch), attr);
}

// Byte order of two texts read from `column` to their end and then from their start: the key
// of the list's order.
bool keyLess(std::string_view a, std::string_view b, std::size_t column) {
    // With column 2, "abcde" is read as "cdeab": tail is 3, so i = 0 to 2 gives s[2] to s[4] and i
    // = 3 and 4 gives s[0] and s[1]. A column past the end is cut to the length, which leaves the
    // text in its plain order.
    auto rotated = [column](std::string_view s, std::size_t i) {
        const std::size_t from = std::min(column, s.size());
        const std::size_t tail = s.size() - from;
        // Compared as unsigned bytes, so characters above 127 sort after the ASCII ones.
        return static_cast<unsigned char>(i < tail ? s[from + i] : s[i - tail]);
    };
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char x = rotated(a, i), y = rotated(b, i);
        if (x != y) return x < y;
    }
    // With no difference over the common length the shorter text comes first; two equal texts are
    // not less either way round.
    return a.size() < b.size();
}

void drawFrame(Console& c, const Rect& r, std::uint8_t attr, bool doubleLine) {
    const std::uint8_t tl = doubleLine ? kDoubleTopLeft : kSingleTopLeft;
    const std::uint8_t tr = doubleLine ? kDoubleTopRight : kSingleTopRight;
    const std::uint8_t bl = doubleLine ? kDoubleBottomLeft : kSingleBottomLeft;
    const std::uint8_t br = doubleLine ? kDoubleBottomRight : kSingleBottomRight;
    const std::uint8_t h = doubleLine ? kDoubleHorizontal : kSingleHorizontal;
    const std::uint8_t v = doubleLine ? kDoubleVertical : kSingleVertical;
    for (int x = r.left + 1; x < r.right; ++x) {
        putCell(c, x, r.top, h, attr);
        putCell(c, x, r.bottom, h, attr);
    }
    for (int y = r.top + 1; y < r.bottom; ++y) {
        putCell(c, r.left, y, v, attr);
        putCell(c, r.right, y, v, attr);
    }
    putCell(c, r.left, r.top, tl, attr);
    putCell(c, r.right, r.top, tr, attr);
    putCell(c, r.left, r.bottom, bl, attr);
    putCell(c, r.right, r.bottom, br, attr);
}

}  // namespace

PickKit::PickKit(Terminal& terminal) : terminal_(terminal) {}

void PickKit::initialise(int lists) {
    // Cleared before it is resized, so each slot starts empty even when the kit is initialised
    // again, and handles given out earlier no longer name a list.
    lists_.clear();
    lists_.resize(static_cast<std::size_t>(std::max(lists, 0)));
    windows_.clear();
    colours_ = ListColours{};
    shadows_ = false;
    ownFrame_ = hotKeys_ = marksShown_ = true;
    marker_ = kDefaultMarker;
    counter_.reset();
    Console& c = terminal_.console();
    // The shape and position are noted for shutDown() before the cursor is hidden; taken
    // afterwards, the hidden shape would be what is put back.
    startShape_ = c.cursorShape();
    startX_ = c.screenX();
    startY_ = c.screenY();
    c.setCursorShape(CursorShape::None);
}

// Darkens the column right of the rectangle and the row below it, both shifted by one cell, and
// keeps the characters there. For columns 46 to 77 and rows 12 to 21 that is column 78 in rows 13
// to 22, then row 22 in columns 47 to 77; the first loop has already done the corner.
void PickKit::shadow(const Rect& r) {
    Console& c = terminal_.console();
    auto darken = [&c](int x, int y) {
        if (!onScreen(x, y)) return;
        Cell cell = c.cell(x, y);
        cell.attr = kShadowAttribute;
        c.setCell(x, y, cell);
    };
    for (int y = r.top + 1; y <= r.bottom + 1; ++y) darken(r.right + 1, y);
    for (int x = r.left + 1; x <= r.right; ++x) darken(x, r.bottom + 1);
}

void PickKit::fill(const Rect& r) {
    Console& c = terminal_.console();
    const Rect in = clipped(r);
    for (int y = in.top; y <= in.bottom; ++y)
        for (int x = in.left; x <= in.right; ++x) c.setCell(x, y, Cell{kFillChar, kFillAttribute});
    if (shadows_) shadow(r);
}

Rect PickKit::openWindow(const Rect& wanted, std::string_view title, std::string_view footer) {
    Rect r = wanted;
    // A title of 8 and a footer of 20 characters need 24 columns; a window that is already wider
    // keeps its size.
    const int needed = static_cast<int>(std::max(title.size(), footer.size())) + 4;
    if (r.width() < needed) r.right = r.left + needed - 1;
    if (r.right > Console::kColumns) {
        // An overhanging window moves left by its overhang: columns 70 to 93 become 57 to 80. The
        // left edge stops at column 1, so a window wider than the screen loses the rest.
        r.left = std::max(1, r.left - (r.right - Console::kColumns));
        r.right = Console::kColumns;
    }
    // The saved area takes in the shadow's extra column and row, and it is saved before anything
    // is drawn, so that closeWindow() removes the shadow along with the window.
    Rect covered = r;
    if (shadows_) {
        covered.right += 1;
        covered.bottom += 1;
    }
    windows_.push_back(saveRect(clipped(covered)));
    if (shadows_) shadow(r);
    Console& c = terminal_.console();
    for (int y = r.top + 1; y < r.bottom; ++y)
        for (int x = r.left + 1; x < r.right; ++x) putCell(c, x, y, ' ', kInteriorAttribute);
    drawFrame(c, r, kFrameAttribute, true);
    putText(c, centredColumn(r, title), r.top, title, kTitleAttribute);
    putText(c, centredColumn(r, footer), r.bottom, footer, kTitleAttribute);
    return r;
}

// Windows close in the reverse order of opening, because each saved image shows the screen with
// the earlier windows still on it.
void PickKit::closeWindow() {
    if (windows_.empty()) return;
    restoreRect(windows_.back());
    windows_.pop_back();
}

SavedRect PickKit::saveRect(const Rect& r) const {
    SavedRect saved{r, {}};
    // A failed read leaves no cells, which restoreRect() takes as nothing to put back.
    if (!terminal_.console().readRect(r, saved.cells)) saved.cells.clear();
    return saved;
}

void PickKit::restoreRect(const SavedRect& saved) {
    if (!saved.cells.empty()) terminal_.console().writeRect(saved.rect, saved.cells);
}

void PickKit::writeText(int column, int row, std::string_view text, int background,
                        int foreground) {
    Console& c = terminal_.console();
    // The foreground goes into the low four bits and the background into the high four: 0 on 3
    // gives 0x30. The masks keep a larger number from spilling into the other half.
    const std::uint8_t attr =
        static_cast<std::uint8_t>((foreground & 0x0F) | ((background & 0x0F) << 4));
    int x = column;
    for (char ch : text) {
        // A line feed returns to the starting column, not to column 1, so a text of several lines
        // stands as a block.
        if (ch == '\n') {
            ++row;
            x = column;
            continue;
        }
        putCell(c, x++, row, static_cast<std::uint8_t>(ch), attr);
    }
}

// Gives null for a negative handle, one past the table or an emptied slot, so callers must check.
// The pointer holds until the slot is reset or the table is rebuilt.
PickKit::List* PickKit::find(ListHandle list) {
    if (list < 0 || static_cast<std::size_t>(list) >= lists_.size() || !lists_[index(list)])
        return nullptr;
    return &*lists_[index(list)];
}

const PickKit::List* PickKit::find(ListHandle list) const {
    // The cast only shares the lookup, which changes nothing; the result is const again.
    return const_cast<PickKit*>(this)->find(list);
}

std::optional<ListHandle> PickKit::createList(std::optional<std::string_view> text, Pad pad) {
    // The lowest free slot is taken, so the handle of a deleted list can come to name a new one.
    auto free = std::find_if(lists_.begin(), lists_.end(), [](auto& l) { return !l; });
    if (free == lists_.end()) return std::nullopt;
    free->emplace();
    free->value().pad = pad;
    const ListHandle handle = static_cast<ListHandle>(free - lists_.begin());
    if (text) {
        std::string_view rest = *text;
        // Two separators in a row, or one at the end, give an empty entry. An empty text gives one
        // empty entry too, whereas no text at all gives a list without entries.
        for (;;) {
            const std::size_t cut = rest.find('\\');
            addEntry(handle, rest.substr(0, cut));
            if (cut == std::string_view::npos) break;
            rest.remove_prefix(cut + 1);
        }
    }
    return handle;
}

// Acts on later insertions only and does not sort what the list already holds, so it belongs
// before the first addEntry().
void PickKit::setOrderAscending(ListHandle list, int keyColumn) {
    if (List* l = find(list)) l->keyColumn = std::max(keyColumn, 0);
}

// The width matters to the drawing alone: entryText() and the sort order keep using the whole
// text. With 0 each text keeps its own length.
void PickKit::setEntryWidth(ListHandle list, int width) {
    if (List* l = find(list)) l->width = std::max(width, 0);
}

void PickKit::addEntry(ListHandle list, std::string_view text) {
    try {
        insertEntry(list, text);
    } catch (const std::bad_alloc&) {
        // No memory for the entry: it is left out, and the list goes on with what it holds.
    }
}

void PickKit::insertEntry(ListHandle list, std::string_view text) {
    List* l = find(list);
    if (!l) return;
    Entry e{std::string(text)};
    if (l->pad == Pad::Yes) {
        // Padded entries all have the length of the widest so far: a longer newcomer stretches the
        // others, a shorter one is filled up itself. This comes before the search for its place,
        // so that keyLess() compares texts of equal length, position by position.
        if (e.text.size() > l->widest) {
            l->widest = e.text.size();
            for (Entry& other : l->entries) other.text.resize(l->widest, ' ');
        }
        e.text.resize(l->widest, ' ');
    }
    auto place = l->entries.end();
    if (l->keyColumn) {
        const std::size_t column = static_cast<std::size_t>(*l->keyColumn);
        // upper_bound finds the place after entries with an equal key, so duplicates stay in the
        // order they were added. Without a key column the entry goes to the end.
        place = std::upper_bound(
            l->entries.begin(), l->entries.end(), e.text,
            [column](const std::string& t, const Entry& x) { return keyLess(t, x.text, column); });
    }
    l->entries.insert(place, std::move(e));
    // The first entry becomes the current one. After that current is a position counted from 1, so
    // an insertion ahead of it leaves the number as it is.
    if (l->current == 0) l->current = 1;
}

void PickKit::removeEntry(ListHandle list, int n) {
    List* l = find(list);
    if (!l || n < 1 || n > static_cast<int>(l->entries.size())) return;
    l->entries.erase(l->entries.begin() + (n - 1));
    const int total = static_cast<int>(l->entries.size());
    // Removing the last of 5 entries while it is current makes number 4 current; removing the only
    // entry gives 0, which stands for none.
    l->current = std::min(l->current, total);
    if (l->current == 0 && total > 0) l->current = 1;
}

int PickKit::count(ListHandle list) const {
    const List* l = find(list);
    return l ? static_cast<int>(l->entries.size()) : 0;
}

int PickKit::current(ListHandle list) const {
    const List* l = find(list);
    return l ? l->current : 0;
}

// A number outside the list is ignored, not moved to the nearest entry. The rows shown follow at
// the next drawing.
void PickKit::setCurrent(ListHandle list, int n) {
    List* l = find(list);
    if (l && n >= 1 && n <= static_cast<int>(l->entries.size())) l->current = n;
}

std::string PickKit::entryText(ListHandle list, int n) const {
    const List* l = find(list);
    if (!l || n < 1 || n > static_cast<int>(l->entries.size())) return {};
    return l->entries[index(n - 1)].text;
}

void PickKit::markAll(ListHandle list) {
    if (List* l = find(list))
        for (Entry& e : l->entries) e.marked = true;
}

void PickKit::unmarkAll(ListHandle list) {
    if (List* l = find(list))
        for (Entry& e : l->entries) e.marked = false;
}

bool PickKit::marked(ListHandle list, int n) const {
    const List* l = find(list);
    return l && n >= 1 && n <= static_cast<int>(l->entries.size()) &&
           l->entries[index(n - 1)].marked;
}

// Only the slot is emptied; the table keeps its size, so the handles of the other lists still fit.
void PickKit::deleteList(ListHandle list) {
    if (find(list)) lists_[index(list)].reset();
}

void PickKit::setCounter(int column, int row, int width) {
    width = std::max(width, 1);
    // The column given is the counter's last one: column 78 with width 10 covers columns 69 to 78.
    const Rect under = clipped(Rect{column - width + 1, row, column, row});
    counter_ = Counter{column, row, width, saveRect(under)};
}

void PickKit::drawCounter(const List& l) {
    if (!counter_) return;
    // The text is set flush right, so going from 10/12 to 9/12 would leave the old "1" standing if
    // the cells beneath were not put back first.
    restoreRect(counter_->under);
    const std::string text =
        counterText(l.current, static_cast<int>(l.entries.size()), counter_->width);
    putText(terminal_.console(), counter_->column - static_cast<int>(text.size()) + 1,
            counter_->row, text, kFrameAttribute);
}

namespace {

// A number in thousands or millions, cut down: 5001 is "5k", 2500000 is "2M".
std::string shortNumber(int n) {
    if (n < 1000) return std::to_string(n);
    if (n < 1000000) return std::to_string(n / 1000) + "k";
    return std::to_string(n / 1000000) + "M";
}

}  // namespace

// Takes the most exact form that fits. For 1234 of 5678, width 9 gives "1234/5678", 7 gives
// "1234/5k", 5 gives "1k/5k", 2 gives "1k" and 1 gives nothing.
std::string counterText(int current, int total, int width) {
    const std::size_t room = static_cast<std::size_t>(std::max(width, 0));
    const std::string whole = std::to_string(current), all = std::to_string(total);
    for (const std::string& text : {whole + "/" + all, whole + "/" + shortNumber(total),
                                    shortNumber(current) + "/" + shortNumber(total)}) {
        if (text.size() <= room) return text;
    }
    const std::string alone = shortNumber(current);
    return alone.size() <= room ? alone : std::string();
}

void PickKit::drawList(List& l, int column, int row, int rows) {
    drawEntries(l, column, row, rows);
    // The cursor, where it is shown, stands at the start of the current entry.
    Console& c = terminal_.console();
    const Rect& w = c.window();
    const int x = column + (ownFrame_ ? 1 : 0);
    // Uses the top row that drawEntries() has just settled, so it has to come after that call.
    const int y = row + (ownFrame_ ? 1 : 0) + std::max(l.current - l.top, 0);
    // gotoXY counts from the corner of the text window, so the screen position is converted; one
    // outside the window leaves the cursor where it is.
    if (x >= w.left && x <= w.right && y >= w.top && y <= w.bottom)
        c.gotoXY(x - w.left + 1, y - w.top + 1);
}

void PickKit::drawEntries(List& l, int column, int row, int rows) {
    Console& c = terminal_.console();
    const int total = static_cast<int>(l.entries.size());
    // The rows show entries top .. top + rows - 1, the current one among them.
    if (l.current < l.top) l.top = l.current;
    if (l.current >= l.top + rows) l.top = l.current - rows + 1;
    // With 30 entries in 10 rows, current 25 and top 1, the line above makes top 16; the limit
    // here is 21, so that no row stays blank while entries could fill it. For a list shorter than
    // its rows the limit falls to 0 or below, which is why the maximum with 1 is taken last.
    l.top = std::max(1, std::min(l.top, total - rows + 1));

    // Each entry as drawn: cut or padded to the entry width, its marker taken out.
    struct Shown {
        std::string text;
        int hotKey = -1;
    };
    auto shownOf = [&](const Entry& e) {
        Shown s{e.text};
        // Cut before the marker is taken out, so the marker counts towards the width: an entry of
        // width 20 that holds one is drawn 19 cells wide.
        if (l.width > 0) s.text.resize(static_cast<std::size_t>(l.width), ' ');
        const std::size_t m = s.text.find(marker_);
        if (m != std::string::npos) {
            s.text.erase(m, 1);
            // Once the marker is gone, its index is that of the character behind it, the hot key.
            // A marker at the very end has none.
            if (m < s.text.size()) s.hotKey = static_cast<int>(m);
        }
        return s;
    };
    // The width shown grows but does not shrink, so after the widest entry is removed the next
    // drawing still covers all of the earlier one.
    for (const Entry& e : l.entries)
        l.shownWidth = std::max(l.shownWidth, static_cast<int>(shownOf(e).text.size()));
    // An empty list has no text to measure, so it takes the entry width less the marker's cell.
    if (total == 0 && l.shownWidth == 0) l.shownWidth = std::max(l.width - 1, 0);

    int x0 = column, y0 = row;
    const std::uint8_t normal = makeAttribute(colours_.foreground, colours_.background);
    if (ownFrame_) {
        drawFrame(c, Rect{column, row, column + l.shownWidth + 1, row + rows + 1}, normal, false);
        ++x0;
        ++y0;
    }
    for (int i = 0; i < rows; ++i) {
        const int n = l.top + i;
        // Rows past the last entry are blanked, which wipes out entries that stood there before a
        // removal.
        if (n > total) {
            putText(c, x0, y0 + i, std::string(static_cast<std::size_t>(l.shownWidth), ' '),
                    normal);
            continue;
        }
        const Entry& e = l.entries[index(n - 1)];
        Shown s = shownOf(e);
        s.text.resize(static_cast<std::size_t>(l.shownWidth), ' ');
        const bool isCurrent = n == l.current;
        const int bg = isCurrent ? colours_.currentBackground : colours_.background;
        int fg = isCurrent ? colours_.currentForeground : colours_.foreground;
        // A mark changes the text colour but not the background, so the current entry still stands
        // out among marked ones.
        if (marksShown_ && e.marked) fg = kMarkForeground;
        const std::uint8_t attr = makeAttribute(fg, bg);
        putText(c, x0, y0 + i, s.text, attr);
        if (hotKeys_ && s.hotKey >= 0 && s.hotKey < l.shownWidth)
            putCell(c, x0 + s.hotKey, y0 + i, static_cast<std::uint8_t>(s.text[index(s.hotKey)]),
                    makeAttribute(kHotKeyForeground, bg));
    }
}

int PickKit::hotKeyEntry(const List& l, int key) const {
    const int total = static_cast<int>(l.entries.size());
    // The search starts behind the current entry and ends with it: with 5 entries and number 4
    // current the order is 5, 1, 2, 3, 4. Pressing the same key again therefore steps through
    // entries that share it. An empty list skips the loop, and with it the division by total.
    for (int step = 1; step <= total; ++step) {
        const int n = (l.current - 1 + step) % total + 1;
        const std::string& text = l.entries[index(n - 1)].text;
        const std::size_t m = text.find(marker_);
        if (m != std::string::npos && m + 1 < text.size() &&
            asciiUpper(int{static_cast<unsigned char>(text[m + 1])}) == asciiUpper(key))
            return n;
    }
    return 0;
}

KeyCode PickKit::run(ListHandle list, int column, int row, int rows, RunMode mode,
                     std::string_view exitKeys) {
    List* l = find(list);
    // A list that cannot be run answers as if Esc had been pressed, so a caller that loops until
    // Esc comes to its end.
    if (!l || rows < 1) return mode == RunMode::DisplayOnly ? kKeyNone : kKeyEsc;
    for (;;) {
        drawList(*l, column, row, rows);
        drawCounter(*l);
        if (mode == RunMode::DisplayOnly) return kKeyNone;
        const int total = static_cast<int>(l->entries.size());
        const int key = terminal_.readKey();
        if (key == 0) {
            const int scanCode = terminal_.readKey();
            // Checked only after the scan code is read, as it would otherwise be taken for a key
            // in the next round.
            if (total == 0) continue;
            int& cur = l->current;
            switch (scanCode) {
                case scan::Up:
                    cur = std::max(1, cur - 1);
                    break;
                case scan::Down:
                    cur = std::min(total, cur + 1);
                    break;
                // Paging moves top and the current entry by the same amount, so the bar keeps its
                // row: with 10 rows, top 21 and current 24 become 11 and 14.
                case scan::PageUp:
                    cur = std::max(1, cur - rows);
                    l->top = std::max(1, l->top - rows);
                    break;
                case scan::PageDown:
                    cur = std::min(total, cur + rows);
                    // This may run past the end of the list; drawEntries() pulls top back before
                    // anything is shown.
                    l->top += rows;
                    break;
                case scan::Home:
                    cur = 1;
                    break;
                case scan::End:
                    cur = total;
                    break;
                default:
                    break;
            }
            continue;
        }
        if (key == kEsc) return kKeyEsc;
        // Exit keys are looked at before hot keys, so a character that is both ends the run and
        // does not move the bar.
        if (key > 0 && key < 256 && exitKeys.find(static_cast<char>(key)) != std::string::npos)
            return key == kEnter ? kKeyEnter : static_cast<KeyCode>(key);
        if (total > 0 && key > ' ' && key < 256)
            if (const int n = hotKeyEntry(*l, key)) l->current = n;
    }
}

void PickKit::shutDown() {
    for (auto& l : lists_) l.reset();
    // The saved images are dropped without being put back, since the whole screen is cleared
    // below.
    windows_.clear();
    counter_.reset();
    colours_ = ListColours{};
    Console& c = terminal_.console();
    // The full-screen window has to be set before the clearing and the cursor move: a smaller one
    // would limit the clearing, and the start position was noted in screen coordinates.
    c.setWindow(Console::kScreen);
    c.setAttribute(terminal_.startAttribute());
    c.clearWindow();
    c.gotoXY(startX_, startY_);
    c.setCursorShape(startShape_);
}

}  // namespace tb::browse
