// The console model: cells, text window, attribute and cursor, with the writing, clearing,
// scrolling and rectangle rules of the PC text screen.
#include "platform/console.h"

#include <algorithm>

namespace tb {

namespace {

// Every rectangle from a caller passes this test before its cells are reached, because indexOf
// does no range check of its own. An empty rectangle, with left beyond right or top beyond bottom,
// fails too, so width() and height() are at least 1 for one that passes.
constexpr bool insideScreen(const Rect& r) {
    return r.left >= 1 && r.top >= 1 && r.right <= Console::kColumns &&
           r.bottom <= Console::kRows && r.left <= r.right && r.top <= r.bottom;
}

// Cells lie row after row: (1, 1) is index 0, (1, 2) is 80 and (80, 25) is 24 * 80 + 79 = 1999,
// the last one.
constexpr std::size_t indexOf(int column, int row) {
    return static_cast<std::size_t>((row - 1) * Console::kColumns + (column - 1));
}

}  // namespace

Console::Console() { cells_.fill(Cell{}); }

// Marks the full screen row even when only a narrow window changed in it. Row 25 sets bit 24, the
// top bit of the initial dirty_ value, so the first takeDirtyRows() reports all 25 rows.
void Console::touchRow(int row) {
    if (row >= 1 && row <= kRows) dirty_ |= 1u << (row - 1);
    ++revision_;
}

std::uint32_t Console::takeDirtyRows() {
    std::uint32_t d = dirty_;
    dirty_ = 0;
    return d;
}

void Console::setWindow(const Rect& r) {
    if (!insideScreen(r)) return;
    window_ = r;
    curX_ = curY_ = 1;
    ++revision_;
}

void Console::setForeground(int colour) {
    // The mask 0x70 keeps the background and drops bit 7: with attribute 0x9E, colour 12 gives
    // 0x10 | 0x0C = 0x1C.
    attr_ = static_cast<std::uint8_t>((attr_ & 0x70) | (colour & 0x0F));
}

void Console::setBackground(int colour) {
    // Unlike setForeground, this keeps the blink bit, since 0x8F covers bit 7 and the foreground.
    attr_ = static_cast<std::uint8_t>((attr_ & 0x8F) | ((colour & 0x07) << 4));
}

void Console::gotoXY(int column, int row) {
    if (column < 1 || row < 1 || column > window_.width() || row > window_.height()) return;
    curX_ = column;
    curY_ = row;
    ++revision_;
}

// Leaves the column alone, so a bare line feed moves straight down. When it only moves the cursor
// it does not bump revision_; a caller has to account for that.
void Console::newLine() {
    if (curY_ < window_.height()) {
        ++curY_;
    } else {
        scrollUp();
    }
}

void Console::putChar(std::uint8_t c) {
    switch (c) {
        case 7:
            ++bells_;
            ++revision_;
            return;
        case 8:
            if (curX_ > 1) --curX_;
            ++revision_;
            return;
        case 10:
            newLine();
            ++revision_;
            return;
        case 13:
            curX_ = 1;
            ++revision_;
            return;
        default:
            break;
    }
    cells_[indexOf(screenX(), screenY())] = Cell{c, attr_};
    touchRow(screenY());
    // The wrap happens as soon as the last column is filled, not at the next character. Writing
    // into the bottom right corner of the window therefore scrolls it at once.
    if (++curX_ > window_.width()) {
        curX_ = 1;
        newLine();
    }
}

void Console::write(std::string_view bytes) {
    for (char c : bytes) putChar(static_cast<std::uint8_t>(c));
}

void Console::writeStream(std::string_view bytes) {
    // DOS wrote its standard streams at the hardware cursor over the whole screen.
    const Rect saved = window_;
    // Must be read before window_ changes, as both are computed from it. With the whole screen as
    // window, screen and window positions are the same numbers.
    const int x = screenX(), y = screenY();
    window_ = kScreen;
    curX_ = x;
    curY_ = y;
    for (char ch : bytes) {
        auto c = static_cast<std::uint8_t>(ch);
        if (c == 10) {
            curX_ = 1;
            newLine();
        } else if (c == 9) {
            // The test comes after the write, so a tab gives at least one blank: from column 1 it
            // stops at 9, from 8 also at 9. From column 80 the wrap to column 1 ends it.
            do putChar(' ');
            while ((curX_ - 1) % 8 != 0);
        } else {
            putChar(c);
        }
    }
    // Back to the caller's window; the cursor keeps its screen position, clamped into it.
    const int sx = curX_, sy = curY_;
    // Restored before the clamping, which needs the caller's window. For a window starting at
    // column 10, a cursor at screen column 5 gives -4 and becomes 1.
    window_ = saved;
    curX_ = std::clamp(sx - window_.left + 1, 1, window_.width());
    curY_ = std::clamp(sy - window_.top + 1, 1, window_.height());
    ++revision_;
}

void Console::clearWindow() {
    for (int y = window_.top; y <= window_.bottom; ++y) {
        for (int x = window_.left; x <= window_.right; ++x)
            cells_[indexOf(x, y)] = Cell{' ', attr_};
        touchRow(y);
    }
    curX_ = curY_ = 1;
}

void Console::clearToEndOfRow() {
    const int y = screenY();
    for (int x = screenX(); x <= window_.right; ++x) cells_[indexOf(x, y)] = Cell{' ', attr_};
    touchRow(y);
}

void Console::insertLine() {
    const int top = screenY();
    // Runs from the bottom up so that each row is copied before it is overwritten. With the cursor
    // on the last row nothing moves and that row is only blanked.
    for (int y = window_.bottom; y > top; --y) {
        std::copy_n(&cells_[indexOf(window_.left, y - 1)], window_.width(),
                    &cells_[indexOf(window_.left, y)]);
        touchRow(y);
    }
    std::fill_n(&cells_[indexOf(window_.left, top)], window_.width(), Cell{' ', attr_});
    touchRow(top);
}

void Console::scrollUp() {
    // Runs from the top down, the reverse of insertLine, for the same reason. The cursor is not
    // moved, which is why newLine stays on the bottom row after a scroll.
    for (int y = window_.top; y < window_.bottom; ++y) {
        std::copy_n(&cells_[indexOf(window_.left, y + 1)], window_.width(),
                    &cells_[indexOf(window_.left, y)]);
        touchRow(y);
    }
    std::fill_n(&cells_[indexOf(window_.left, window_.bottom)], window_.width(), Cell{' ', attr_});
    touchRow(window_.bottom);
}

bool Console::readRect(const Rect& r, std::vector<Cell>& out) const {
    if (!insideScreen(r)) return false;
    out.clear();
    out.reserve(static_cast<std::size_t>(r.cells()));
    for (int y = r.top; y <= r.bottom; ++y) {
        for (int x = r.left; x <= r.right; ++x) out.push_back(cells_[indexOf(x, y)]);
    }
    return true;
}

bool Console::writeRect(const Rect& r, const std::vector<Cell>& cells) {
    // The size is compared only after the rectangle is known to be valid, so cells() is positive
    // when cast. Surplus entries in the vector are ignored.
    if (!insideScreen(r) || cells.size() < static_cast<std::size_t>(r.cells())) return false;
    std::size_t i = 0;
    for (int y = r.top; y <= r.bottom; ++y) {
        for (int x = r.left; x <= r.right; ++x) cells_[indexOf(x, y)] = cells[i++];
        touchRow(y);
    }
    return true;
}

Cell Console::cell(int column, int row) const {
    if (column < 1 || row < 1 || column > kColumns || row > kRows) return Cell{};
    return cells_[indexOf(column, row)];
}

void Console::setCell(int column, int row, Cell c) {
    if (column < 1 || row < 1 || column > kColumns || row > kRows) return;
    cells_[indexOf(column, row)] = c;
    touchRow(row);
}

std::string Console::rowText(int row) const {
    std::string s;
    if (row < 1 || row > kRows) return s;
    s.reserve(kColumns);
    for (int x = 1; x <= kColumns; ++x) s.push_back(static_cast<char>(cells_[indexOf(x, row)].ch));
    return s;
}

}  // namespace tb
