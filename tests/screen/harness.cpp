// The tmux screen-test harness: sessions on private tmux servers and the parsing of their
// captured screens.
#include "tests/screen/harness.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "platform/pc_palette.h"
#include "tests/support/program_run.h"

namespace tb::screen {

namespace {

// The renderer's PC -> terminal colour order, inverted (it is its own inverse).
constexpr int kPcOfTerminal[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Tries each PATH entry in order and returns the first candidate that can be executed, or an empty
// string when none can.
std::string findInPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    std::size_t start = 0;
    // The test is <= so that an empty last entry still gets its turn; the bare name is then looked
    // up in the current folder. After the last entry start becomes size + 1, which ends the loop.
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::filesystem::path candidate =
            std::filesystem::path(dirs.substr(start, end - start)) / name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
        start = end + 1;
    }
    return {};
}

const std::string& tmuxPath() {
    // Looked up once per process. A failed search is kept too, so later calls throw again without
    // searching.
    static const std::string path = findInPath("tmux");
    if (path.empty())
        throw std::runtime_error("tmux not found in PATH (scripts/setup.sh installs it)");
    return path;
}

std::string resolveProgram(const std::string& program) {
    // A name with a slash is passed on unchecked, such as /bin/sh; only bare names are looked up
    // in the build folders.
    if (program.find('/') != std::string::npos) return program;
    std::filesystem::path inBin = testing::binDir() / program;
    if (std::filesystem::exists(inBin)) return inBin.string();
    std::filesystem::path inTests = testing::binDir().parent_path() / "tests" / program;
    if (std::filesystem::exists(inTests)) return inTests.string();
    throw std::runtime_error("program not built: " + program);
}

// The first terminal type of the list that has a terminfo entry here.
std::string terminalType() {
    for (const char* name : {"tmux-256color", "screen-256color", "screen"}) {
        // Terminfo entries are filed under their first letter, as in t/tmux-256color.
        std::string sub = std::string(1, name[0]) + "/" + name;
        for (const char* dir : {"/lib/terminfo/", "/usr/share/terminfo/", "/etc/terminfo/"}) {
            if (std::filesystem::exists(std::string(dir) + sub)) return name;
        }
    }
    return "screen";
}

// The pid separates test processes running side by side, the counter the sessions within one
// process, and the clock digits a reused pid. The name also becomes the stem of the session's
// temporary files.
std::string uniqueSocketName() {
    static std::atomic<int> counter{0};
    return "tbscreen-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
           std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 1000000);
}

// Length of the UTF-8 sequence that starts with byte b (1 for stray bytes).
int utf8Length(unsigned char b) {
    if (b >= 0xF0 && b < 0xF8) return 4;
    // Bytes from 0xF8 up also arrive here and count as stray, so the parser moves on by one byte.
    if (b >= 0xE0) return b < 0xF0 ? 3 : 1;
    if (b >= 0xC0) return 2;
    return 1;
}

// The pen outlives a single sequence: attributes stay in force, over line ends too, until another
// sequence changes them.
struct SgrState {
    ScreenCell pen;
    void apply(std::string_view params);
};

// Splits the parameters into numbers first and interprets them second, because 38 and 48 take the
// numbers after them as arguments.
void SgrState::apply(std::string_view params) {
    std::vector<int> n;
    std::size_t i = 0;
    // With <= an empty parameter string still yields one number, 0, so ESC[m resets the pen just
    // as ESC[0m does.
    while (i <= params.size()) {
        // Colons separate as well, so 38:5:130 reads like 38;5;130.
        std::size_t end = params.find_first_of(";:", i);
        if (end == std::string_view::npos) end = params.size();
        int v = 0;
        // from_chars leaves v at 0 when there are no digits, which is the default meaning of an
        // omitted parameter.
        std::from_chars(params.data() + i, params.data() + end, v);
        n.push_back(v);
        i = end + 1;
    }
    for (std::size_t k = 0; k < n.size(); ++k) {
        int v = n[k];
        if (v == 0) {
            pen = ScreenCell{};
        } else if (v == 1) {
            pen.bold = true;
        } else if (v == 2) {
            pen.dim = true;
        } else if (v == 22) {
            // SGR has one code, 22, to end both intensities.
            pen.bold = false;
            pen.dim = false;
        } else if (v == 5 || v == 6) {
            pen.blink = true;
        } else if (v == 25) {
            pen.blink = false;
        } else if (v == 7) {
            pen.reverse = true;
        } else if (v == 27) {
            pen.reverse = false;
        } else if (v >= 30 && v <= 37) {
            pen.fg = v - 30;
        } else if (v == 39) {
            pen.fg = -1;
        } else if (v >= 40 && v <= 47) {
            pen.bg = v - 40;
        } else if (v == 49) {
            pen.bg = -1;
        } else if (v >= 90 && v <= 97) {
            // The bright colours continue the numbering at 8: 94 becomes 94 - 90 + 8 = 12.
            pen.fg = v - 90 + 8;
        } else if (v >= 100 && v <= 107) {
            pen.bg = v - 100 + 8;
        } else if ((v == 38 || v == 48) && k + 1 < n.size()) {
            // Stays -1, the default colour, when the form is unknown or its arguments are cut
            // short.
            int colour = -1;
            if (n[k + 1] == 5 && k + 2 < n.size()) {
                colour = n[k + 2];
                // Steps over the arguments, or the last 5 of 38;5;5 would be taken for blink.
                k += 2;
            } else if (n[k + 1] == 2 && k + 4 < n.size()) {
                // The flag bit keeps direct colours apart from palette numbers: 38;2;170;85;0
                // gives 0x1AA5500.
                colour = kDirectColour | (n[k + 2] << 16) | (n[k + 3] << 8) | n[k + 4];
                k += 4;
            } else {
                ++k;
            }
            (v == 38 ? pen.fg : pen.bg) = colour;
        }
    }
}

}  // namespace

// Tests the ranges from the top down, since a direct colour is also above 16. The two upper ranges
// are searched by running the 16 PC colours through the palette functions, and the first match
// wins.
int pcColour(int terminalColour) {
    if (terminalColour >= kDirectColour) {
        for (int pc = 0; pc < 16; ++pc)
            if ((kDirectColour | pcDirectColour(pc)) == terminalColour) return pc;
        return -1;
    }
    if (terminalColour >= 16) {
        for (int pc = 0; pc < 16; ++pc)
            if (nearestPaletteEntry(pc) == terminalColour) return pc;
        return -1;
    }
    // Must come before the masks: -1 & 7 is 7 and -1 & 8 is 8, which would turn the default colour
    // into 15.
    if (terminalColour < 0) return -1;
    // The low three bits choose the hue and bit 3 the brightness: 12 is hue 4, PC blue 1, plus 8,
    // so 9.
    return kPcOfTerminal[terminalColour & 7] + (terminalColour & 8);
}

// --- Screen ---

Screen::Screen(int columns, int rows)
    : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns * rows)) {}

// Walks the bytes once, keeping a pen and a 1-based position. Each glyph takes exactly one column,
// whatever its length in bytes.
Screen Screen::parse(std::string_view captured, int columns, int rows) {
    Screen screen(columns, rows);
    SgrState sgr;
    int row = 1, column = 1;
    std::size_t i = 0;
    while (i < captured.size()) {
        unsigned char b = static_cast<unsigned char>(captured[i]);
        if (b == 0x1B) {
            // CSI ... final byte; only SGR ('m') changes the pen.
            std::size_t j = i + 1;
            if (j < captured.size() && captured[j] == '[') {
                // Parameters run up to the first byte in 0x40..0x7E. If the capture ends before
                // that, k stops at its size and i = k + 1 ends the outer loop.
                std::size_t k = j + 1;
                while (k < captured.size() && (captured[k] < 0x40 || captured[k] > 0x7E)) ++k;
                if (k < captured.size() && captured[k] == 'm')
                    sgr.apply(captured.substr(j + 1, k - j - 1));
                i = k + 1;
            } else {
                // Any other escape is dropped together with the one byte after it.
                i = j + 1;
            }
            continue;
        }
        if (b == '\n') {
            ++row;
            column = 1;
            ++i;
            continue;
        }
        int len = utf8Length(b);
        std::string glyph(captured.substr(i, static_cast<std::size_t>(len)));
        i += static_cast<std::size_t>(len);
        // Other control characters take no column. The test comes after i has moved on, so the
        // loop cannot stall on them.
        if (b < 0x20) continue;
        if (row >= 1 && row <= rows && column >= 1 && column <= columns) {
            ScreenCell& cell =
                screen.cells_[static_cast<std::size_t>((row - 1) * columns + column - 1)];
            // The pen brings its own blank glyph along, so the real one has to be stored after
            // this copy.
            cell = sgr.pen;
            cell.glyph = glyph;
        }
        // Counts on past the right edge too, so surplus glyphs are dropped and do not wrap into
        // the next row.
        ++column;
    }
    return screen;
}

// Holds the bounds check for the single-cell readers, which all go through here. On 80 columns,
// cell (5, 3) is index 2 * 80 + 4 = 164.
const ScreenCell& Screen::at(int column, int row) const {
    if (column < 1 || column > columns_ || row < 1 || row > rows_) {
        throw std::out_of_range("screen cell (" + std::to_string(column) + ", " +
                                std::to_string(row) + ") is outside the screen");
    }
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
}

int Screen::foreground(int column, int row) const {
    const ScreenCell& c = at(column, row);
    int colour = c.reverse ? c.bg : c.fg;
    // Bold is applied before dim is looked at: light grey 7 that is both bold and dim becomes 15
    // and so misses the dim case below.
    if (colour >= 0 && colour < 8 && c.bold && !c.reverse) colour += 8;
    // Returns 8 directly because it is already a PC number and must not go through pcColour.
    if (colour == 7 && c.dim && !c.reverse) return 8;
    return pcColour(colour);
}

int Screen::background(int column, int row) const {
    const ScreenCell& c = at(column, row);
    // Bold never lifts a background, nor the foreground that reverse video shows as one.
    return pcColour(c.reverse ? c.fg : c.bg);
}

// Clamps the column range to the screen, so an empty or reversed range gives "". Positions in the
// result are bytes, which differ from columns once a glyph is longer than one byte.
std::string Screen::text(int row, int fromColumn, int toColumn) const {
    std::string out;
    if (row < 1 || row > rows_) return out;
    for (int x = std::max(1, fromColumn); x <= std::min(columns_, toColumn); ++x)
        out += at(x, row).glyph;
    return out;
}

std::string Screen::rowText(int row) const { return text(row, 1, columns_); }

std::string Screen::text() const {
    std::string out;
    for (int y = 1; y <= rows_; ++y) {
        out += rowText(y);
        out += '\n';
    }
    return out;
}

bool Screen::contains(std::string_view utf8) const {
    for (int y = 1; y <= rows_; ++y) {
        if (rowText(y).find(utf8) != std::string::npos) return true;
    }
    return false;
}

// --- ScreenSession ---

ScreenSession::ScreenSession(const LaunchOptions& o)
    : socket_(uniqueSocketName()), columns_(o.columns), rows_(o.rows) {
    // This check and the program lookup come before the first file is written, so a wrong option
    // leaves nothing behind.
    if (o.cwd.empty()) throw std::invalid_argument("LaunchOptions.cwd is required");
    std::string program = resolveProgram(o.program);

    configFile_ = std::filesystem::temp_directory_path() / (socket_ + ".conf");
    statusFile_ = std::filesystem::temp_directory_path() / (socket_ + ".status");
    pidFile_ = std::filesystem::temp_directory_path() / (socket_ + ".pid");
    {
        // The enclosing block closes the stream, and so flushes it, before tmux reads the file.
        std::ofstream conf(configFile_);
        conf << "set -g status off\n"
             << "set -g remain-on-exit on\n"
             << "set -g default-terminal " << terminalType() << "\n"
             << "set -g history-limit 100\n"
             << "set -sg escape-time 0\n";
        if (!conf) throw std::runtime_error("cannot write " + configFile_.string());
    }

    std::map<std::string, std::string> env{{"TARNBOX_TIME_SCALE", "0"},
                                           {"TARNBOX_SOUND", "off"},
                                           {"LANG", "C.UTF-8"},
                                           {"LC_ALL", "C.UTF-8"}};
    // Assigned after the defaults, so a test's TARNBOX_TIME_SCALE of 0.5 replaces the 0.
    for (const auto& [k, v] : o.env) env[k] = v;

    // The program runs under env(1), so its environment is exactly what the options say,
    // whatever the tmux server inherited; tmux execs a command of several words directly.
    std::vector<std::string> args{"new-session", "-d",
                                  "-s",          "main",
                                  "-x",          std::to_string(o.columns),
                                  "-y",          std::to_string(o.rows),
                                  "-c",          o.cwd.string(),
                                  "--",          "/usr/bin/env",
                                  "-u",          "TMUX",
                                  "-u",          "TMUX_PANE"};
    // env(1) wants its -u options before the NAME=VALUE pairs, and those before the command.
    for (const auto& name : o.unsetEnv) {
        args.push_back("-u");
        args.push_back(name);
    }
    for (const auto& [k, v] : env) args.push_back(k + "=" + v);
    // From here on the order is the launcher's own: status file, pid file, program, then the
    // program's arguments.
    args.push_back(TB_SCREEN_LAUNCHER);
    args.push_back(statusFile_.string());
    args.push_back(pidFile_.string());
    args.push_back(program);
    for (const auto& a : o.args) args.push_back(a);
    // With -d this returns once the session exists, not when the program has drawn anything, so
    // callers wait for a text before they capture.
    tmux(args);
}

ScreenSession::~ScreenSession() {
    try {
        // A server that is already gone is no error here, and nothing may be thrown out of a
        // destructor.
        tmux({"kill-server"}, false);
    } catch (...) {
    }
    std::error_code ec;
    // The error_code overload does not throw, and a file that was never written is simply passed
    // over.
    for (const auto& f : {configFile_, statusFile_, pidFile_}) std::filesystem::remove(f, ec);
}

std::string ScreenSession::tmux(const std::vector<std::string>& args, bool mustSucceed) const {
    // -L and -f are options of tmux itself and must precede the command. The configuration counts
    // only for the call that starts the server.
    std::vector<std::string> full{"-L", socket_, "-f", configFile_.string()};
    full.insert(full.end(), args.begin(), args.end());
    testing::RunOptions run;
    run.cwd = std::filesystem::temp_directory_path();
    // Lets the tests run from inside a developer's own tmux without its variables reaching this
    // one.
    run.unsetEnv = {"TMUX", "TMUX_PANE"};
    run.timeoutSeconds = 20;
    testing::RunResult r = testing::runProgram(tmuxPath(), full, run);
    if (mustSucceed && r.exitCode != 0) {
        std::string what = "tmux";
        for (const auto& a : args) what += " " + a;
        throw std::runtime_error(what + " failed (" + std::to_string(r.exitCode) + "): " + r.err);
    }
    return r.out;
}

void ScreenSession::sendText(std::string_view text) {
    if (text.empty()) return;
    // -l types the characters as they are, so "Enter" is five letters, and -- protects a text that
    // starts with a dash.
    tmux({"send-keys", "-t", "main", "-l", "--", std::string(text)});
}

void ScreenSession::sendKey(std::string_view name) {
    tmux({"send-keys", "-t", "main", std::string(name)});
}

Screen ScreenSession::capture() const {
    // When the program has ended, tmux has scrolled the screen up one row to write its
    // "Pane is dead" line at the bottom: the screen as the program left it is then the last
    // row of the history and all rows but the last.
    const std::string state =
        tmux({"display-message", "-p", "-t", "main", "#{pane_dead}#{alternate_on}"});
    // -e keeps the SGR sequences and -N the trailing spaces, whose background colours would
    // otherwise be lost.
    std::vector<std::string> args{"capture-pane", "-p", "-e", "-N", "-t", "main"};
    // "10" means dead and not on the alternate screen. For 25 rows the range -1..23 is one history
    // line plus 24 visible ones, again 25.
    if (state.rfind("10", 0) == 0) {
        args.insert(args.end(), {"-S", "-1", "-E", std::to_string(rows_ - 2)});
    }
    return Screen::parse(tmux(args), columns_, rows_);
}

bool ScreenSession::waitFor(const std::function<bool(const Screen&)>& predicate,
                            std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Tested before the deadline, so even a zero timeout makes one capture.
        if (predicate(capture())) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(40ms);
    }
}

bool ScreenSession::waitForText(std::string_view utf8, std::chrono::milliseconds timeout) {
    return waitFor([&](const Screen& s) { return s.contains(utf8); }, timeout);
}

namespace {

// The number in a file the launcher wrote, or nullopt while it is not there.
std::optional<int> numberIn(const std::filesystem::path& file) {
    std::ifstream in(file);
    int value = 0;
    // An empty file fails here as well, so one that is created but not yet written counts as not
    // there.
    if (in >> value) return value;
    return std::nullopt;
}

}  // namespace

bool ScreenSession::bellRang() const {
    // Compares only the start, because tmux ends its answer with a newline.
    return tmux({"display-message", "-p", "-t", "main", "#{window_bell_flag}"}).rfind("1", 0) == 0;
}

// Goes by the status file alone, so it is also true before the program has started.
bool ScreenSession::running() const { return !numberIn(statusFile_).has_value(); }

std::optional<int> ScreenSession::waitForExit(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // The launcher writes the code while it is itself still running in the pane, so the pane
        // ends a little later. The wait below borrows waitFor's polling and ignores its screen; if
        // its 2 s run out, the code is returned all the same.
        if (auto code = numberIn(statusFile_)) {
            // Let tmux take the pane's last output and its end before anyone captures.
            waitFor(
                [&](const Screen&) {
                    return tmux({"display-message", "-p", "-t", "main", "#{pane_dead}"})
                               .rfind("1", 0) == 0;
                },
                2s);
            return code;
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(20ms);
    }
}

bool ScreenSession::signal(int signalNumber) {
    if (!running()) return false;
    std::optional<int> pid;
    // A signal may be asked for before the launcher has written the pid: waits up to 250 * 20 ms =
    // 5 s.
    for (int i = 0; i < 250 && !(pid = numberIn(pidFile_)); ++i) std::this_thread::sleep_for(20ms);
    // kill() with 0 or a negative number would address whole process groups.
    return pid && *pid > 0 && ::kill(*pid, signalNumber) == 0;
}

void ScreenSession::resize(int columns, int rows) {
    tmux(
        {"resize-window", "-t", "main", "-x", std::to_string(columns), "-y", std::to_string(rows)});
    // Updated only after tmux has succeeded, since capture() sizes its Screen and its history
    // range by them.
    columns_ = columns;
    rows_ = rows;
}

}  // namespace tb::screen
