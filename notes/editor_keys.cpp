// Keys and the editing commands: the translation of the PC's cursor keys, the two command
// tables, typing, wrapping, deleting, reformatting, and the line prompt.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "notes/editor.h"
#include "platform/keys.h"
#include "platform/terminal.h"

namespace tb::notes {

namespace {
// Scan codes of the cursor keys and the control letters they become; a lower-case letter
// means the command prefix comes with it.
constexpr std::string_view kCursorScans = "GHIKMOPQRS";
constexpr std::string_view kCursorLetters = "sEvSDdXVNh";
constexpr int kHelpCode = 28;
}  // namespace

int Editor::readKey() {
    const int code = terminal_.readKey();
    if (code != 0) return code;
    const int second = terminal_.readKey();
    const std::size_t i = kCursorScans.find(static_cast<char>(second));
    if (second <= 0 || second > 127 || i == std::string_view::npos) return kHelpCode;
    const char letter = kCursorLetters[i];
    if (letter >= 'a') flags_[Prefix] = true;
    return ctrlKey(letter);
}

void Editor::dispatchKey(int code) {
    computeCursorPos();
    if (flags_[Prefix]) {
        prefixCommand(code | 0x60);
        flags_[Prefix] = false;
        return;
    }
    if (code >= 32) {
        typeChar(static_cast<std::uint8_t>(code));
        return;
    }
    if (code >= 1 && code <= 28) controlCommand(code);
}

void Editor::controlCommand(int code) {
    switch (code) {
        case ctrlKey('A'):
            setMark();
            break;
        case ctrlKey('B'):
            reformatParagraph();
            break;
        case ctrlKey('C'):
            if (promptField(commandField_)) runCommand(commandField_.text);
            break;
        case ctrlKey('D'):
            cursorRight();
            break;
        case ctrlKey('E'):
            lineUp();
            break;
        case ctrlKey('F'):
            search(Direction::Forward);
            break;
        case ctrlKey('G'):
            promptField(gotoLineField_);
            gotoLine(std::atoi(gotoLineField_.text.c_str()) - 1);
            break;
        case ctrlKey('H'):
            deleteLeft();
            break;
        case ctrlKey('I'):
            tabRight(Blanks::Skip);
            break;
        case ctrlKey('J'):
            replayMacro();
            break;
        case ctrlKey('K'):
            copyBlock();
            break;
        case ctrlKey('L'):
            if (lineIndex_ > rows_ / 4) {
                screenRow_ = rows_ / 4;
                redrawAll_ = true;
            }
            break;
        case ctrlKey('M'):
            newLine();
            break;
        case ctrlKey('N'):
            flags_[Overwrite] = !flags_[Overwrite];
            break;
        case ctrlKey('O'):
            switchFlag();
            break;
        case ctrlKey('P'):
        case ctrlKey('Q'):
            flags_[Prefix] = true;
            break;
        case ctrlKey('R'):
            replace(Scope::Once);
            break;
        case ctrlKey('S'):
            cursorLeft();
            break;
        case ctrlKey('T'):
            deleteWord();
            break;
        case ctrlKey('U'):
            pasteCommand();
            break;
        case ctrlKey('V'):
            for (int i = 1; i < rows_; ++i) lineDown();
            break;
        case ctrlKey('W'):
            saveText(Leave::No, Next::Split);
            break;
        case ctrlKey('X'):
            lineDown();
            break;
        case ctrlKey('Y'):
            deleteLine();
            break;
        case ctrlKey('Z'):
        case kEsc:
            saveText(Leave::Yes, Next::Nothing);
            break;
        case kHelpCode:
            showHelp();
            break;
        default:
            break;
    }
}

void Editor::prefixCommand(int letter) {
    switch (letter) {
        case 'a':
            nextPart();
            break;
        case 'b':
            askRightMargin();
            break;
        case 'c':
            runCommand(currentLine().substr(0, commandField_.size - 1));
            break;
        case 'd':
            gotoColumn(lineLength() + 1);
            break;
        case 'e':
            gotoLine(0);
            break;
        case 'f':
            search(Direction::Backward);
            break;
        case 'g':
            promptField(gotoColumnField_);
            gotoColumn(std::atoi(gotoColumnField_.text.c_str()));
            break;
        case 'h':
            deleteAtCursor();
            break;
        case 'i':
            tabRight(Blanks::Insert);
            break;
        case 'j':
            recordMacro();
            break;
        case 'k':
            cutBlock();
            break;
        case 'l':
            showPosition();
            break;
        case 'm':
        case 'n':
        case 'o':
        case 'p': {
            const int code = readKey();
            computeCursorPos();
            typeChar(static_cast<std::uint8_t>(code));
            break;
        }
        case 'r':
            replace(Scope::Everywhere);
            break;
        case 's':
            gotoColumn(1);
            break;
        case 't':
            deleteToLineEnd();
            break;
        case 'u':
            writeBlock();
            break;
        case 'v':
            for (int i = 1; i < rows_; ++i) lineUp();
            break;
        case 'w':
            endSplit();
            break;
        case 'x':
            gotoLine(store_.lastLine);
            break;
        case 'z':
            saveText(Leave::No, Next::AskName);
            break;
        default:
            break;  // q, y and codes outside a..z do nothing
    }
}

void Editor::typeChar(std::uint8_t c) {
    std::uint8_t* text = store_.bytes.data();
    const int q = lineStart_ + column_;
    if (cursorPos_ < q) {
        // In virtual space: blanks up to the cursor first.
        if (!shiftText(cursorPos_, q)) return;
        std::fill(text + cursorPos_, text + q, ' ');
    }
    if (flags_[Overwrite] && text[q] != 0) {
        text[q] = c;
        flags_[Changed] = true;
    } else {
        if (!shiftText(q, q + 1)) return;
        text[q] = c;
    }
    cursorRight();
    if (flags_[Wrap] && column_ >= rightMargin_) {
        const std::optional<int> b = wrapAtMargin();
        if (!b) return;
        if (column_ > rightMargin_) redrawAll_ = true;
        column_ -= *b;
        screenColumn_ = column_;
    }
}

std::optional<int> Editor::wrapAtMargin() {
    std::uint8_t* text = store_.bytes.data();
    const int length = lineLength();
    int b = std::min(rightMargin_ - 1, length);
    while (b >= 1 && !isBlank(text[lineStart_ + b])) --b;
    if (b >= 1) {
        text[lineStart_ + b] = 0;
        flags_[Changed] = true;
    } else {
        // No blank to break at: the line is split after place rightMargin - 1, nothing lost.
        b = std::clamp(rightMargin_ - 1, 1, std::max(1, length));
        const int at = lineStart_ + b + 1;
        if (!shiftText(at, at + 1)) return std::nullopt;
        text[at] = 0;
    }
    ++store_.lastLine;
    lineDown();
    return b;
}

void Editor::newLine() {
    if (flags_[Overwrite]) {
        lineDown();
        gotoColumn(1);
        return;
    }
    const int at = cursorPos_;
    if (!shiftText(at, at + 1)) return;
    gotoColumn(1);
    store_.byte(at) = 0;
    ++store_.lastLine;
    lineDown();
}

void Editor::deleteLeft() {
    const std::uint8_t* text = store_.bytes.data();
    const int p = cursorPos_ - 1;
    if (text[p] == 0) {
        if (lineIndex_ == 0) return;
        lineUp();
        joinLines(p);
        return;
    }
    gotoColumn(p - lineStart_);
    int leftmost = p;
    if (isBlank(text[p])) {
        while (isBlank(text[leftmost - 1]) && column_ % tabWidth_ != 1) {
            cursorLeft();
            --leftmost;
        }
    }
    deleteRange(leftmost, cursorPos_);
}

void Editor::deleteAtCursor() {
    if (store_.byte(cursorPos_) == 0) {
        joinLines(cursorPos_);
    } else {
        deleteRange(cursorPos_, cursorPos_ + 1);
    }
}

void Editor::joinLines(int p) {
    if (lineIndex_ >= store_.lastLine) return;
    gotoColumn(p - lineStart_);
    deleteRange(p, p + 1);
}

void Editor::deleteWord() {
    const std::uint8_t* text = store_.bytes.data();
    if (text[cursorPos_] == 0) {
        joinLines(cursorPos_);
        return;
    }
    int q = cursorPos_;
    while (text[q] > 32) ++q;
    while (isBlank(text[q])) ++q;
    deleteRange(cursorPos_, q);
}

void Editor::deleteToLineEnd() {
    if (store_.byte(cursorPos_) == 0) {
        joinLines(cursorPos_);
        return;
    }
    deleteRange(cursorPos_, store_.lineEnd(lineStart_));
}

void Editor::deleteLine() {
    if (lineIndex_ >= store_.lastLine) return;
    gotoColumn(1);
    const int first = lineStart_ + 1;
    const int length = lineLength() + 1;
    // The line becomes the block; when it cannot be kept there, it is not deleted either.
    if (!storeBlock(first, length)) return;
    mark_ = first;
    deleteRange(first, first + length);
}

void Editor::reformatParagraph() {
    gotoColumn(1);
    std::uint8_t* text = store_.bytes.data();
    for (;;) {
        if (lineIndex_ >= store_.lastLine) break;
        const int zero = store_.lineEnd(lineStart_);
        if (text[zero + 1] == 0) break;  // the next line is empty
        text[zero] = ' ';
        --store_.lastLine;
        flags_[Changed] = true;
    }
    while (lineLength() >= rightMargin_) {
        if (!wrapAtMargin()) break;
    }
    gotoColumn(lineLength() + 1);
    redrawAll_ = true;
}

void Editor::switchFlag() {
    std::string prompt(kFlagLetters);
    showMessage(prompt + " ");
    const int code = readKey() | 0x60;
    const std::size_t i = kFlagLetters.find(static_cast<char>(code));
    if (code < 128 && i != std::string_view::npos) flags_[i] = !flags_[i];
}

void Editor::tabRight(Blanks blanks) {
    const int oldColumn = column_;
    const int oldPos = cursorPos_;
    do {
        if (column_ >= kMaxColumn) break;  // no tab stop left: stop at the last column
        cursorRight();
    } while (column_ % tabWidth_ != 1);
    if (blanks == Blanks::Skip || lineStart_ + oldColumn != oldPos) return;
    const int passed = column_ - oldColumn;
    if (passed > 0 && shiftText(oldPos, oldPos + passed))
        std::fill(store_.bytes.begin() + oldPos, store_.bytes.begin() + oldPos + passed, ' ');
}

void Editor::askRightMargin() {
    const std::string before = marginField_.text;
    if (!promptField(marginField_)) return;
    const int margin = std::atoi(marginField_.text.c_str());
    if (margin < 21 || margin > 79) {
        // Outside 21..79 the view's 20-column shift and the display width break down.
        marginField_.text = before;
        showMessage("Right margin: 21 to 79");
        return;
    }
    rightMargin_ = margin;
    redrawAll_ = true;
}

bool Editor::promptField(Field& field) {
    Console& con = terminal_.console();
    const std::string label = std::string(field.label) + ": ";
    showMessage(label + field.text);
    std::string typed = field.text;
    std::size_t pos = 0;
    bool started = false;
    int code = 0;
    for (;;) {
        code = readKey();
        if (code >= 32) {
            if (!started) {
                showMessage(label);
                started = true;
                pos = 0;
            }
            if (pos + 1 < field.size) {  // the field stops storing at its size
                if (pos < typed.size()) {
                    typed[pos] = static_cast<char>(code);
                } else {
                    typed.push_back(static_cast<char>(code));
                }
                ++pos;
                con.putChar(static_cast<std::uint8_t>(code));
            }
        } else if (code == kBackspace) {
            if (!started) {
                started = true;
                pos = field.text.size();
                con.gotoXY(23 + static_cast<int>(label.size() + pos), statusRow());
            }
            if (pos > 0) {
                --pos;
                con.gotoXY(con.whereX() - 1, con.whereY());
            }
        } else {
            break;
        }
    }
    flags_[Prefix] = false;
    if (started && pos > 0) field.text = typed.substr(0, pos);
    return code != kEsc && !field.text.empty();
}

}  // namespace tb::notes
