// Screen tests: runs a built program in a real terminal (a detached tmux session of its own,
// 80 x 25 by default), types keys into it, waits for texts, reads back the characters and
// colours of every cell, and collects its exit code.
//
// A typical test:
//
//     tb::testing::TempDir dir;
//     tb::screen::LaunchOptions options("tb_panel_demo", dir.path());
//     options.env["TARNBOX_TIME_SCALE"] = "0.5";
//     tb::screen::ScreenSession s(options);
//     ASSERT_TRUE(s.waitForText("MAIN MENU")) << s.capture().text();
//     tb::screen::Screen scr = s.capture();
//     EXPECT_EQ(scr.glyph(28, 13), "╔");
//     EXPECT_EQ(scr.foreground(28, 13), 14);    // PC colour numbers: yellow
//     EXPECT_EQ(scr.background(28, 13), 6);     // brown
//     s.sendText("mydisk");
//     s.sendKey("Enter");
//     EXPECT_EQ(s.waitForExit(), 0);
//
// Each session uses a private tmux server (tmux -L <unique name>) with no user configuration,
// no status line, remain-on-exit on (the last screen stays readable), and TERM tmux-256color
// (screen-256color or screen where that is missing). The program runs under a small launcher
// (tb_screen_launch, built with this library) that records its pid and exit code in files.
// The server is killed by the destructor.
// Failures to run tmux throw std::runtime_error with tmux's own message.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tb::screen {

using namespace std::chrono_literals;

// One cell as the terminal shows it, straight from the SGR sequences of capture-pane -e.
// A direct colour 0xRRGGBB is recorded as kDirectColour | 0xRRGGBB.
constexpr int kDirectColour = 0x1000000;

struct ScreenCell {
    std::string glyph = " ";  // the character, UTF-8
    int fg = -1;  // terminal colour 0..255, or a direct colour; -1 = the terminal's default
    int bg = -1;
    bool bold = false;
    bool dim = false;
    bool blink = false;
    bool reverse = false;
};

// The PC colour number (0..15) that the suite's renderer shows as the given terminal colour
// (terminal 4 is PC blue 1, terminal 1 is PC red 4, 8..15 the bright ones; on 256 colours the
// palette entry nearest each PC colour, 130 for brown; a direct colour of the PC's own value).
// -1 stays -1, and so does a colour that stands for no PC colour.
int pcColour(int terminalColour);

// A captured screen. Positions are 1-based like the suite's (column 1..columns, row 1..rows).
class Screen {
public:
    Screen(int columns, int rows);
    // Parses the output of `capture-pane -p -e -N`: UTF-8 text with SGR sequences
    // (0, 1, 2, 22, 5, 25, 7, 27, 30-37, 39, 40-47, 49, 90-97, 100-107, 38;5;n, 48;5;n,
    // 38;2;r;g;b, 48;2;r;g;b).
    // Lines or cells missing from the capture stay blank in default colours; others are ignored.
    static Screen parse(std::string_view captured, int columns, int rows);

    int columns() const { return columns_; }
    int rows() const { return rows_; }

    // The cell at (column, row); throws std::out_of_range outside the screen.
    const ScreenCell& at(int column, int row) const;
    const std::string& glyph(int column, int row) const { return at(column, row).glyph; }
    // PC colours of a cell as the suite's renderer sets them: the foreground 0..15 (for
    // terminals of 8 colours, bold lifts 0..7 to 8..15 and dim light grey is dark grey 8), the
    // background 0..7 or more; reverse video swaps the two; -1 for the terminal's default.
    int foreground(int column, int row) const;
    int background(int column, int row) const;
    bool blink(int column, int row) const { return at(column, row).blink; }

    // One row as UTF-8, all columns, trailing blanks included; rows outside give "".
    std::string rowText(int row) const;
    // Columns from..to (inclusive) of one row as UTF-8.
    std::string text(int row, int fromColumn, int toColumn) const;
    // All rows, joined by '\n' (for failure messages).
    std::string text() const;
    // True when some row contains the UTF-8 text (matched within rows, not across them).
    bool contains(std::string_view utf8) const;

private:
    int columns_, rows_;
    std::vector<ScreenCell> cells_;
};

struct LaunchOptions {
    LaunchOptions(std::string programName, std::filesystem::path folder,
                  std::vector<std::string> arguments = {})
        : program(std::move(programName)), args(std::move(arguments)), cwd(std::move(folder)) {}

    // A path, or a bare name looked up in build/bin and then build/tests.
    std::string program;
    std::vector<std::string> args;
    std::filesystem::path cwd;  // working folder (required)
    // Added to the program's environment, replacing what is there. Defaults that these may
    // override: TARNBOX_TIME_SCALE=0, TARNBOX_SOUND=off, LANG=C.UTF-8, LC_ALL=C.UTF-8.
    std::map<std::string, std::string> env;
    std::vector<std::string> unsetEnv;  // removed from the program's environment
    int columns = 80;
    int rows = 25;
};

class ScreenSession {
public:
    // Starts the program in a fresh detached tmux session; throws std::runtime_error when tmux
    // is missing or the session cannot be made. The program itself failing to start shows as
    // an exit code of 127 (waitForExit).
    explicit ScreenSession(const LaunchOptions& options);
    ~ScreenSession();  // kills the private tmux server (and the program with it)
    ScreenSession(const ScreenSession&) = delete;
    ScreenSession& operator=(const ScreenSession&) = delete;

    // Types the text literally (UTF-8; no key names are interpreted).
    void sendText(std::string_view text);
    // Presses one named key in tmux's names: "Enter", "Escape", "BSpace", "Tab", "Left",
    // "Right", "Up", "Down", "Home", "End", "PageUp", "PageDown", "IC" (Insert), "DC" (Delete),
    // "F1".."F12", "C-c" (Ctrl+C), "C-z" ...
    void sendKey(std::string_view name);

    // The screen now; once the program has ended, the screen as it left it (without tmux's
    // "Pane is dead" line), unless it ended on the alternate screen (killed without restoring
    // the terminal), where the top row is lost.
    Screen capture() const;
    // Waits until the text shows somewhere on the screen; false after the timeout.
    bool waitForText(std::string_view utf8, std::chrono::milliseconds timeout = 10s);
    // Waits until the predicate holds for a capture; false after the timeout.
    bool waitFor(const std::function<bool(const Screen&)>& predicate,
                 std::chrono::milliseconds timeout = 10s);

    // True once the program has rung the terminal's bell (what a user hears of a beep where no
    // tone can be played), as tmux flags it on the window.
    bool bellRang() const;

    // True while the program runs.
    bool running() const;
    // Waits for the program to end: its exit code (128 + signal when a signal ended it), or
    // nullopt after the timeout.
    std::optional<int> waitForExit(std::chrono::milliseconds timeout = 10s);
    // Sends a signal to the program (e.g. SIGTERM); false when it has ended already.
    bool signal(int signalNumber);
    // Changes the terminal's size.
    void resize(int columns, int rows);

    const std::string& socketName() const { return socket_; }

private:
    std::string tmux(const std::vector<std::string>& args, bool mustSucceed = true) const;

    std::string socket_;
    std::filesystem::path configFile_;
    std::filesystem::path statusFile_;  // written by the launcher when the program has ended
    std::filesystem::path pidFile_;     // the program's pid, written by the launcher
    int columns_, rows_;
};

}  // namespace tb::screen
