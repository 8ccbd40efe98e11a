// Which names tbnotes edits: DOS names it can save back under the same name, in a folder that is
// there, and only files it can read whole; the "File name" prompt refuses the rest the same way.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/notes/editor_support.h"
#include "tests/support/program_run.h"

namespace tb::notes {
namespace {

namespace fs = std::filesystem;
using tb::testing::folderNames;
using tb::testing::readFile;
using tb::testing::TempDir;
using tb::testing::writeFile;
using testing::ctrl;
using testing::Keys;

// Runs a whole editor on the keys; the name as given.
int runEditor(HeadlessTerminal& terminal, std::string name, const Keys& keys) {
    Options o;
    o.fileName = std::move(name);
    Editor editor(terminal, o, [](Terminal*, std::string_view) { return 0; });
    for (int code : keys.codes()) terminal.pushKey(code);
    return editor.run();
}

TEST(NotesNames, TheNameRuleRefusesWhatCouldNotBeSavedUnderTheSameName) {
    TempDir dir;
    fs::create_directory(dir / "sub");
    writeFile(dir / "LOGOFILE", "");
    struct {
        std::string name;
        std::string reason;  // "" when accepted
    } const cases[] = {
        {"notes.txt", ""},
        {"logofile", ""},  // the file LOGOFILE, found without regard to case
        {"NOTES.TXT", ""},
        {"a", ""},
        {"abcdefgh.xyz", ""},
        {"sub/notes", ""},
        {"sub\\notes", ""},
        {(dir / "sub" / "notes.txt").string(), ""},
        {"my.notes.txt", "it has more than one dot"},
        {".hidden", "it begins with a dot"},
        {"sp ace", "it holds a blank"},
        {"tab\tname", "it holds a control character"},
        {"a+b", "it holds the character +"},
        {"x[1]", "it holds the character ["},
        {"a:notes", "it holds the character :"},
        {"abcdefghi", "longer than 8.3: it would become abcdefgh"},
        {"notes.text", "longer than 8.3: it would become notes.tex"},
        {"notes.", "longer than 8.3: it would become notes"},
        {"sub/", "no file name after the folder"},
        {"nul", "it is the null device, which keeps nothing"},
        {"", "no file name"},
        {"sub/" + std::string(76, 'a'), "it is longer than 79 characters"},
    };
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    for (const auto& c : cases) {
        const std::optional<Refusal> refused = refusalOf(c.name);
        EXPECT_EQ(refused ? refused->reason : "", c.reason) << c.name;
        EXPECT_TRUE(!refused || refused->nameRule) << c.name;
    }
    fs::current_path(before);
}

TEST(NotesNames, OnlyAnExistingFolderAndAFileThatCanBeReadAreEdited) {
    TempDir dir;
    fs::create_directory(dir / "folder");
    writeFile(dir / "plain", "x");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    const struct {
        std::string name;
        std::string reason;
    } cases[] = {
        {"missing/notes", "there is no folder missing/"},
        {"plain/notes", "plain/ is not a folder"},
        {"folder", "it is a folder, not a file"},
        {"fifo", "it is not a regular file"},
    };
    const fs::path before = fs::current_path();
    fs::current_path(dir.path());
    for (const auto& c : cases) {
        const std::optional<Refusal> refused = refusalOf(c.name);
        ASSERT_TRUE(refused) << c.name;
        EXPECT_EQ(refused->reason, c.reason) << c.name;
        EXPECT_FALSE(refused->nameRule) << c.name;
    }
    fs::current_path(before);
}

TEST(NotesNames, AFileThatCannotBeReadWhenACycleBeginsIsNeverSavedOver) {
    TempDir dir;
    writeFile(dir / "notes.txt", "first\r\n");
    testing::EditorRun run("", Options{(dir / "notes.txt").string(), 0, 8});
    run.editor.beginCycle();
    // Ctrl+W on the unchanged text; before the file is read again a folder takes its name.
    run.type(Keys{ctrl('W')});
    fs::rename(dir / "notes.txt", dir / "moved.txt");
    fs::create_directory(dir / "notes.txt");
    run.editor.endCycle();
    run.editor.beginCycle();
    run.type(Keys{});
    EXPECT_EQ(run.screen(13, 24, 66), "Not read, so not saved over: Is a directory");
    run.type(Keys{'x', ctrl('Z'), 'y'});
    EXPECT_EQ(run.screen(13, 24, 66), "Not saved: the file could not be read whole");
    EXPECT_FALSE(run.editor.leaveRequested());
    EXPECT_TRUE(fs::is_directory(dir / "notes.txt"));
    EXPECT_EQ(folderNames(dir.path()), (std::vector<std::string>{"moved.txt", "notes.txt"}));
}

TEST(NotesNames, AnEmptyNameAsksForOneAndEscThereEndsWithNothingWritten) {
    TempDir dir;
    {
        HeadlessTerminal terminal;
        EXPECT_EQ(runEditor(terminal, "", Keys{27}), 0);
        EXPECT_TRUE(folderNames(dir.path()).empty());
    }
    // A refused answer says why, and the prompt comes again; a good one is edited.
    HeadlessTerminal terminal;
    const std::string good = (dir / "ok.txt").string();
    const Keys keys = Keys((dir / "my.notes.txt").string()) + Keys{13} + good + Keys{13} +
                      Keys{'x', ctrl('Z'), 'y'};
    for (int code : keys.codes()) terminal.pushKey(code);
    Options o;
    o.fileName = "";
    Editor editor(terminal, o, [](Terminal*, std::string_view) { return 0; });
    EXPECT_EQ(editor.run(), 0);
    EXPECT_EQ(editor.fileName(), good);
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"ok.txt"});
    EXPECT_EQ(readFile(dir / "ok.txt"), "x\r\n");
}

TEST(NotesNames, PrefixZOnARefusedNameKeepsTheFileBeingEdited) {
    TempDir dir;
    const std::string one = (dir / "one.txt").string();
    writeFile(dir / "one.txt", "first\r\n");
    HeadlessTerminal terminal;
    // prefix Z (unchanged: no question), a refused name, then Esc on the prompt: one.txt again.
    const Keys keys =
        Keys{ctrl('P'), 'z'} + (dir / "a+b").string() + Keys{13, 27} + Keys{'2', ctrl('Z'), 'y'};
    EXPECT_EQ(runEditor(terminal, one, keys), 0);
    EXPECT_EQ(readFile(dir / "one.txt"), "2first\r\n");
    EXPECT_EQ(folderNames(dir.path()), std::vector<std::string>{"one.txt"});
}

}  // namespace
}  // namespace tb::notes
