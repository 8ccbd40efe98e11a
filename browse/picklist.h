// The pick-list kit of the storage browsers: a desktop fill with shadows, framed windows that
// restore what they covered, saved screen rectangles, direct text, and sorted pick lists run
// with the cursor keys. It draws on the terminal's console model only, so the headless terminal
// and the real one show the same cells.
//
// Positions are 1-based screen columns and rows, as everywhere in the suite. Colours are PC
// colour numbers (foreground 0..15, background 0..7).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/console.h"

namespace tb {
class Terminal;
}

namespace tb::browse {

// What an interactive run returns: Enter and Esc as negative codes (0xFFF3 and 0xFFE5 as
// 16-bit values), every other exit key as its character code ('+' 43, '-' 45).
using KeyCode = std::int16_t;
constexpr KeyCode kKeyEnter = -13;
constexpr KeyCode kKeyEsc = -27;
// What a display-only run returns.
constexpr KeyCode kKeyNone = 0;

// The kit has one display style; the alternative one of older adapters is not offered, but
// callers that lay out for it ask here.
enum class DisplayStyle { Normal, Alternative };

enum class RunMode { Interactive, DisplayOnly };
enum class Pad { No, Yes };

// The entries' colours and those of the current entry.
struct ListColours {
    int background = 3, foreground = 0;
    int currentBackground = 1, currentForeground = 15;
    friend bool operator==(const ListColours&, const ListColours&) = default;
};

// A copy of screen cells, put back unchanged by restoreRect.
struct SavedRect {
    Rect rect;
    std::vector<Cell> cells;
};

// A list, as the kit hands it out; valid until deleteList.
using ListHandle = int;

class PickKit {
public:
    // The desktop: light shade in light grey on blue.
    static constexpr std::uint8_t kFillChar = 0xB0;
    static constexpr std::uint8_t kFillAttribute = makeAttribute(7, 1);
    // Windows: a white double frame on cyan, the title and footer white on blue, the interior
    // cyan (kWindowBackground).
    static constexpr int kWindowBackground = 3;
    static constexpr std::uint8_t kFrameAttribute = makeAttribute(15, 3);
    static constexpr std::uint8_t kTitleAttribute = makeAttribute(15, 1);
    static constexpr std::uint8_t kInteriorAttribute = makeAttribute(0, 3);
    // Shadows darken to dark grey on black, the characters kept.
    static constexpr std::uint8_t kShadowAttribute = 8;
    // Hot keys, while highlighted, are drawn in this foreground.
    static constexpr int kHotKeyForeground = 4;
    // Marked entries, while marks are shown, are drawn in this foreground.
    static constexpr int kMarkForeground = 14;
    // The marker character before initialise() sets nothing else: one no entry of ours holds.
    static constexpr char kDefaultMarker = '~';

    explicit PickKit(Terminal& terminal);
    PickKit(const PickKit&) = delete;
    PickKit& operator=(const PickKit&) = delete;

    // Makes the kit ready for up to `lists` lists at once (more are refused by createList):
    // default colours, shadows off, own frame on, hot-key highlight on, marks shown, counter
    // off; remembers the cursor's shape and position and hides it.
    void initialise(int lists);
    DisplayStyle displayStyle() const { return DisplayStyle::Normal; }
    bool colourDisplay() const { return true; }

    // Fills the rectangle (clipped to the screen) with the desktop, and its shadow when
    // shadows are on.
    void fill(const Rect& r);
    void fillScreen() { fill(Console::kScreen); }
    void setShadows(bool on) { shadows_ = on; }

    // A framed window over the rectangle, widened to the right (or moved left at the screen's
    // edge) until the title and the footer fit with a frame cell and a blank on each side;
    // the title is centred in the top edge, the footer in the bottom edge, the interior
    // cleared. What it covers, its shadow included, is saved for closeWindow. Returns the
    // rectangle drawn.
    Rect openWindow(const Rect& r, std::string_view title, std::string_view footer);
    // The column at which openWindow starts a title or footer centred in an edge of r.
    static int centredColumn(const Rect& r, std::string_view text) {
        return r.left + (r.width() - static_cast<int>(text.size())) / 2;
    }
    // Removes the last window opened and restores what it covered; none open: nothing.
    void closeWindow();

    // An exact copy of the cells of a rectangle (an empty copy when it reaches beyond the
    // screen, which restoreRect then ignores).
    SavedRect saveRect(const Rect& r) const;
    void restoreRect(const SavedRect& saved);

    // Writes the bytes straight onto the screen from (column, row) in that attribute; a line
    // feed goes on at the same column one row lower. Cells beyond the screen are dropped. A
    // background of 8 to 15 sets the blink bit, as in the PC's attribute byte (11: 0xB0 with a
    // black foreground).
    void writeText(int column, int row, std::string_view text, int background, int foreground);

    // --- lists ---
    // A list from the entries of a text separated by '\' (none: an empty list); with Pad::Yes
    // every entry is padded with blanks to the widest one, also when wider ones come later.
    // Nothing when the lists of initialise() are in use.
    std::optional<ListHandle> createList(std::optional<std::string_view> text, Pad pad);
    // Entries added from now on go to their place in ascending order of the key at keyColumn:
    // the text from that column to its end, then the text before it, byte by byte.
    void setOrderAscending(ListHandle list, int keyColumn);
    // The text width of an entry: entries are cut or padded to it when drawn.
    void setEntryWidth(ListHandle list, int width);
    // Without memory for it, the entry is left out.
    void addEntry(ListHandle list, std::string_view text);
    // Removes entry n (1-based; others ignored); the current entry stays on the one after it,
    // or on the new last one.
    void removeEntry(ListHandle list, int n);
    int count(ListHandle list) const;
    // The current entry (1-based; 0 for an empty list). setCurrent ignores numbers outside.
    int current(ListHandle list) const;
    void setCurrent(ListHandle list, int n);
    // A copy of entry n's text (padded as the list pads), or "" outside the list.
    std::string entryText(ListHandle list, int n) const;
    void markAll(ListHandle list);
    void unmarkAll(ListHandle list);
    bool marked(ListHandle list, int n) const;
    void deleteList(ListHandle list);

    // --- how lists are drawn (for every list) ---
    ListColours colours() const { return colours_; }
    void setColours(const ListColours& c) { colours_ = c; }
    // A single-line frame in the entries' colours around a list when it runs.
    void setOwnFrame(bool on) { ownFrame_ = on; }
    // Marked entries in kMarkForeground.
    void setMarksShown(bool on) { marksShown_ = on; }
    // The hot key of an entry is the character after the first marker character in it; the
    // marker itself is never drawn. Highlighted, the hot key is drawn in kHotKeyForeground.
    void setHotKeyHighlight(bool on) { hotKeys_ = on; }
    void setMarker(char marker) { marker_ = marker; }
    // "current/total" written on the screen during runs, right-aligned to end at (column,
    // row), in the frame's colours, in at most `width` cells (counterText shortens what does
    // not fit); what it covered is put back when it gets shorter.
    void setCounter(int column, int row, int width = kCounterWidth);
    static constexpr int kCounterWidth = 16;  // "99999/99999" and a little more
    void counterOff() { counter_.reset(); }

    // Draws `rows` entries from (column, row) (inside the own frame, when it is on, which
    // then takes the cells around them). DisplayOnly returns kKeyNone at once. Interactive
    // reads keys: Up, Down, Page Up, Page Down, Home, End and hot keys move the current entry;
    // Esc returns kKeyEsc; a key in exitKeys returns (Enter, written '\r', as kKeyEnter, other
    // keys as their code); every other key is ignored.
    KeyCode run(ListHandle list, int column, int row, int rows, RunMode mode,
                std::string_view exitKeys);

    // Default colours again, the screen cleared in the start-up attribute, the cursor's shape
    // and position as initialise() found them; every list deleted.
    void shutDown();

private:
    struct Entry {
        std::string text;
        bool marked = false;
    };
    struct List {
        std::vector<Entry> entries;
        Pad pad = Pad::No;
        std::size_t widest = 0;
        std::optional<int> keyColumn;
        int width = 0;  // 0: the widest entry
        int current = 0;
        int top = 1;
        int shownWidth = 0;
    };
    struct Counter {
        int column, row, width;
        SavedRect under;
    };

    void insertEntry(ListHandle list, std::string_view text);
    List* find(ListHandle list);
    const List* find(ListHandle list) const;
    void shadow(const Rect& r);
    void drawList(List& l, int column, int row, int rows);
    void drawEntries(List& l, int column, int row, int rows);
    void drawCounter(const List& l);
    int hotKeyEntry(const List& l, int key) const;

    Terminal& terminal_;
    std::vector<std::optional<List>> lists_;
    std::vector<SavedRect> windows_;
    ListColours colours_;
    bool shadows_ = false, ownFrame_ = true, hotKeys_ = true, marksShown_ = true;
    char marker_ = kDefaultMarker;
    std::optional<Counter> counter_;
    CursorShape startShape_ = CursorShape::Normal;
    int startX_ = 1, startY_ = 1;
};

// The counter's text "current/total" in at most width characters. Whole when it fits;
// otherwise numbers from 1,000 on are given in thousands, cut down ("5k" for 5,001; "M" for
// millions): first the total ("1/5k"), then both ("4k/5k"); when that is still too long, the
// current number alone, shortened the same way ("42" of 100, "123" of 5,001), and nothing
// when even that does not fit. Examples with 5 cells: (14, 20) "14/20", (1, 5001) "1/5k",
// (4321, 5001) "4k/5k", (42, 100) "42".
std::string counterText(int current, int total, int width);

}  // namespace tb::browse
