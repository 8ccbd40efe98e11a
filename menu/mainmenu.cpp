// TARNBOX's main screen, key loop and flows.
#include "menu/mainmenu.h"

#include <array>
#include <utility>

#include "menu/validate.h"
#include "panels/panels.h"
#include "platform/ascii.h"
#include "platform/dosfs.h"
#include "platform/shell.h"
#include "platform/terminal.h"

namespace tb::menu {

namespace {

// PC palette colours used on the main screen.
enum Colour {
    Black = 0,
    Blue = 1,
    Green = 2,
    Red = 4,
    Brown = 6,
    LightGrey = 7,
    LightBlue = 9,
    White = 15
};

constexpr std::string_view kBanner = "Floppy Bank";  // 11 characters
constexpr std::string_view kTitleBar = "Disk  <=>  File   Usage  Center";
constexpr std::string_view kTitleLines[2] = {"TARNBOX Diskette", "Store & Restore"};  // 16, 15
constexpr std::string_view kVersionLine =
    "                                           Ver. 1.03";  // 43 blanks, then the version

// The logo: the program's name in block letters, five rows of 51 cells. Drawn from a
// 5 x 5 pattern per letter ('#' a full block), two blanks between letters and at both ends.
constexpr std::array<std::array<std::string_view, 5>, 7> kLetters{{
    {"#####", "  #  ", "  #  ", "  #  ", "  #  "},  // T
    {" ### ", "#   #", "#####", "#   #", "#   #"},  // A
    {"#### ", "#   #", "#### ", "#  # ", "#   #"},  // R
    {"#   #", "##  #", "# # #", "#  ##", "#   #"},  // N
    {"#### ", "#   #", "#### ", "#   #", "#### "},  // B
    {" ### ", "#   #", "#   #", "#   #", " ### "},  // O
    {"#   #", " # # ", "  #  ", " # # ", "#   #"},  // X
}};
constexpr char kFullBlock = '\xDB';

std::string logoRow(int row) {
    std::string line = "  ";
    for (const auto& letter : kLetters) {
        for (char c : letter[static_cast<std::size_t>(row)]) line += c == '#' ? kFullBlock : ' ';
        line += "  ";
    }
    return line;
}

constexpr std::string_view kMenuRows[6] = {
    "       MAIN MENU     ",    "     =============   ",    "      (D) isk To File   ",
    "      (F) ile To Disk   ", "      (E) rase Data     ", "      (Q) uit           ",
};

}  // namespace

Menu::Menu(Terminal& terminal, CommandRunner runner)
    : terminal_(terminal), runner_(std::move(runner)), images_(std::string(kImagePattern)) {
    if (!runner_) runner_ = runCommandLine;
}

void Menu::drawMainScreen() {
    Console& c = terminal_.console();
    c.clearWindow();
    setCursor(terminal_, CursorShape::None);
    resetConsole(terminal_);
    tileBanner(terminal_, kBanner, Blue, LightBlue);
    titleBar(terminal_, kTitleBar, LightGrey, Black);

    drawPanel(terminal_, 12, 5, 38, 12, Red);
    for (int row = 0; row < 2; ++row) panelLine(terminal_, kTitleLines[row], row + 1);

    drawPanel(terminal_, 20, 9, 75, 16, Green);
    c.setForeground(White);
    for (int row = 0; row < 5; ++row) panelLine(terminal_, logoRow(row), row + 1);
    panelLine(terminal_, kVersionLine, 6);

    drawPanel(terminal_, 28, 13, 60, 21, Brown);
    for (int row = 0; row < 6; ++row) panelLine(terminal_, kMenuRows[row], row + 1);
}

int Menu::readMenuKey() {
    int key = terminal_.readKey();
    // An extended key arrives as 0 and its scan code: both halves are one key, so a scan code
    // (PgDn is 81, 'Q') never reads as a menu letter.
    if (key == 0) {
        terminal_.readKey();
        return 0;
    }
    return asciiUpper(key);
}

int Menu::run() {
    drawMainScreen();
    for (;;) {
        switch (readMenuKey()) {
            case 'D':
                diskToFile();
                break;
            case 'F':
                fileToDisk();
                break;
            case 'E':
                eraseData();
                break;
            case 'Q':
                return quit();
            default:
                break;  // ignored: nothing is redrawn
        }
    }
}

void Menu::runCommand(std::string_view line) { runner_(&terminal_, line); }

void Menu::applySizeRule(const std::string& archive) {
    auto found = dosfs::findFirst(archive, dosfs::attr::Archive);
    if (found && found->size < kSmallestArchive) dosfs::remove(archive);
}

void Menu::diskToFile() {
    std::string name = askFileName();
    if (!name.empty()) {
        askDrive();
        setCursor(terminal_, CursorShape::Normal);
        runCommand(notesCommand());
        setCursor(terminal_, CursorShape::None);
        runCommand(imageCommand(selectedDrive_, name));
        runCommand(addNotesCommand(name));
        applySizeRule(name);
    }
    drawMainScreen();
}

void Menu::fileToDisk() {
    if (parking_.park() == MenuNotesParking::ParkResult::Failed) {
        // tbclone deletes the notes it extracts as "logofile": it must not run while the
        // user's own notes carry that name.
        std::string reason = "  " + parking_.error().substr(0, 29);
        const std::string_view rows[4] = {"    logofile can't be parked", reason, "",
                                          "    tbclone is not started"};
        beep(terminal_, 980, 250);
        showRows(rows);
        pauseSeconds(terminal_, 2);
        drawMainScreen();
        return;
    }
    std::string pattern = askPattern(ListFlow::FileToDisk);
    if (!pattern.empty()) {
        std::string suffix = askSortSuffix();
        askDrive();
        runCommand(cloneCommand(selectedDrive_, pattern, suffix));
    }
    parking_.giveBack();
    drawMainScreen();
}

void Menu::eraseData() {
    std::string pattern = askPattern(ListFlow::EraseData);
    if (!pattern.empty()) {
        std::string suffix = askSortSuffix();
        resetConsole(terminal_);
        runCommand(purgeCommand(pattern, suffix));
        terminal_.console().clearWindow();
    }
    drawMainScreen();
}

int Menu::quit() {
    parking_.giveBackAtQuit();
    resetConsole(terminal_);
    imagesLeft_ = images_.deleteNew();
    terminal_.console().clearWindow();
    setCursor(terminal_, CursorShape::Normal);
    terminal_.present();
    return kQuitExitCode;
}

}  // namespace tb::menu
