// tbnotes in a real terminal (tmux, 80 x 25): the frame and colours, the status line with the
// name, flags and status text, a message until the next key, the split window, the keys as the
// terminal sends them (control keys raw, cursor keys, function keys), saving with CR LF, commands
// run with the terminal handed over, and the temporary file removed when SIGTERM ends the editor.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <string>
#include <thread>

#include "tests/screen/harness.h"
#include "tests/support/program_run.h"

namespace tb::screen {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::writeFile;

constexpr int Black = 0, Cyan = 3, DarkGrey = 8, LightCyan = 11, White = 15;

TEST(TbnotesScreen, FrameStatusLineMessageAndSaving) {
    TempDir dir;
    ScreenSession s(LaunchOptions("tbnotes", dir.path(), {"notes.txt"}));
    ASSERT_TRUE(s.waitForText("New file")) << s.capture().text();
    Screen scr = s.capture();
    EXPECT_EQ(scr.glyph(1, 1), "╔");
    EXPECT_EQ(scr.glyph(80, 1), "╗");
    EXPECT_EQ(scr.glyph(1, 25), "╚");
    EXPECT_EQ(scr.glyph(80, 25), "╝");
    EXPECT_EQ(scr.glyph(1, 10), "║");
    EXPECT_EQ(scr.foreground(1, 1), LightCyan);
    EXPECT_EQ(scr.background(1, 1), Cyan);
    EXPECT_EQ(scr.text(2, 2, 31), "notes.txt    .......  New file");
    EXPECT_EQ(scr.foreground(2, 2), DarkGrey);
    EXPECT_EQ(scr.background(2, 2), Cyan);
    EXPECT_EQ(scr.foreground(24, 2), White);
    EXPECT_EQ(scr.background(40, 12), Cyan);

    // The message stays until the next key; the status text comes back with it.
    s.sendText("Diskette of 1990");
    ASSERT_TRUE(s.waitForText("F1=Help; Ctrl+Z=Save&Exit")) << s.capture().text();
    s.sendKey("Enter");
    s.sendText("games");
    ASSERT_TRUE(s.waitForText("|......")) << s.capture().text();
    scr = s.capture();
    EXPECT_EQ(scr.text(2, 24, 48), "F1=Help; Ctrl+Z=Save&Exit");
    EXPECT_EQ(scr.foreground(24, 2), White);
    EXPECT_EQ(scr.text(3, 2, 17), "Diskette of 1990");
    EXPECT_EQ(scr.foreground(2, 3), Black);
    EXPECT_EQ(scr.background(2, 3), Cyan);
    EXPECT_EQ(scr.text(4, 2, 6), "games");

    s.sendKey("C-z");
    ASSERT_TRUE(s.waitForText("Save file (yes/no/editing):")) << s.capture().text();
    s.sendText("y");
    EXPECT_EQ(s.waitForExit(), 0);
    EXPECT_EQ(readFile(dir / "notes.txt"), "Diskette of 1990\r\ngames\r\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(TbnotesScreen, TheSplitWindow) {
    TempDir dir;
    writeFile(dir / "notes.txt", "upper\r\nlower\r\n");
    ScreenSession s(LaunchOptions("tbnotes", dir.path(), {"notes.txt"}));
    ASSERT_TRUE(s.waitForText("upper")) << s.capture().text();
    s.sendKey("C-w");
    ASSERT_TRUE(s.waitFor([](const Screen& scr) {
        return scr.text(13, 24, 48) == "F1=Help; Ctrl+Z=Save&Exit";
    })) << s.capture().text();
    Screen scr = s.capture();
    EXPECT_EQ(scr.text(2, 2, 10), "notes.txt");  // the upper half keeps what it showed
    EXPECT_EQ(scr.text(3, 2, 6), "upper");
    EXPECT_EQ(scr.text(13, 2, 10), "notes.txt");
    EXPECT_EQ(scr.foreground(2, 13), DarkGrey);
    EXPECT_EQ(scr.text(14, 2, 6), "upper");
    EXPECT_EQ(scr.text(15, 2, 6), "lower");
    s.sendKey("C-q");
    s.sendText("w");
    ASSERT_TRUE(s.waitFor([](const Screen& now) { return now.text(13, 2, 6) == "     "; }))
        << s.capture().text();
    EXPECT_EQ(s.capture().text(4, 2, 6), "lower");
    s.sendKey("Escape");
    EXPECT_EQ(s.waitForExit(), 0);
    EXPECT_EQ(readFile(dir / "notes.txt"), "upper\r\nlower\r\n");
}

TEST(TbnotesScreen, KeysReachTheEditorAsTheirCodes) {
    TempDir dir;
    ScreenSession s(LaunchOptions("tbnotes", dir.path(), {"keys.txt"}));
    ASSERT_TRUE(s.waitForText("New file")) << s.capture().text();
    auto showsLine = [&](const std::string& text) {
        return s.waitFor([&](const Screen& scr) {
            return scr.text(3, 2, 1 + static_cast<int>(text.size())) == text &&
                   scr.text(2, 24, 48) == "F1=Help; Ctrl+Z=Save&Exit";
        });
    };
    s.sendText("abcd");
    s.sendKey("Home");
    s.sendText("1");
    s.sendKey("End");
    s.sendKey("BSpace");
    s.sendKey("Left");
    s.sendKey("Left");
    s.sendKey("DC");
    ASSERT_TRUE(showsLine("1ac ")) << s.capture().text();
    // Ctrl+S moves left and Ctrl+Q is the prefix: neither is flow control.
    s.sendKey("C-s");
    s.sendText("2");
    s.sendKey("C-q");
    s.sendText("d3");
    ASSERT_TRUE(showsLine("12ac3 ")) << s.capture().text();
    // Insert switches to overwrite; Up, Down, PgUp, PgDn move.
    s.sendKey("Enter");
    s.sendText("xy");
    s.sendKey("Up");
    s.sendKey("IC");
    ASSERT_TRUE(s.waitForText("|.o....")) << s.capture().text();
    s.sendText("Z");
    s.sendKey("PageDown");
    s.sendKey("PageUp");
    s.sendKey("Down");
    s.sendKey("Home");
    s.sendKey("Right");
    s.sendText("W");
    // Ctrl+C asks for a command (no signal); Esc cancels it.
    s.sendKey("C-c");
    ASSERT_TRUE(s.waitForText("Cmd: ")) << s.capture().text();
    s.sendKey("Escape");
    // Esc and a key sent within the escape timeout are Alt with that key: Esc goes alone.
    std::this_thread::sleep_for(200ms);
    // Ctrl+\, the function keys, Alt with a key and Ctrl+Up or Down show help (no signal, no
    // leaving, no line moved); any key goes back.
    for (const char* key : {"C-\\", "F1", "F10", "F12", "M-x", "M-Q", "C-Up", "C-Down"}) {
        s.sendKey(key);
        ASSERT_TRUE(s.waitForText("Press any key to continue...")) << key << s.capture().text();
        s.sendText("q");
        ASSERT_TRUE(showsLine("12Zc3 ")) << key << s.capture().text();
    }
    // Ctrl+Z saves (no suspension).
    s.sendKey("C-z");
    ASSERT_TRUE(s.waitForText("Save file (yes/no/editing):")) << s.capture().text();
    s.sendText("y");
    EXPECT_EQ(s.waitForExit(), 0);
    EXPECT_EQ(readFile(dir / "keys.txt"), "12Zc3\r\nxW\r\n");
}

TEST(TbnotesScreen, RunsACommandWithTheTerminalHandedOver) {
    TempDir dir;
    writeFile(dir / "notes.txt", "touch from-the-line\r\n");
    LaunchOptions options("tbnotes", dir.path(), {"notes.txt"});
    options.env["SHELL"] = "/bin/sh";
    ScreenSession s(options);
    ASSERT_TRUE(s.waitForText("touch from-the-line")) << s.capture().text();
    s.sendKey("C-c");
    ASSERT_TRUE(s.waitForText("Cmd: ")) << s.capture().text();
    s.sendText("touch typed; echo shown-output");
    s.sendKey("Enter");
    // What the command printed stays on the screen until a key is pressed.
    ASSERT_TRUE(s.waitFor([](const Screen& scr) {
        return scr.contains("shown-output") && scr.contains("Press any key to continue...");
    })) << s.capture().text();
    EXPECT_TRUE(std::filesystem::exists(dir / "typed"));
    s.sendText("k");  // the key after the command
    ASSERT_TRUE(s.waitForText("touch from-the-line")) << s.capture().text();
    s.sendKey("C-q");
    s.sendText("c");  // the current line as the command
    ASSERT_TRUE(s.waitFor([&](const Screen&) {
        return std::filesystem::exists(dir / "from-the-line");
    })) << s.capture().text();
    s.sendText("k");
    ASSERT_TRUE(s.waitForText("F1=Help; Ctrl+Z=Save&Exit")) << s.capture().text();
    s.sendKey("Escape");
    EXPECT_EQ(s.waitForExit(), 0);
    EXPECT_EQ(readFile(dir / "notes.txt"), "touch from-the-line\r\n");
}

TEST(TbnotesScreen, ARefusedNameOrFileEndsBeforeAnyScreen) {
    for (const char* name : {"my.notes.txt", "folder"}) {
        TempDir dir;
        std::filesystem::create_directory(dir / "folder");
        writeFile(dir / "my.notes.txt", "kept\r\n");
        ScreenSession s(LaunchOptions("tbnotes", dir.path(), {name}));
        EXPECT_EQ(s.waitForExit(), 1) << name;
        const Screen scr = s.capture();
        EXPECT_TRUE(scr.contains(std::string("tbnotes: ") + name + ": ")) << scr.text();
        EXPECT_FALSE(scr.contains("╔")) << scr.text();  // no frame was ever drawn
        EXPECT_EQ(readFile(dir / "my.notes.txt"), "kept\r\n");
    }
}

TEST(TbnotesScreen, AnEmptyNameIsAskedForAndARefusedOneIsToldWhy) {
    TempDir dir;
    LaunchOptions options("tbnotes", dir.path(), {""});
    options.env["TARNBOX_TIME_SCALE"] = "1";  // the reason stays for its second
    ScreenSession s(options);
    ASSERT_TRUE(s.waitForText("File name: ")) << s.capture().text();
    s.sendText("a+b");
    s.sendKey("Enter");
    ASSERT_TRUE(s.waitForText("Refused: it holds the character +")) << s.capture().text();
    EXPECT_EQ(s.capture().foreground(24, 2), White);
    ASSERT_TRUE(s.waitFor([](const Screen& scr) { return scr.text(2, 24, 34) == "File name: "; }))
        << s.capture().text();
    s.sendText("ok.txt");
    s.sendKey("Enter");
    ASSERT_TRUE(s.waitForText("ok.txt       .......  New file")) << s.capture().text();
    s.sendText("x");
    s.sendKey("C-z");
    ASSERT_TRUE(s.waitForText("Save file (yes/no/editing):")) << s.capture().text();
    s.sendText("y");
    EXPECT_EQ(s.waitForExit(), 0);
    EXPECT_EQ(testing::folderNames(dir.path()), std::vector<std::string>{"ok.txt"});
    EXPECT_EQ(readFile(dir / "ok.txt"), "x\r\n");
}

TEST(TbnotesScreen, SigtermRemovesTheTemporaryFile) {
    TempDir dir;
    std::string big;
    while (big.size() < 120 * 1024) big += "a line of notes that fills the store\r\n";
    writeFile(dir / "notes.txt", big);
    ScreenSession s(LaunchOptions("tbnotes", dir.path(), {"notes.txt"}));
    ASSERT_TRUE(s.waitForText("a line of notes")) << s.capture().text();
    s.sendKey("C-q");
    s.sendText("a");  // the first part goes to the temporary file
    ASSERT_TRUE(
        s.waitFor([&](const Screen&) { return std::filesystem::exists(dir / "yeaa.aaa"); }));
    ASSERT_TRUE(s.signal(SIGTERM));
    EXPECT_EQ(s.waitForExit(), 128 + SIGTERM);
    EXPECT_FALSE(std::filesystem::exists(dir / "yeaa.aaa"));
    EXPECT_TRUE(readFile(dir / "notes.txt") == big);
}

}  // namespace
}  // namespace tb::screen
