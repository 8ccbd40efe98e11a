// Search and replace, the mark and the block, the key macro, the user's commands and help.
#include <algorithm>
#include <cstring>

#include "notes/editor.h"
#include "panels/panels.h"
#include "platform/ascii.h"
#include "platform/dosfs.h"
#include "platform/key_wait.h"
#include "platform/keys.h"
#include "platform/terminal.h"

namespace tb::notes {

namespace {
constexpr std::size_t kMacroCodes = 59;
constexpr std::string_view kHelpText =
    "\n   apply to all normal keyboard functions; without F1..F12 keys.\n\r"
    "   Press any key to continue...";
}  // namespace

bool Editor::matchAt(int p) const {
    const std::uint8_t* text = store_.bytes.data();
    for (std::size_t i = 0; i < searchField_.text.size(); ++i) {
        const std::uint8_t have = text[p + static_cast<int>(i)];
        const auto want = static_cast<std::uint8_t>(searchField_.text[i]);
        if (have == 0) return false;  // a match never spans two lines
        if (flags_[CaseSensitive] ? have != want : asciiLower(have) != asciiLower(want))
            return false;
    }
    return true;
}

std::optional<int> Editor::findText(int p, Direction direction) {
    if (direction == Direction::Backward) {
        for (int q = p - 1; q >= 1; --q) {
            if (matchAt(q)) {
                gotoPosition(q);
                return q;
            }
        }
        return std::nullopt;
    }
    for (int q = p + 1; q < store_.end; ++q) {
        if (matchAt(q)) {
            gotoPosition(q);
            return q;
        }
    }
    return std::nullopt;
}

void Editor::search(Direction direction) {
    if (!promptField(searchField_)) return;
    findText(cursorPos_, direction);
}

void Editor::replace(Scope scope) {
    int p = cursorPos_;
    if (!matchAt(p)) return;
    // A replacement that begins with the search text would be found again and again.
    const std::string& find = searchField_.text;
    const std::string& with = replaceField_.text;
    if (with.size() >= find.size()) {
        bool begins = true;
        for (std::size_t i = 0; i < find.size() && begins; ++i) {
            const auto a = static_cast<std::uint8_t>(with[i]);
            const auto b = static_cast<std::uint8_t>(find[i]);
            begins = flags_[CaseSensitive] ? a == b : asciiLower(a) == asciiLower(b);
        }
        if (begins) return;
    }
    if (!promptField(replaceField_)) return;
    const int n = static_cast<int>(find.size());
    const int m = static_cast<int>(replaceField_.text.size());
    for (;;) {
        if (!shiftText(p + n, p + m)) break;
        std::copy(replaceField_.text.begin(), replaceField_.text.end(), store_.bytes.begin() + p);
        if (scope == Scope::Once) return;
        // Looks on after the replacement, so that a search text inside it is not found again.
        const std::optional<int> found = findText(p + m - 1, Direction::Forward);
        if (!found) break;
        p = *found;
    }
    redrawAll_ = true;
}

void Editor::setMark() {
    if (store_.byte(cursorPos_) == 0) {
        showMessage("Invalid Pos.");
        return;
    }
    showMessage("Mark Set");
    mark_ = cursorPos_;
}

bool Editor::copyBlock() {
    if (mark_ >= cursorPos_) return false;
    return storeBlock(mark_, cursorPos_ - mark_);
}

void Editor::cutBlock() {
    const int to = cursorPos_;
    if (!copyBlock()) return;
    gotoPosition(mark_);
    deleteRange(mark_, to);
    redrawAll_ = true;
}

void Editor::pasteCommand() {
    const int at = cursorPos_;
    const int length = blockLength_;
    if (length == 0) return;
    mark_ = at;
    if (!shiftText(at, at + length)) return;
    if (!pasteBlock(at)) {
        deleteRange(at, at + length);
        return;
    }
    const std::uint8_t* text = store_.bytes.data() + at;
    const bool oneWholeLine = text[length - 1] == 0 && std::count(text, text + length, 0) == 1;
    if (column_ == 1 && oneWholeLine) return;  // the line stands above the cursor's
    gotoPosition(at + length);
}

void Editor::writeBlock() {
    if (mark_ >= cursorPos_) return;
    const int to = cursorPos_;
    if (!promptField(writeField_)) return;
    const int fd = dosfs::openWrite(writeField_.text);
    if (fd < 0) {
        showMessage("Not written: " + std::string(std::strerror(-fd)));
        return;
    }
    TextWriter out{fd::UniqueFd(fd)};
    int err = writeLines(out, store_, mark_, to, {flags_[Tabs], tabWidth_, false});
    const int closed = out.finish();
    if (err == 0) err = closed;
    if (err) showMessage("Not written: " + std::string(std::strerror(err)));
}

void Editor::recordMacro() {
    showMessage("^Z to end: ");
    Console& con = terminal_.console();
    std::string codes;
    for (;;) {
        const int code = readKey();
        if (code == ctrlKey('Z')) break;
        if (codes.size() >= kMacroCodes) continue;  // the macro is full: the rest is not kept
        codes.push_back(static_cast<char>(code));
        if (code < 32) {
            con.putChar('^');
            con.putChar(static_cast<std::uint8_t>(code + 64));
        } else {
            con.putChar(static_cast<std::uint8_t>(code));
        }
    }
    macro_ = codes;
}

void Editor::replayMacro() {
    if (replaying_) return;  // a macro never replays itself
    replaying_ = true;
    for (const char code : macro_) {
        if (cycleEnded_) break;
        dispatchKey(static_cast<std::uint8_t>(code));
    }
    replaying_ = false;
}

void Editor::runCommand(std::string command) {
    Console& con = terminal_.console();
    con.clearWindow();
    con.setAttribute(terminal_.startAttribute());
    rightMargin_ = 76;
    if (terminal_.interactive()) {
        // The key is waited for before the editor takes the terminal back, so that what the
        // command printed stays on the screen until the user has read it.
        terminal_.suspend();
        runCommand_(nullptr, command);
        const int err = waitForKeyOnTerminal("\r\nPress any key to continue...");
        terminal_.resume();
        if (err) readKey();
    } else {
        runCommand_(&terminal_, command);
        readKey();
    }
    flags_[Prefix] = false;  // the key that was waited for is no command, not even Home or End
    textColours();
    drawStatusLine();
    redrawAll_ = true;
}

void Editor::showHelp() {
    Console& con = terminal_.console();
    textColours();
    con.clearWindow();
    con.write(kHelpText);
    readKey();
    flags_[Prefix] = false;  // the key that ends the help is no command, not even Home or End
    drawStatusLine();
    redrawAll_ = true;
}

}  // namespace tb::notes
