// Reading notes files into the editor and saving them: line ends, Ctrl+Z, tabs both ways, empty
// and missing files, large files in parts, the command line and the save question.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "tests/notes/editor_support.h"
#include "tests/support/program_run.h"

namespace tb::notes {
namespace {

namespace fs = std::filesystem;
using tb::testing::readFile;
using tb::testing::TempDir;
using tb::testing::writeFile;
using testing::ctrl;
using testing::kDel;
using testing::Keys;
using testing::kHome;

// An editor on a file of a temporary folder, its first part read.
struct FileRun : testing::EditorRun {
    FileRun(const TempDir& dir, Options options = {})
        : EditorRun("", withPath(dir, std::move(options))) {
        editor.beginCycle();
    }
    static Options withPath(const TempDir& dir, Options o) {
        o.fileName = (dir / (o.fileName == "Notes" ? "notes.txt" : o.fileName)).string();
        return o;
    }
    // Marks the text changed without changing it, then saves with Ctrl+Z and y.
    void touchAndSave() { type(Keys{' ', 8, ctrl('Z'), 'y'}); }
};

TEST(NotesFile, ReadsAndSavesLineEndsTabsAndCtrlZ) {
    struct {
        const char* name;
        std::string file;
        int tabWidth;
        std::string text;  // as the editor holds it
        bool tabs;
        std::string saved;
    } const cases[] = {
        {"crlf", "a\r\nb\r\n", 8, "a\nb\n", false, "a\r\nb\r\n"},
        {"no final line end", "a\r\nb", 8, "a\nb", false, "a\r\nb\r\n"},
        {"lf alone", "a\nb\n", 8, "a\nb\n", false, "a\r\nb\r\n"},
        {"a lone cr is a character", "a\rb\r\n\r", 8, "a\rb\n\r", false, "a\rb\r\n\r\r\n"},
        {"ctrl+z ends the text, what follows comes back unchanged", "a\r\nb\x1a tail\n\0", 8,
         "a\nb", false, std::string("a\r\nb\r\n\x1a tail\n\0", 13)},
        {"tab width 8", "\tx\r\n", 8, "        x\n", true, "\tx\r\n"},
        {"tab width 4", "a\tb\r\nab\tc\r\n", 4, "a   b\nab  c\n", true, "a\tb\r\nab\tc\r\n"},
        {"tab after 8 characters", "abcdefgh\tx\r\n", 8, "abcdefgh        x\n", true,
         "abcdefgh\tx\r\n"},
        {"the tab rule on blanks typed as blanks", "\t\r\nab      c   \r\nabcdefg h\r\n", 8,
         "        \nab      c   \nabcdefg h\n", true, "\r\nab\tc\r\nabcdefg h\r\n"},
        {"blanks kept without tabs", "ab      c   \r\n", 8, "ab      c   \n", false,
         "ab      c   \r\n"},
        {"bytes above 127 and control codes", "\x82\x01\xff\r\n", 8, "\x82\x01\xff\n", false,
         "\x82\x01\xff\r\n"},
        {"empty", "", 8, "", false, "\r\n"},
        {"a zero byte ends a line", std::string("ab\0cd\0ef\nxy\n", 12), 8, "ab\ncd\nef\nxy\n",
         false, "ab\r\ncd\r\nef\r\nxy\r\n"},
        {"a tab after a zero byte counts from the new line", std::string("abc\0\tx", 6), 8,
         "abc\n        x", true, "abc\r\n\tx\r\n"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        writeFile(dir / "notes.txt", c.file);
        Options o;
        o.tabWidth = c.tabWidth;
        FileRun run(dir, o);
        EXPECT_EQ(run.editor.text(), c.text) << c.name;
        EXPECT_EQ(run.editor.flag(Tabs), c.tabs) << c.name;
        run.touchAndSave();
        EXPECT_EQ(readFile(dir / "notes.txt"), c.saved) << c.name;
        EXPECT_EQ(tb::testing::folderNames(dir.path()), std::vector<std::string>{"notes.txt"})
            << c.name;
    }
}

TEST(NotesFile, AMissingFileIsNewAndSavedAsOneLineEnd) {
    TempDir dir;
    FileRun run(dir);
    EXPECT_EQ(run.screen(2, 24, 31), "New file");
    EXPECT_EQ(run.editor.text(), "");
    run.type(Keys{ctrl('Z')});  // unchanged: nothing asked, nothing written
    EXPECT_TRUE(tb::testing::folderNames(dir.path()).empty());

    FileRun again(dir);
    again.touchAndSave();
    EXPECT_EQ(readFile(dir / "notes.txt"), "\r\n");
}

TEST(NotesFile, EveryLineAfterAZeroByteIsShownAndReachable) {
    TempDir dir;
    writeFile(dir / "notes.txt", std::string("ab\0cd\0ef\nxy\n", 12));
    FileRun run(dir);
    run.editor.showScreen();
    EXPECT_EQ(run.editor.lastLine(), 4);
    EXPECT_EQ(run.screen(3, 2, 3) + run.screen(4, 2, 3) + run.screen(5, 2, 3) + run.screen(6, 2, 3),
              "abcdefxy");
    run.type(Keys{ctrl('Q'), 'x'});
    EXPECT_EQ(run.editor.lineIndex(), 4);
    run.type(Keys{ctrl('E'), 'z', ctrl('Q'), 'l'});
    EXPECT_EQ(run.editor.currentLine(), "zxy");
    EXPECT_EQ(run.screen(2, 24, 38), "line 4/4, col 2");
    run.type(Keys{ctrl('Z'), 'y'});
    EXPECT_EQ(readFile(dir / "notes.txt"), "ab\r\ncd\r\nef\r\nzxy\r\n");
}

TEST(NotesFile, TheSaveQuestion) {
    TempDir dir;
    writeFile(dir / "notes.txt", "old\r\n");
    FileRun run(dir);
    run.type(Keys{'x', 27, 'q', 'E'});  // e: back to editing, the text and its flag kept
    EXPECT_EQ(run.screen(2, 24, 51), "Save file (yes/no/editing): ");
    EXPECT_EQ(run.editor.text(), "xold\n");
    EXPECT_TRUE(run.editor.flag(Changed));
    EXPECT_FALSE(run.editor.leaveRequested());
    // Home and Del translate to prefixed commands; at the question they are no answer and
    // leave no prefix behind: the y typed after e is text.
    run.type(Keys{ctrl('Z'), kDel, kHome, 'e', 'y'});
    EXPECT_FALSE(run.editor.flag(Prefix));
    EXPECT_EQ(run.editor.text(), "xyold\n");
    run.type(Keys{ctrl('Z'), 'N'});
    EXPECT_EQ(readFile(dir / "notes.txt"), "old\r\n");
    EXPECT_TRUE(run.editor.leaveRequested());
    EXPECT_EQ(tb::testing::folderNames(dir.path()), std::vector<std::string>{"notes.txt"});
}

TEST(NotesFile, CommandLine) {
    struct {
        std::vector<std::string> args;
        std::string name;
        int startLine, tabWidth;
    } const cases[] = {
        {{}, "Notes", 0, 8},
        {{"-t4", "-+10", "notes.txt"}, "notes.txt", 10, 4},
        {{"-x", "-t1", "a", "-t4"}, "a", 0, 2},
        {{"-t0"}, "Notes", 0, 2},
        {{"-q", "-", "logofile", "more"}, "logofile", 0, 8},
    };
    for (const auto& c : cases) {
        const Options o = parseCommandLine(c.args);
        EXPECT_EQ(o.fileName, c.name);
        EXPECT_EQ(o.startLine, c.startLine);
        EXPECT_EQ(o.tabWidth, c.tabWidth);
    }
    TempDir dir;
    std::string lines;
    for (int i = 1; i <= 30; ++i) lines += "line " + std::to_string(i) + "\r\n";
    writeFile(dir / "notes.txt", lines);
    Options o;
    o.startLine = 10;
    FileRun run(dir, o);
    EXPECT_EQ(run.editor.currentLine(), "line 10");
}

// Seeded text lines of 20 to 99 characters with CR LF.
std::string seededLines(std::size_t bytes, unsigned seed) {
    std::mt19937 random(seed);
    std::string text;
    while (text.size() < bytes) {
        const int length = 20 + static_cast<int>(random() % 80);
        for (int i = 0; i < length; ++i)
            text += random() % 7 == 0 ? ' ' : static_cast<char>('a' + random() % 26);
        text += "\r\n";
    }
    return text;
}

TEST(NotesFile, ALargeFileIsEditedInPartsAndSavedByteForByte) {
    TempDir dir;
    const std::string file = seededLines(200 * 1024, 13);
    writeFile(dir / "notes.txt", file);
    FileRun run(dir);
    EXPECT_GE(run.editor.end(), kPartLimit);
    EXPECT_LT(run.editor.end(), kPartLimit + 100);
    EXPECT_TRUE(run.editor.inputOpen());
    // The first part is passed on to the temporary file; the next one is edited.
    run.type(Keys{ctrl('Q'), 'a'});
    EXPECT_TRUE(run.editor.inputOpen());
    EXPECT_EQ(tb::testing::folderNames(dir.path()),
              (std::vector<std::string>{"notes.txt", "yeaa.aaa"}));
    run.touchAndSave();
    EXPECT_TRUE(readFile(dir / "notes.txt") == file);
    EXPECT_EQ(tb::testing::folderNames(dir.path()), std::vector<std::string>{"notes.txt"});
}

// A byte 26 after the first part (a text with a binary file behind it): the part with it is
// edited up to it, and every byte behind it comes back, whether the part is passed on to the
// temporary file first or the whole file is saved from the first part.
TEST(NotesFile, WhatFollowsACtrlZInALaterPartIsSavedUnchanged) {
    std::string tail = "\x1a";
    for (int i = 0; i < 70000; ++i) tail += static_cast<char>((i * 7) % 256);
    const std::string text = seededLines(120 * 1024, 21);
    for (const bool nextPartFirst : {false, true}) {
        TempDir dir;
        writeFile(dir / "notes.txt", text + tail);
        FileRun run(dir);
        if (nextPartFirst) {
            run.type(Keys{ctrl('Q'), 'a', ctrl('Q'), 'a'});
            EXPECT_FALSE(run.editor.inputOpen());
            run.type(Keys{ctrl('Q'), 'a'});  // nothing more to read: the tail is not a part
        }
        run.touchAndSave();
        EXPECT_TRUE(readFile(dir / "notes.txt") == text + tail) << nextPartFirst;
        EXPECT_EQ(tb::testing::folderNames(dir.path()), std::vector<std::string>{"notes.txt"});
    }
}

TEST(NotesFile, ALineLongerThanTheStoreIsKeptWhole) {
    TempDir dir;
    std::string file(60000, 'x');
    for (std::size_t i = 0; i < file.size(); i += 97) file[i] = static_cast<char>('a' + i % 26);
    file += "\r\nlast\r\n";
    writeFile(dir / "notes.txt", file);
    FileRun run(dir);
    EXPECT_EQ(run.editor.end(), kMaxEnd);  // the store is full; the line goes on
    run.touchAndSave();
    EXPECT_TRUE(readFile(dir / "notes.txt") == file);
}

TEST(NotesFile, TheTemporaryNameIsTheFirstFreeOneAndNeverOutlivesTheEditor) {
    TempDir dir;
    writeFile(dir / "notes.txt", seededLines(120 * 1024, 5));
    writeFile(dir / "YEAA.AAA", "someone else's");
    {
        FileRun run(dir);
        run.type(Keys{ctrl('Q'), 'a'});
        EXPECT_EQ(tb::testing::folderNames(dir.path()),
                  (std::vector<std::string>{"YEAA.AAA", "notes.txt", "yeaa.aab"}));
        // The program ends here (as on SIGTERM): the temporary file goes with the editor.
    }
    EXPECT_EQ(tb::testing::folderNames(dir.path()),
              (std::vector<std::string>{"YEAA.AAA", "notes.txt"}));
    EXPECT_EQ(readFile(dir / "YEAA.AAA"), "someone else's");
}

TEST(NotesFile, EscOnAnUnchangedTextAfterTheNextPartWritesNothing) {
    TempDir dir;
    const std::string file = seededLines(120 * 1024, 9);
    writeFile(dir / "notes.txt", file);
    FileRun run(dir);
    run.type(Keys{ctrl('Q'), 'a', 27});
    EXPECT_TRUE(run.editor.leaveRequested());
    EXPECT_EQ(tb::testing::folderNames(dir.path()), std::vector<std::string>{"notes.txt"});
    EXPECT_TRUE(readFile(dir / "notes.txt") == file);
}

TEST(NotesFile, SavingKeepsThePermissionsOfTheNotesFile) {
    TempDir dir;
    writeFile(dir / "notes.txt", "private\r\n");
    fs::permissions(dir / "notes.txt", fs::perms::owner_read | fs::perms::owner_write);
    FileRun run(dir);
    run.type(Keys{'x', ctrl('Z'), 'y'});
    EXPECT_EQ(readFile(dir / "notes.txt"), "xprivate\r\n");
    EXPECT_EQ(fs::status(dir / "notes.txt").permissions(),
              fs::perms::owner_read | fs::perms::owner_write);
}

TEST(NotesFile, PrefixZSavesAndEditsAnotherFile) {
    TempDir dir;
    writeFile(dir / "one.txt", "first\r\n");
    writeFile(dir / "two.txt", "second\r\n");
    HeadlessTerminal terminal;
    Options o;
    o.fileName = (dir / "one.txt").string();
    Editor editor(terminal, o, [](Terminal*, std::string_view) { return 0; });
    // Changed, prefix Z, y; the name prompt starts with the old name: typing replaces it.
    testing::Keys keys = Keys{'1', ctrl('P'), 'z', 'y'} + (dir / "two.txt").string() + "\r" +
                         Keys{'2', ctrl('Z'), 'y'};
    for (int code : keys.codes()) terminal.pushKey(code);
    EXPECT_EQ(editor.run(), 0);
    EXPECT_EQ(readFile(dir / "one.txt"), "1first\r\n");
    EXPECT_EQ(readFile(dir / "two.txt"), "2second\r\n");
    EXPECT_EQ(editor.fileName(), (dir / "two.txt").string());
    // Leaving restores the start-up attribute.
    EXPECT_EQ(terminal.console().attribute(), terminal.startAttribute());
}

}  // namespace
}  // namespace tb::notes
