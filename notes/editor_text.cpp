// The text model: the cursor over the store, the one primitive that changes the amount of text,
// and the block.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "notes/editor.h"
#include "platform/replace_file.h"

namespace tb::notes {

Options parseCommandLine(const std::vector<std::string>& args) {
    Options o;
    for (const std::string& arg : args) {
        if (arg.empty() || arg[0] != '-') {
            o.fileName = arg;  // a name too long for the field is refused, never cut
            break;
        }
        if (arg.size() >= 2 && arg[1] == '+') o.startLine = std::atoi(arg.c_str() + 2);
        if (arg.size() >= 2 && arg[1] == 't') o.tabWidth = std::max(2, std::atoi(arg.c_str() + 2));
    }
    return o;
}

Editor::Editor(Terminal& terminal, Options options, CommandRunner runCommand)
    : terminal_(terminal), runCommand_(std::move(runCommand)) {
    nameField_.text = options.fileName.substr(0, nameField_.size - 1);
    startLine_ = options.startLine;
    tabWidth_ = std::clamp(options.tabWidth, 2, kMaxColumn);
}

Editor::~Editor() = default;

void Editor::setText(std::string_view lines) {
    store_.clear();
    int end = 1;
    for (char c : lines) {
        if (end >= kMaxEnd) break;
        store_.byte(end++) = c == '\n' ? 0 : static_cast<std::uint8_t>(c);
        if (c == '\n') ++store_.lastLine;
    }
    store_.end = end;
    store_.byte(end) = 0;
    lineStart_ = lineIndex_ = screenRow_ = 0;
    column_ = screenColumn_ = 1;
    mark_ = 1;
    redrawAll_ = true;
    computeCursorPos();
}

std::string Editor::text() const {
    std::string s(store_.bytes.begin() + 1, store_.bytes.begin() + store_.end);
    std::replace(s.begin(), s.end(), '\0', '\n');
    return s;
}

std::string Editor::currentLine() const {
    return std::string(store_.bytes.begin() + lineStart_ + 1,
                       store_.bytes.begin() + store_.lineEnd(lineStart_));
}

void Editor::computeCursorPos() { cursorPos_ = lineStart_ + std::min(column_, lineLength() + 1); }

void Editor::lineUp() {
    if (lineIndex_ == 0) return;
    --lineIndex_;
    do {
        --lineStart_;
    } while (lineStart_ > 0 && store_.byte(lineStart_) != 0);
    --screenRow_;
}

void Editor::lineDown() {
    if (lineIndex_ >= store_.lastLine) return;
    ++lineIndex_;
    lineStart_ = store_.lineEnd(lineStart_);
    ++screenRow_;
}

void Editor::cursorLeft() {
    if (column_ <= 1) return;
    --column_;
    if (--screenColumn_ < 1) {
        screenColumn_ += 20;
        redrawAll_ = true;
    }
}

void Editor::cursorRight() {
    if (column_ >= kMaxColumn) return;
    ++column_;
    if (++screenColumn_ > rightMargin_) {
        screenColumn_ -= 20;
        redrawAll_ = true;
    }
}

void Editor::gotoColumn(int c) {
    while (column_ < c && column_ < kMaxColumn) cursorRight();
    while (column_ > c && column_ > 1) cursorLeft();
}

void Editor::gotoLine(int n) {
    while (lineIndex_ < n && lineIndex_ < store_.lastLine) lineDown();
    while (lineIndex_ > n && lineIndex_ > 0) lineUp();
}

void Editor::gotoPosition(int p) {
    int before = p - 1;  // the zero byte that starts p's line
    while (before > 0 && store_.byte(before) != 0) --before;
    while (lineStart_ > before && lineIndex_ > 0) lineUp();
    while (lineStart_ < before && lineIndex_ < store_.lastLine) lineDown();
    gotoColumn(p - lineStart_);
    if (screenRow_ > rows_) {
        screenRow_ = rows_ / 4;
        redrawAll_ = true;
    }
}

bool Editor::shiftText(int from, int to) {
    const int end = store_.end;
    const int newEnd = end + (to - from);
    if (newEnd > kMaxEnd) {
        showMessage("Main buffer full");
        return false;
    }
    std::uint8_t* text = store_.bytes.data();
    if (to < from) {
        store_.lastLine -= static_cast<int>(std::count(text + to, text + from, 0));
    }
    if (to != from) std::memmove(text + to, text + from, static_cast<std::size_t>(end - from));
    store_.end = newEnd;
    text[newEnd] = 0;
    flags_[Changed] = true;
    return true;
}

bool Editor::storeBlock(int from, int length) {
    const std::uint8_t* bytes = store_.bytes.data() + from;
    if (length < kBlockBufferSize) {
        std::copy(bytes, bytes + length, block_.begin());
    } else {
        if (!blockFile_.valid()) {
            if (const int err = openScratchFile(blockFile_)) {
                showMessage(std::string("Block not copied: ") + std::strerror(err));
                return false;
            }
        }
        int err = fd::seekTo(blockFile_.get(), 0);
        if (err == 0) err = fd::writeAll(blockFile_.get(), bytes, static_cast<std::size_t>(length));
        if (err) {
            showMessage(std::string("Block not copied: ") + std::strerror(err));
            return false;
        }
    }
    blockLength_ = length;
    showMessage("Block copied");
    return true;
}

bool Editor::pasteBlock(int at) {
    std::uint8_t* into = store_.bytes.data() + at;
    if (blockLength_ < kBlockBufferSize) {
        std::copy(block_.begin(), block_.begin() + blockLength_, into);
    } else {
        std::size_t got = 0;
        int err = blockFile_.valid() ? fd::seekTo(blockFile_.get(), 0) : EBADF;
        if (err == 0)
            err = fd::readUpTo(blockFile_.get(), into, static_cast<std::size_t>(blockLength_), got);
        if (err == 0 && got != static_cast<std::size_t>(blockLength_)) err = EIO;
        if (err) {
            showMessage(std::string("Block not pasted: ") + std::strerror(err));
            return false;
        }
    }
    store_.lastLine += static_cast<int>(std::count(into, into + blockLength_, 0));
    return true;
}

}  // namespace tb::notes
