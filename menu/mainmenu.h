// TARNBOX's main screen, its key loop, its prompts and the four flows (Disk To File, File To
// Disk, Erase Data, Quit) over a terminal and a command runner, so tests can script the keys
// and record every command line.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "menu/parking.h"
#include "platform/new_files.h"
#include "platform/shell.h"

namespace tb {
class Terminal;
}

namespace tb::menu {

// Which flow a List What prompt belongs to (their rows and input columns differ).
enum class ListFlow { FileToDisk, EraseData };

class Menu {
public:
    // The exit code after Quit.
    static constexpr int kQuitExitCode = 1;

    // Works on the current directory (the Storage), noting the disk images it holds now: those
    // are the user's, and Quit leaves them. The runner defaults to runCommandLine.
    explicit Menu(Terminal& terminal, CommandRunner runner = {});
    // Gives parked notes their name back (giveBackNotes), also when a signal ends the program.
    ~Menu() { giveBackNotes(); }
    Menu(const Menu&) = delete;
    Menu& operator=(const Menu&) = delete;

    // Draws the main screen and runs the key loop until Quit; returns kQuitExitCode.
    int run();

    // Gives notes parked by File To Disk their name back, when no "logofile" is in the way.
    void giveBackNotes() { parking_.giveBack(); }

    // The main screen: banner, title bar, title, logo and menu panels. Leaves the menu panel's
    // interior as the text window.
    void drawMainScreen();

    // The flows, each started from the main screen; all but quit() draw it again at the end.
    void diskToFile();
    void fileToDisk();
    void eraseData();
    // Gives the notes back, deletes the disk images made since the menu was made (what the
    // children left, partial images too; never one that was there before), clears the
    // screen; returns kQuitExitCode.
    int quit();
    // The images Quit could not delete (upper-case names), for a message after the screen.
    const std::vector<std::string>& imagesLeft() const { return imagesLeft_; }

    // --- the prompts, in the menu panel ---
    // The Disk File Name prompt (draws its panel): the accepted archive name, or an empty
    // text when the user typed esc.
    std::string askFileName();
    // The List What prompt: a pattern that matches at least one file, or an empty text when
    // the user typed esc.
    std::string askPattern(ListFlow flow);
    // The Sort prompt: "  nnn" or "  ddd".
    std::string askSortSuffix();
    // The Drive prompt (draws its panel); sets and returns selectedDrive() (0 = A, 1 = B).
    int askDrive();

    int selectedDrive() const { return selectedDrive_; }
    const MenuNotesParking& parking() const { return parking_; }

private:
    // What a refusal does to the panel row below its message.
    enum class RowBelow { Keep, Clear };

    void runCommand(std::string_view line);
    void showRefusal(std::string_view message, int row, RowBelow below);
    void showRows(const std::string_view (&rows)[4]);
    int readMenuKey();
    void applySizeRule(const std::string& archive);

    Terminal& terminal_;
    CommandRunner runner_;
    MenuNotesParking parking_;
    NewFiles images_;
    std::vector<std::string> imagesLeft_;
    int selectedDrive_ = 0;
};

}  // namespace tb::menu
