// TARNBOX's prompts in the menu panel: Disk File Name, List What, Sort and Drive, with the
// error display that every refused answer gets.
#include "menu/mainmenu.h"
#include "menu/validate.h"
#include "panels/panels.h"
#include "platform/dosfs.h"
#include "platform/terminal.h"

namespace tb::menu {

namespace {

// Shared by showRefusal and the refusal step in askPattern, so a refused answer sounds and waits
// the same at every prompt that can refuse one.
constexpr int kRefusalHz = 980, kRefusalMs = 250, kRefusalPauseSeconds = 2;
// The most characters readLine stores and echoes; further typing is dropped there, before any
// check sees the answer.
constexpr int kNameLimit = 15, kPatternLimit = 7;

// The wording differs by one leading blank between the flows, and inputColumn moves with it: the
// question marks stand in columns 16 and 17, the inputs start in 19 and 20. String positions equal
// window columns because panelLine starts any text of 24 characters or more in column 1 (13 - 24/2
// = 1).
struct ListRows {
    std::string_view question;
    int inputColumn;
    std::string_view notice;  // shown on row 4 for an empty answer
};
constexpr ListRows kFileToDiskRows{"     List What ?               ", 19,
                                   "      list  all *.LIS  files   "};
constexpr ListRows kEraseDataRows{"      List What ?              ", 20,
                                  "     list  all *.LIS  files    "};
constexpr std::string_view kListAll = "       *.*   = list all        ";
constexpr std::string_view kListExt = "    *.ext = list *.ext only    ";
constexpr std::string_view kUnvalid = "     Un-valid extension  !     ";
constexpr std::string_view kNoSuchFiles = "     No such files found !     ";
constexpr std::string_view kTypeAgain = "          Type again           ";
constexpr std::string_view kCheckFirst = "  Or type  *.*  to check first ";

// Covers the same rectangle as the main menu panel and leaves its interior as the text window, so
// the row numbers below count from inside the frame.
void drawPromptPanel(Terminal& t) { drawPanel(t, 28, 13, 60, 21, 6); }

// Reads one answer at (column, row 3) of the panel with the cursor shown. At the prompts that
// say "type ESC", the Esc key ends the answer at once and leaves, as esc and Enter do.
LineInput readAnswer(Terminal& t, int column, int limit, EscKey esc = EscKey::Stored) {
    setCursor(t, CursorShape::Normal);
    // Callers draw their rows first; the cursor is placed only now, since drawing text moves it.
    t.console().gotoXY(column, 3);
    return readLine(t, limit, esc);
}

}  // namespace

// Fills window rows 3 to 6. An empty entry still matters: panelLine clears its row, which removes
// older text.
void Menu::showRows(const std::string_view (&rows)[4]) {
    for (int i = 0; i < 4; ++i) panelLine(terminal_, rows[i], i + 3);
}

void Menu::showRefusal(std::string_view message, int row, RowBelow below) {
    beep(terminal_, kRefusalHz, kRefusalMs);
    panelLine(terminal_, message, row);
    if (below == RowBelow::Clear) panelLine(terminal_, "", row + 1);
    pauseSeconds(terminal_, kRefusalPauseSeconds);
}

std::string Menu::askFileName() {
    for (;;) {
        drawPromptPanel(terminal_);
        panelLine(terminal_, "  Disk File Name:              ", 3);
        panelLine(terminal_, "  press ENTER to confirm       ", 5);
        panelLine(terminal_, "  type ESC + ENTER to Exit     ", 6);
        LineInput in = readAnswer(terminal_, 19, kNameLimit, EscKey::EndsLine);
        std::string text = cleanAnswer(in.text);
        setCursor(terminal_, CursorShape::None);

        FileNameCheck check = checkFileName(
            text, in.typed, [](std::string_view name) { return dosfs::exists(name); });
        // Shown before the outcome is looked at, so a name that gained its extension and is then
        // refused shows this notice briefly before the refusal replaces it in row 5.
        if (check.addedExtension) {
            panelLine(terminal_, msg::AddLis, 5);
            panelLine(terminal_, "", 6);
            terminal_.delay(100);
        }
        switch (check.outcome) {
            case FileNameCheck::Outcome::Accepted:
                // Returns the checked name rather than the typed text, because the check may have
                // added the extension.
                return check.name;
            case FileNameCheck::Outcome::Leave:
                return {};
            case FileNameCheck::Outcome::Refused:
                showRefusal(check.message, 5, RowBelow::Clear);
                break;
        }
    }
}

// Draws no panel of its own: it writes into the window that drawMainScreen left, so that window
// must still be current.
std::string Menu::askPattern(ListFlow flow) {
    const ListRows& rows = flow == ListFlow::FileToDisk ? kFileToDiskRows : kEraseDataRows;
    for (;;) {
        const std::string_view prompt[4] = {rows.question, "", kListAll, kListExt};
        showRows(prompt);
        LineInput in = readAnswer(terminal_, rows.inputColumn, kPatternLimit, EscKey::EndsLine);
        PatternCheck check = checkPattern(cleanAnswer(in.text), in.typed);

        // Unlike showRefusal, this replaces all four rows, the question included; the next round
        // of the loop puts them back.
        auto refuse = [this](std::string_view message) {
            const std::string_view refusal[4] = {"", message, kTypeAgain, kCheckFirst};
            beep(terminal_, kRefusalHz, kRefusalMs);
            showRows(refusal);
            pauseSeconds(terminal_, kRefusalPauseSeconds);
        };
        if (check.outcome == PatternCheck::Outcome::Leave) return {};
        if (check.outcome == PatternCheck::Outcome::Refused) {
            refuse(kUnvalid);
            continue;
        }
        // No return here: the default pattern goes on to the file search below and is refused like
        // a typed one when nothing matches.
        if (check.outcome == PatternCheck::Outcome::Default) {
            const std::string_view notice[4] = {"", rows.notice, "", ""};
            showRows(notice);
            pauseSeconds(terminal_, kRefusalPauseSeconds);
        }
        if (!dosfs::findFirst(check.pattern, dosfs::attr::Archive)) {
            refuse(kNoSuchFiles);
            continue;
        }
        return check.pattern;
    }
}

std::string Menu::askSortSuffix() {
    const std::string_view rows[4] = {" Sort by fileName  (N)ame      ",
                                      " Sort by fileDate  (D)ate      ", "",
                                      "        Knock N or D           "};
    showRows(rows);
    setCursor(terminal_, CursorShape::None);
    int key = terminal_.readKey();
    // PgDn, for example, arrives as 0 and then 81; left unread, the 81 would reach the Drive
    // prompt as a typed Q.
    if (key == 0) terminal_.readKey();  // the scan code of an extended key is part of it
    return sortSuffixFor(key);
}

int Menu::askDrive() {
    // Drawn once, outside the loop, so row 6 stays blank and a refusal can leave it alone; rows 3
    // and 5 are rewritten each round.
    drawPromptPanel(terminal_);
    for (;;) {
        panelLine(terminal_, "  Drive A or B :              ", 3);
        panelLine(terminal_, "  press ENTER to confirm      ", 5);
        LineInput in = readAnswer(terminal_, 20, kNameLimit);
        setCursor(terminal_, CursorShape::None);
        DriveCheck check = checkDrive(cleanAnswer(in.text), in.typed);
        // Tests whether a drive was recognised, not its number: drive A is 0 and must pass.
        if (check.drive) {
            selectedDrive_ = *check.drive;
            return selectedDrive_;
        }
        showRefusal(check.message, 5, RowBelow::Keep);
    }
}

}  // namespace tb::menu
