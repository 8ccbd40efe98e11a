// The text console: an in-memory 80 x 25 screen of code page 437 cells with a text window,
// a current attribute, a cursor and its shape. All drawing of the suite goes here; a renderer
// (platform/terminal.h) shows it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tb {

// One screen cell: a code page 437 character and an attribute byte
// (foreground in bits 0..3, background in bits 4..6, blink in bit 7).
struct Cell {
    std::uint8_t ch = ' ';
    std::uint8_t attr = 0x07;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// A rectangle of screen positions, 1-based and inclusive: left..right, top..bottom.
struct Rect {
    int left = 1, top = 1, right = 80, bottom = 25;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
    int cells() const { return width() * height(); }
    friend bool operator==(const Rect&, const Rect&) = default;
};

enum class CursorShape { None, Normal, Solid };

constexpr std::uint8_t makeAttribute(int foreground, int background) {
    return static_cast<std::uint8_t>((foreground & 0x0F) | ((background & 0x07) << 4));
}

class Console {
public:
    static constexpr int kColumns = 80;
    static constexpr int kRows = 25;
    static constexpr Rect kScreen{1, 1, kColumns, kRows};

    // A blank screen in light grey on black, window = whole screen, cursor at (1, 1), normal shape.
    Console();

    // --- text window. Positions given to the console are 1-based within it. ---
    // Makes the rectangle (screen coordinates) the window; a rectangle that is empty or reaches
    // beyond the screen is ignored. The cursor goes to the window's (1, 1).
    void setWindow(const Rect& r);
    const Rect& window() const { return window_; }

    // --- attribute ---
    // Foreground 0..15 (clears blink); background uses its low three bits only.
    void setForeground(int colour);
    void setBackground(int colour);
    void setAttribute(std::uint8_t attr) { attr_ = attr; }
    std::uint8_t attribute() const { return attr_; }

    // --- cursor (window-relative) ---
    // A position outside the window is ignored: the cursor stays where it was.
    void gotoXY(int column, int row);
    int whereX() const { return curX_; }
    int whereY() const { return curY_; }
    // Cursor in screen coordinates.
    int screenX() const { return window_.left + curX_ - 1; }
    int screenY() const { return window_.top + curY_ - 1; }
    void setCursorShape(CursorShape s) { shape_ = s; }
    CursorShape cursorShape() const { return shape_; }

    // --- writing ---
    // Writes one byte at the cursor with wrap and scroll inside the window. 7 rings the bell
    // (counted in bellCount()), 8 moves one column left (not past column 1), 10 one row down
    // (scrolling at the bottom), 13 to column 1.
    void putChar(std::uint8_t c);
    void write(std::string_view bytes);
    // Writes as a DOS program's standard output does: like write(), but with the whole screen as
    // the window, line feed acting as carriage return + line feed and tab as blanks up to the
    // next multiple of 8 columns, in the current attribute. The window is kept; the cursor keeps
    // its screen position, moved into the window when it lies outside.
    void writeStream(std::string_view bytes);

    // Fills the window with blanks in the current attribute; cursor to (1, 1).
    void clearWindow();
    // Blanks from the cursor to the window's right edge; the cursor stays.
    void clearToEndOfRow();
    // Moves the cursor row and the rows below it (inside the window) down by one; the last row
    // is lost; the cursor row becomes blank in the current attribute.
    void insertLine();
    // Scrolls the window up by one row, the new last row blank in the current attribute.
    void scrollUp();

    // --- rectangles (screen coordinates), row by row ---
    // Refused (false, nothing read or written) when the rectangle reaches beyond the screen or
    // is empty, and for writeRect when `cells` holds fewer than the rectangle's cells.
    bool readRect(const Rect& r, std::vector<Cell>& out) const;
    bool writeRect(const Rect& r, const std::vector<Cell>& cells);

    // --- direct access (screen coordinates); out-of-screen reads give a default cell ---
    Cell cell(int column, int row) const;
    void setCell(int column, int row, Cell c);
    // The characters of one screen row as code page 437 bytes (80 of them; "" for a row
    // outside the screen).
    std::string rowText(int row) const;

    // Bumped by every change to a cell, the cursor or its shape; lets a renderer skip work.
    std::uint64_t revision() const { return revision_; }
    // Rows changed since the last call of takeDirtyRows() (bit r-1 for row r).
    std::uint32_t takeDirtyRows();
    int bellCount() const { return bells_; }

private:
    void touchRow(int row);
    void newLine();

    std::array<Cell, kColumns * kRows> cells_{};
    Rect window_ = kScreen;
    std::uint8_t attr_ = 0x07;
    int curX_ = 1, curY_ = 1;
    CursorShape shape_ = CursorShape::Normal;
    std::uint64_t revision_ = 0;
    std::uint32_t dirty_ = 0x1FFFFFF;
    int bells_ = 0;
};

// Code page 437 <-> Unicode, for the renderer and for typed characters.
char32_t cp437ToUnicode(std::uint8_t c);
// The code page 437 byte of a Unicode character, or -1 when it has none.
int unicodeToCp437(char32_t u);

}  // namespace tb
