// TARNBOX's flows driven by scripted keys in a temporary Storage: the command lines they run,
// byte for byte, the size rule, the parking of the notes, the prompts' refusals and Quit.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "menu/mainmenu.h"
#include "platform/keys.h"
#include "platform/shell.h"
#include "platform/terminal.h"
#include "tests/support/in_folder.h"
#include "tests/support/program_run.h"
#include "tests/support/scripted_terminal.h"

namespace tb::menu {
namespace {

namespace fs = std::filesystem;
using tb::testing::readFile;
using tb::testing::writeFile;

// The prompts would wait for Enter forever: a script that runs out fails the test instead.
class ScriptedTerminal : public testing::ScriptedTerminal {
public:
    ScriptedTerminal() : testing::ScriptedTerminal("", AfterScript::Fail) {}
};

// Panel row r of the menu panel is screen row 13 + r.
constexpr int panelRow(int r) { return 13 + r; }

class MenuFlows : public ::testing::Test {
protected:
    // The runner records each line; "del" runs for real, other lines call `onRun`.
    int record(Terminal*, std::string_view line) {
        // Recorded before anything runs, so the list shows the order of the calls whatever the
        // action does.
        lines.emplace_back(line);
        // Deleting has to be real because tests check which files are left. These lines return
        // here and never reach onRun, so checks placed in onRun don't see Quit's "del *.img".
        if (line.starts_with("del ")) return runCommandLine(nullptr, line);
        if (onRun) onRun(std::string(line));
        return 0;
    }

    bool present(const char* name) { return fs::exists(dir_ / name); }

    testing::InFolder dir_;  // before the menu, which notes the images there
    ScriptedTerminal term;
    std::vector<std::string> lines;
    std::function<void(const std::string&)> onRun;
    // Declared last because it keeps working with term and its runner uses lines and onRun, which
    // must be built before it and outlive it.
    Menu menu{term, [this](Terminal* t, std::string_view l) { return record(t, l); }};
};

TEST_F(MenuFlows, DiskToFileRunsTheThreeCommandsForEitherDrive) {
    struct Case {
        std::string driveAnswer;
        std::string imageLine;
    };
    for (const Case& c :
         {Case{"\n", "tbimage a mydisk.lis"}, Case{"B\n", "tbimage b mydisk.lis"}}) {
        lines.clear();
        term.type("d");
        term.type("My Disk\n");
        term.type(c.driveAnswer);
        term.type("q");
        EXPECT_EQ(menu.run(), Menu::kQuitExitCode);
        std::vector<std::string> expected{"tbnotes logofile", c.imageLine,
                                          "tbcrush a mydisk.lis logofile"};
        EXPECT_EQ(lines, expected);
        EXPECT_TRUE(term.shown(panelRow(5), "      add .LIS to your file "));
    }
}

TEST_F(MenuFlows, SizeRuleDeletesAFreshArchiveBelow1200Bytes) {
    // The two sides of the limit: 1199 bytes is deleted and 1200 is kept.
    for (std::size_t size : {1199u, 1200u}) {
        std::string name = "disk" + std::string(size == 1199 ? "a" : "b");
        // Stands in for the archiving by writing the .lis file when the tbimage line comes, which
        // is before the menu looks at its size.
        onRun = [&](const std::string& line) {
            if (line.starts_with("tbimage")) writeFile(name + ".lis", std::string(size, 'x'));
        };
        // The first Enter ends the name and the second takes the default drive.
        term.type("d" + name + "\n\n");
        term.type("q");
        menu.run();
        EXPECT_EQ(present((name + ".lis").c_str()), size >= 1200) << size;
    }
}

TEST_F(MenuFlows, DiskToFileLeavesOnEscAndRepeatsAfterARefusal) {
    writeFile("taken.lis", "x");
    term.type("d");
    term.type("a&b\n");    // refused
    term.type("taken\n");  // refused: exists
    term.press(kEsc);      // the Esc key alone leaves at once
    term.type("d");
    term.type("ab");
    term.press(kEsc);     // also after other characters
    term.type("\n");      // and the Enter the prompt names after it is a key the menu ignores
    term.type("desc\n");  // typing the letters still works
    term.type("q");
    menu.run();
    EXPECT_TRUE(lines.empty());
    EXPECT_TRUE(term.shown(panelRow(5), "      Invalid filename "));
    EXPECT_TRUE(term.shown(panelRow(5), "     File already exists ! "));
    EXPECT_TRUE(term.shown(panelRow(3), "  Disk File Name:"));
    EXPECT_FALSE(term.shown(panelRow(3), "Drive A or B"));
    EXPECT_TRUE(term.scriptDone());
}

TEST_F(MenuFlows, MenuIgnoresOtherKeysAndTheHalvesOfExtendedKeys) {
    // PgDn's scan code is 81 ('Q'), F10's is 68 ('D'): neither may start a flow.
    term.press(kExtended + scan::PageDown);
    term.press(kExtended + scan::F10);
    term.type("x1 \n");
    term.type("Q");
    EXPECT_EQ(menu.run(), 1);
    EXPECT_TRUE(lines.empty());
}

TEST_F(MenuFlows, FileToDiskParksTheNotesWhileTbcloneRuns) {
    writeFile("logofile", "my notes");
    writeFile("game.lis", "archive");
    onRun = [&](const std::string&) {
        EXPECT_FALSE(present("logofile"));
        EXPECT_EQ(readFile("filebakk"), "my notes");
        // tbclone extracts a stored diskette's notes and deletes them again.
        writeFile("logofile", "stored notes");
        fs::remove("logofile");
    };
    term.type("f\nd");
    term.type("b\n");
    term.type("F*.*\nx\n\n");
    term.type("q");
    menu.run();
    std::vector<std::string> expected{"tbclone  b *.lis  ddd", "tbclone  a *.*  nnn"};
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(readFile("logofile"), "my notes");
    EXPECT_FALSE(present("filebakk"));
    EXPECT_TRUE(term.shown(panelRow(4), "      list  all *.LIS  files   "));
}

TEST_F(MenuFlows, FileToDiskParksUnderAnotherNameWhenFilebakkExists) {
    writeFile("logofile", "mine");
    writeFile("filebakk", "older");
    writeFile("filebak1", "older too");
    writeFile("game.lis", "archive");
    onRun = [&](const std::string&) {
        EXPECT_FALSE(present("logofile"));
        EXPECT_EQ(readFile("filebakk"), "older");
        EXPECT_EQ(readFile("filebak1"), "older too");
        // The number replaces the end of the name: filebakk and filebak1 are taken, so filebak2 is
        // the first free one.
        EXPECT_EQ(readFile("filebak2"), "mine");
        writeFile("logofile", "stored notes");  // extracted, shown and deleted by tbclone
        fs::remove("logofile");
    };
    term.type("f\nna\n");
    // Stopping without Quit proves that the notes come back right after tbclone and not only at
    // the end.
    ASSERT_THROW(menu.run(), std::runtime_error);  // the script ends at the menu
    EXPECT_EQ(lines, std::vector<std::string>{"tbclone  a *.lis  nnn"});
    EXPECT_EQ(readFile("logofile"), "mine");
    EXPECT_EQ(readFile("filebakk"), "older");
    EXPECT_FALSE(present("filebak2"));
    EXPECT_TRUE(menu.parking().parked().empty());
}

TEST_F(MenuFlows, NotesInTheWayAfterTbcloneStayParkedUntilQuit) {
    writeFile("logofile", "mine");
    writeFile("filebakk", "older");
    writeFile("game.lis", "archive");
    onRun = [&](const std::string& line) {
        // Leaves a logofile behind, so the parked notes can't take their name back without
        // overwriting it.
        if (line.starts_with("tbclone")) writeFile("logofile", "left by tbclone");
    };
    term.type("f\nn\n");
    ASSERT_THROW(menu.run(), std::runtime_error);
    // Nothing replaced: the user's notes wait under their parking name.
    EXPECT_EQ(readFile("logofile"), "left by tbclone");
    EXPECT_EQ(readFile("filebak1"), "mine");
    EXPECT_EQ(readFile("filebakk"), "older");

    // Frees the name, so that Quit can now bring the parked notes back.
    fs::remove("logofile");
    writeFile("disk.img", "image");
    // The capitals check that *.img matches without regard to case.
    writeFile("OTHER.IMG", "image");
    EXPECT_EQ(menu.quit(), 1);
    EXPECT_EQ(readFile("logofile"), "mine");
    // The notes parked in this run take the name logofile, so filebakk from before stays where it
    // is.
    EXPECT_EQ(readFile("filebakk"), "older");  // older notes are not mixed in
    EXPECT_FALSE(present("filebak1"));
    EXPECT_FALSE(present("disk.img"));
    EXPECT_FALSE(present("OTHER.IMG"));
}

TEST_F(MenuFlows, TbcloneDoesNotRunWhenTheNotesCannotBeParked) {
    writeFile("logofile", "mine");
    writeFile("filebakk", "taken");
    for (int n = 1; n <= 99; ++n) {
        std::string digits = std::to_string(n);
        writeFile(std::string("filebakk").substr(0, 8 - digits.size()) + digits, "taken");
    }
    term.type("fq");
    EXPECT_EQ(menu.run(), 1);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(readFile("logofile"), "mine");
    EXPECT_TRUE(term.shown(panelRow(3), "logofile can't be parked"));
}

TEST_F(MenuFlows, QuitGivesFilebakkItsNameBackAndDeletesOnlyTheImagesMadeMeanwhile) {
    writeFile("filebakk", "notes of an earlier run");
    writeFile("backup.img", "the user's own image");
    writeFile("DISK1.IMG", "another of the user's");
    writeFile("mydisk.lis", "archive");
    Menu fresh{term, [this](Terminal* t, std::string_view l) { return record(t, l); }};
    onRun = [&](const std::string& line) {
        // tbimage stopped half-way leaves its partial image; a later capture another one.
        if (line.starts_with("tbimage")) writeFile("half.img", "partial");
        if (line.starts_with("tbcrush")) writeFile("OTHER.IMG", "left");
    };
    term.type("dnew\n\n");
    term.type("q");
    EXPECT_EQ(fresh.run(), 1);
    EXPECT_EQ(readFile("logofile"), "notes of an earlier run");
    EXPECT_FALSE(present("filebakk"));
    EXPECT_EQ(readFile("backup.img"), "the user's own image");
    EXPECT_EQ(readFile("DISK1.IMG"), "another of the user's");
    EXPECT_FALSE(present("half.img"));
    EXPECT_FALSE(present("OTHER.IMG"));
    EXPECT_TRUE(present("mydisk.lis"));
    EXPECT_TRUE(fresh.imagesLeft().empty());
    EXPECT_EQ(term.console().cursorShape(), CursorShape::Normal);
    for (const std::string& line : lines) EXPECT_FALSE(line.starts_with("del")) << line;
}

TEST_F(MenuFlows, ListWhatRefusesThenFindsAndEraseDataKeepsTheNotes) {
    writeFile("logofile", "mine");
    writeFile("game.lis", "archive");
    onRun = [&](const std::string&) { EXPECT_EQ(readFile("logofile"), "mine"); };
    term.type("e");
    term.type("*.list\n");  // refused: six characters
    term.type("*.xyz\n");   // no such files
    term.type("*.LIS\n");
    term.type("D");
    term.type("e\nN");  // the default pattern, name order
    term.type("q");
    menu.run();
    std::vector<std::string> expected{"tbpurge  *.lis  ddd", "tbpurge  *.lis  nnn"};
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(term.shown(panelRow(4), "     Un-valid extension  !     "));
    EXPECT_TRUE(term.shown(panelRow(4), "     No such files found !     "));
    EXPECT_TRUE(term.shown(panelRow(4), "     list  all *.LIS  files    "));
    EXPECT_TRUE(term.shown(panelRow(6), "        Knock N or D           "));
}

TEST_F(MenuFlows, ListWhatIsLeftWithEscAndTheNotesComeBack) {
    writeFile("logofile", "mine");
    term.type("f");
    term.type("\n");  // "*.lis": no such files in an empty Storage
    term.type("esc\n");
    term.type("q");
    menu.run();
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(readFile("logofile"), "mine");
    EXPECT_FALSE(present("filebakk"));
}

TEST_F(MenuFlows, DriveAnswersAreCheckedUntilOneLetterAOrB) {
    term.type("c\nab\na \n b\nb\n");
    EXPECT_EQ(menu.askDrive(), 1);  // B
    EXPECT_EQ(menu.selectedDrive(), 1);
    EXPECT_TRUE(term.shown(panelRow(5), " only drive A or B allowed  "));
    EXPECT_TRUE(term.shown(panelRow(5), " only one letter needed"));
    EXPECT_TRUE(term.scriptDone());
}

}  // namespace
}  // namespace tb::menu
