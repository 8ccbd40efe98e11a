// The program around the text: edit cycles, reading parts, saving through a temporary file,
// and the screen with its status line.
#include <errno.h>

#include <cstdio>
#include <cstring>

#include "notes/editor.h"
#include "panels/panels.h"
#include "platform/terminal.h"

namespace tb::notes {

namespace {
constexpr int kFrameColour = 3;  // cyan
constexpr int kMessageColumn = 23;
constexpr int kFlagsColumn = 14;
constexpr int kTextWidth = 78;

std::string failure(std::string_view step, int err) {
    return "Not saved: " + std::string(step) + ": " + std::strerror(err);
}
}  // namespace

int Editor::run() {
    start();
    bool named = !nameField_.text.empty() || askFileName();
    while (named) {
        beginCycle();
        while (step()) {
        }
        if (leave_) break;
        named = endCycle();
    }
    Console& con = terminal_.console();
    resetConsole(terminal_);
    con.clearWindow();
    return 0;
}

void Editor::start() {
    drawPanel(terminal_, 1, 1, 80, 25, kFrameColour);
    textColours();
    terminal_.console().clearWindow();
    setCursor(terminal_, CursorShape::Normal);
    drawStatusLine();
}

void Editor::textColours() {
    Console& con = terminal_.console();
    con.setForeground(0);
    con.setBackground(kFrameColour);
}

void Editor::beginCycle() {
    cycleEnded_ = leave_ = false;
    next_ = Next::Nothing;
    newFile_ = readFailed_ = false;
    outputCommitted_ = 0;
    tail_.close();
    drawStatusLine();
    if (const int err = input_.open(nameField_.text)) {
        if (err == ENOENT) {
            showMessage("New file");
            newFile_ = true;
        } else {
            // Checked before the cycle, so it became unreadable since: it is never saved over.
            showMessage("Not read, so not saved over: " + std::string(std::strerror(err)));
            readFailed_ = true;
        }
    }
    readNextPart();
    if (startLine_ > 0) {
        for (int i = 1; i < startLine_; ++i) lineDown();
        startLine_ = 0;  // the start line counts for the first file only
    }
    redrawAll_ = true;
}

void Editor::readNextPart() {
    PartEnd result = PartEnd::FileEnd;
    if (input_.isOpen()) {
        result = readPart(input_, store_, tabWidth_, flags_[Tabs]);
    } else {
        store_.clear();
    }
    lineStart_ = lineIndex_ = screenRow_ = 0;
    column_ = screenColumn_ = 1;
    mark_ = 1;
    cursorPos_ = 1;
    partOpenAtEnd_ = result == PartEnd::StoreFull;
    if (result == PartEnd::FileEnd) input_.close();
    if (result == PartEnd::TextEnd) tail_ = std::move(input_);
    if (result == PartEnd::ReadError) {
        readFailed_ = true;
        showMessage("Read error: " + std::string(std::strerror(input_.error())));
    }
}

bool Editor::step() {
    showScreen();
    const int code = readKey();
    if (statusTextDue_) writeStatusText();
    dispatchKey(code);
    return !cycleEnded_;
}

void Editor::showScreen() {
    settleScreen();
    drawFlags();
    Console& con = terminal_.console();
    if (flags_[Position] && !statusTextDue_ &&
        (lastShownLine_ != lineIndex_ || lastShownColumn_ != column_)) {
        char number[16];
        con.setForeground(0);
        std::snprintf(number, sizeof number, "%-4d", lineIndex_ + 1);
        con.gotoXY(28, statusRow());
        con.write(number);
        std::snprintf(number, sizeof number, "%-3d", column_);
        con.gotoXY(37, statusRow());
        con.write(number);
        lastShownLine_ = lineIndex_;
        lastShownColumn_ = column_;
    }
    con.gotoXY(screenColumn_, statusRow() + 1 + screenRow_);
}

bool Editor::endCycle() {
    if (next_ == Next::Split) splitWindow();
    if (next_ == Next::AskName) return askFileName();
    return true;
}

// Asks "File name" until the answer is a name that can be edited; a refused one is shown with
// its reason for a second and the old name is offered again. A cancelled prompt keeps the old
// name; false when there is none.
bool Editor::askFileName() {
    for (;;) {
        const std::string old = nameField_.text;
        promptField(nameField_);
        if (nameField_.text.empty()) return false;
        if (nameField_.text == old) return true;
        const std::optional<Refusal> refused = refusalOf(nameField_.text);
        if (!refused) return true;
        nameField_.text = old;
        showMessage("Refused: " + refused->reason);
        terminal_.delay(1000);
    }
}

void Editor::saveText(Leave leave, Next next) {
    bool save = false;
    if (flags_[Changed]) {
        showMessage("Save file (yes/no/editing): ");
        int answer = 0;
        while (answer != 'e' && answer != 'y' && answer != 'n') answer = readKey() | 0x20;
        // Home, End, PgUp and Del read here set the prefix as they translate; they were no
        // answer, so no prefixed command may follow from them.
        flags_[Prefix] = false;
        if (answer == 'e') return;
        save = answer == 'y';
    }
    if (save) {
        if (!writeOut(Extent::WholeFile))
            return;  // the failure is shown; the text stays to be saved
    } else {
        output_.discard();
    }
    input_.close();
    tail_.close();
    flags_[Changed] = false;
    cycleEnded_ = true;
    leave_ = leave == Leave::Yes;
    next_ = next;
}

// Writes the text in memory to the temporary file, and for the whole file the parts not yet read
// too, then renames the temporary file over the notes file. On any failure the notes file, the
// text, the input's position and the parts already passed stay as they were, a temporary file
// made now is deleted, and the reason is shown.
bool Editor::writeOut(Extent extent) {
    if (readFailed_) {
        showMessage("Not saved: the file could not be read whole");
        return false;
    }
    const bool created = !output_.exists();
    if (created) {
        if (const int err = output_.create(folderOf(nameField_.text))) {
            showMessage(failure("temporary file", err));
            return false;
        }
    } else if (!output_.isOpen()) {
        if (const int err = output_.reopenAt(outputCommitted_)) {
            showMessage(failure("temporary file", err));
            return false;
        }
    }
    const std::uint64_t inputOffset = input_.offset();
    const std::uint64_t tailOffset = tail_.offset();
    std::string_view step = "write";
    int err = writeLines(output_.writer(), store_, 1, store_.end,
                         {flags_[Tabs], tabWidth_, partOpenAtEnd_});
    if (extent == Extent::WholeFile) {
        InputFile* tail = tail_.isOpen() ? &tail_ : nullptr;
        TextStore rest;
        while (err == 0 && input_.isOpen()) {
            const PartEnd end = readPart(input_, rest, tabWidth_, flags_[Tabs]);
            if (end == PartEnd::ReadError) {
                step = "read";
                err = input_.error();
                break;
            }
            err = writeLines(output_.writer(), rest, 1, rest.end,
                             {flags_[Tabs], tabWidth_, end == PartEnd::StoreFull});
            if (end == PartEnd::TextEnd) tail = &input_;
            if (end == PartEnd::FileEnd || end == PartEnd::TextEnd) break;
        }
        if (err == 0 && tail != nullptr) {
            err = copyRest(*tail, output_.writer());
            if (tail->error()) step = "read";
        }
        if (err == 0) err = output_.writer().flush();
        if (err == 0) {
            step = "close";
            err = output_.finish();
        }
        if (err == 0) {
            step = "rename";
            err = output_.renameOver(nameField_.text);
        }
    } else if (err == 0) {
        err = output_.writer().flush();
    }
    if (err != 0) {
        if (input_.isOpen()) input_.seek(inputOffset);
        if (tail_.isOpen()) tail_.seek(tailOffset);
        if (created) {
            output_.discard();
        } else {
            output_.reopenAt(outputCommitted_);
        }
        showMessage(failure(step, err));
        return false;
    }
    outputCommitted_ = extent == Extent::WholeFile ? 0 : output_.writer().length();
    return true;
}

void Editor::nextPart() {
    if (!input_.isOpen()) return;
    if (!writeOut(Extent::TextInMemory)) return;
    readNextPart();
    redrawAll_ = true;
}

void Editor::splitWindow() {
    if (rows_ == 22) {
        rows_ = 11;
        return;
    }
    // The lower half, with its status line, moves up to the upper half.
    Console& con = terminal_.console();
    const Rect window = con.window();
    for (int i = 0; i < 11; ++i) con.scrollUp();
    con.setWindow(window);
}

void Editor::endSplit() {
    if (rows_ == 22) return;
    rows_ = 22;
    drawStatusLine();
    redrawAll_ = true;
}

void Editor::showPosition() {
    char line[96];
    std::snprintf(line, sizeof line, "line %d/%d, col %d, char %u/%u/%u+%u", lineIndex_ + 1,
                  store_.lastLine, column_, static_cast<unsigned>(cursorPos_),
                  static_cast<unsigned>(store_.end), static_cast<unsigned>(kBlockBufferSize),
                  static_cast<unsigned>(kStoreSize));
    showMessage(line);
    terminal_.delay(1000);
}

void Editor::drawStatusLine() {
    Console& con = terminal_.console();
    textColours();
    con.gotoXY(1, statusRow());
    con.clearToEndOfRow();
    con.setForeground(8);
    con.write(std::string_view(nameField_.text).substr(0, kTextWidth - 1));
    con.setForeground(0);
    shownFlags_ = flags_;
    shownFlags_[0] = !flags_[0];  // forces the indicators to be drawn
    drawFlags();
    writeStatusText();
}

void Editor::drawFlags() {
    if (shownFlags_ == flags_) return;
    Console& con = terminal_.console();
    for (int i = 0; i < kFlagCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const Cell cell{static_cast<std::uint8_t>(flags_[at] ? kFlagLetters[at] : '.'),
                        makeAttribute(0, kFrameColour)};
        con.setCell(con.window().left + kFlagsColumn - 1 + i, con.window().top + statusRow() - 1,
                    cell);
    }
    shownFlags_ = flags_;
}

void Editor::writeStatusText() {
    Console& con = terminal_.console();
    con.gotoXY(kMessageColumn, statusRow());
    con.setForeground(15);
    con.write(flags_[Position] ? "Line      Col" : "F1=Help; Ctrl+Z=Save&Exit");
    con.clearToEndOfRow();
    con.setForeground(0);
    statusTextDue_ = false;
    lastShownLine_ = lastShownColumn_ = -1;
}

void Editor::showMessage(std::string_view text) {
    Console& con = terminal_.console();
    con.gotoXY(kMessageColumn, statusRow());
    con.setForeground(15);
    con.write(text.substr(0, kTextWidth - kMessageColumn + 1));  // never wraps onto the text
    con.clearToEndOfRow();
    con.setForeground(0);
    statusTextDue_ = true;
}

void Editor::settleScreen() {
    if (screenRow_ < 0) screenRow_ = 0;
    if (screenRow_ >= rows_) screenRow_ = rows_ - 1;
    drawTextArea();
    redrawAll_ = false;
}

// Row k shows the line k rows below the top line (the cursor's line is on row screenRow), from
// the horizontal offset on, at most rightMargin - 1 characters.
void Editor::drawTextArea() {
    Console& con = terminal_.console();
    const std::uint8_t* text = store_.bytes.data();
    int start = lineStart_;
    int index = lineIndex_;
    for (int k = screenRow_; k > 0 && index > 0; --k) {
        do {
            --start;
        } while (start > 0 && text[start] != 0);
        --index;
    }
    const int firstRow = lineIndex_ - screenRow_;  // may be negative: rows above the text
    const int offset = column_ - screenColumn_;
    const int shown = std::min(rightMargin_ - 1, kTextWidth);
    const std::uint8_t attr = makeAttribute(0, kFrameColour);
    const int left = con.window().left;
    const int top = con.window().top + statusRow();
    for (int k = 0; k < rows_; ++k) {
        const int line = firstRow + k;
        int length = 0;
        const std::uint8_t* chars = nullptr;
        if (line >= 0 && line <= store_.lastLine && index == line) {
            const int zero = store_.lineEnd(start);
            length = zero - start - 1;
            chars = text + start + 1;
            start = zero;
            ++index;
        }
        for (int x = 0; x < kTextWidth; ++x) {
            const int i = offset + x;
            const std::uint8_t c = (x < shown && i >= 0 && i < length) ? chars[i] : ' ';
            con.setCell(left + x, top + k, Cell{c, attr});
        }
    }
}

}  // namespace tb::notes
