// The real terminal: the console model shown through ncursesw on /dev/tty, keys read raw from
// it and decoded by KeyDecoder, tones through KDMKTONE or the bell, and the terminal restored
// on every way out.
#include "platform/ncurses_terminal.h"

#include <curses.h>
#include <errno.h>
#include <fcntl.h>
#include <langinfo.h>
#include <linux/kd.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/clock.h"
#include "platform/keys.h"
#include "platform/pc_palette.h"
#include "platform/signals.h"

namespace tb {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kReadSliceMs = 200;
constexpr int kEscAfterEndOfInput = 1000;

// How cells are coloured: the PC values themselves as direct colours, the 256-colour palette's
// entries nearest them, 16 foreground colours as colour numbers 8..15, 8 colours with bold for
// the bright ones, or no colours at all (reverse video for a coloured background).
enum class ColourMode { Direct, Palette256, Sixteen, EightAndBold, None };

// An ASCII stand-in for a glyph the locale cannot show.
wchar_t asciiFallback(std::uint8_t c) {
    if (c >= 0x20 && c < 0x7F) return c;
    switch (c) {
        case 0xC4:
            return L'-';
        case 0xCD:
            return L'=';
        case 0xB3:
        case 0xBA:
            return L'|';
        case 0xB0:
        case 0xB1:
        case 0xB2:
        case 0xDB:
        case 0xDC:
        case 0xDD:
        case 0xDE:
        case 0xDF:
            return L'#';
        case 0x00:
        case 0xFF:
            return L' ';
        default:
            break;
    }
    if (c >= 0xB3 && c <= 0xDA) return L'+';
    return L'?';
}

// The terminal device and the signal flags belong to the whole process: one real terminal is
// open at a time.
bool terminalOpen = false;

// True when the terminal switches to a screen of its own for full-screen programs.
bool hasAlternateScreen() {
    const char* smcup = tigetstr(const_cast<char*>("smcup"));
    return smcup != nullptr && smcup != reinterpret_cast<char*>(-1) && *smcup != '\0';
}

// What is wrong with a terminal of this size, worded the same at the start and while running.
std::string sizeProblem(int columns, int rows) {
    return "The terminal has " + std::to_string(columns) + " x " + std::to_string(rows) +
           " characters; this program needs at least 80 x 25. Enlarge the window";
}

class NcursesTerminal final : public Terminal {
public:
    NcursesTerminal(int fd, FILE* in, FILE* out, SCREEN* screen, KeysNeeded keys)
        : fd_(fd), in_(in), out_(out), screen_(screen), keys_(keys) {}
    ~NcursesTerminal() override { shutdown(); }

    bool setUp(std::string& error);
    void present() override;
    bool streamIsTerminal(int fd) const override;
    void suspend() override;
    void resume() override;
    void shutdown() override;
    bool interactive() const override { return true; }

protected:
    int nextKey(int timeoutMs) override;
    void tone(int freq, int ms) override;

private:
    void drawRow(int row);
    void takeResize();
    bool tooSmall() const { return columns_ < Console::kColumns || rows_ < Console::kRows; }
    void waitForRoom();
    void printScreenText();
    int readInput(int waitMs);

    int fd_;
    FILE* in_;
    FILE* out_;
    SCREEN* screen_;
    KeysNeeded keys_;
    dev_t device_ = 0;
    bool open_ = true;
    bool closing_ = false;
    bool suspended_ = false;
    int columns_ = Console::kColumns;
    int rows_ = Console::kRows;
    bool repaintAll_ = true;
    ColourMode colours_ = ColourMode::None;
    std::array<wchar_t, 256> glyphs_{};
    int bellsShown_ = 0;
    int shownShape_ = -1;
    KeyDecoder decoder_;
    Clock::time_point lastByte_ = Clock::now();
    int reportedMs_ = 0;
    bool endOfInput_ = false;
    int escAfterEnd_ = 0;
};

bool NcursesTerminal::setUp(std::string& error) {
    struct stat st {};
    if (::fstat(fd_, &st) == 0) device_ = st.st_rdev;
    winsize ws{};
    if (::ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        columns_ = ws.ws_col;
        rows_ = ws.ws_row;
    }

    const char* cup = tigetstr(const_cast<char*>("cup"));
    if (cup == nullptr || cup == reinterpret_cast<char*>(-1)) {
        error =
            "This terminal (TERM=" + std::string(std::getenv("TERM") ? std::getenv("TERM") : "") +
            ") cannot place the cursor; a full-screen terminal is needed.";
        return false;
    }
    if (keys_ == KeysNeeded::Yes) {
        raw();
    } else {
        cbreak();
    }
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);
    scrollok(stdscr, FALSE);

    if (has_colors() && start_color() == OK) {
        // A terminal of direct colours (the RGB flag) takes colour numbers as RGB values: each
        // PC colour is drawn with its own value. Its numbers below 8 stay the ANSI colours, which
        // leaves the PC's black as the terminal's black.
        const bool rgb = tigetflag(const_cast<char*>("RGB")) > 0;
        const bool direct = rgb && COLORS >= 0x1000000;
        const bool palette = !rgb && COLORS >= 256;
        if (COLORS >= 16 && COLOR_PAIRS > 128) {
            // Pair 1 + fg * 8 + bg.
            colours_ = direct    ? ColourMode::Direct
                       : palette ? ColourMode::Palette256
                                 : ColourMode::Sixteen;
            auto shown = [direct, palette](int pc) {
                return direct    ? pcDirectColour(pc)
                       : palette ? nearestPaletteEntry(pc)
                                 : ansiColour(pc);
            };
            for (int fg = 0; fg < 16; ++fg) {
                for (int bg = 0; bg < 8; ++bg)
                    init_extended_pair(1 + fg * 8 + bg, shown(fg), shown(bg));
            }
        } else if (COLOR_PAIRS >= 64) {
            // Pair fg * 8 + bg, the bright colours in bold; pair 0 stays ncurses' default
            // colours (see drawRow for black on black).
            colours_ = ColourMode::EightAndBold;
            for (int fg = 0; fg < 8; ++fg) {
                for (int bg = 0; bg < 8; ++bg) {
                    if (fg * 8 + bg)
                        init_pair(static_cast<short>(fg * 8 + bg),
                                  static_cast<short>(ansiColour(fg)),
                                  static_cast<short>(ansiColour(bg)));
                }
            }
        }
    }

    // The glyph of every byte that this locale can show, else an ASCII stand-in.
    for (int c = 0; c < 256; ++c) {
        const auto u = static_cast<wchar_t>(cp437ToUnicode(static_cast<std::uint8_t>(c)));
        char buf[MB_LEN_MAX];
        std::mbstate_t state{};
        const bool showable =
            std::wcrtomb(buf, u, &state) != static_cast<std::size_t>(-1) && ::wcwidth(u) == 1;
        glyphs_[static_cast<std::size_t>(c)] =
            showable ? u : asciiFallback(static_cast<std::uint8_t>(c));
    }
    return true;
}

void NcursesTerminal::takeResize() {
    winsize ws{};
    if (::ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        resizeterm(ws.ws_row, ws.ws_col);
        columns_ = ws.ws_col;
        rows_ = ws.ws_row;
    }
    clearok(curscr, TRUE);
    repaintAll_ = true;
}

// While the terminal is smaller than the screen, one line (wrapped to the width) asks for a
// larger window and the program waits here: every wait of it presents first, so nothing it does
// goes on and the keys stay unread in the terminal. Ends when the size is back (the next
// present draws the whole screen) or a terminating signal has come (the program's next wait
// ends it).
void NcursesTerminal::waitForRoom() {
    bool asked = false;
    while (tooSmall() && !terminationRequested()) {
        if (!asked) {
            erase();
            mvaddstr(0, 0, (sizeProblem(columns_, rows_) + ".").c_str());
            refresh();
            asked = true;
        }
        ::poll(nullptr, 0, kReadSliceMs);  // SIGWINCH ends it early
        if (tb::takeResize()) {
            takeResize();
            asked = false;
        }
    }
}

void NcursesTerminal::drawRow(int row) {
    for (int x = 1; x <= Console::kColumns; ++x) {
        const Cell cell = console_.cell(x, row);
        const int fg = cell.attr & 0x0F, bg = (cell.attr >> 4) & 0x07;
        wchar_t text[2] = {glyphs_[cell.ch], L'\0'};
        attr_t attrs = (cell.attr & 0x80) ? A_BLINK : A_NORMAL;
        short pair = 0;
        switch (colours_) {
            case ColourMode::Direct:
            case ColourMode::Palette256:
            case ColourMode::Sixteen:
                pair = static_cast<short>(1 + fg * 8 + bg);
                break;
            case ColourMode::EightAndBold:
                pair = static_cast<short>((fg & 7) * 8 + bg);
                if (fg & 8) attrs |= A_BOLD;
                if (pair == 0) {
                    // Pair 0 is the terminal's default colours: black on black is drawn as
                    // blanks, and dark grey on black (the shadows) as dim light grey.
                    pair = 7 * 8;
                    if (fg & 8) {
                        attrs = (attrs & ~A_BOLD) | A_DIM;
                    } else {
                        text[0] = L' ';
                    }
                }
                break;
            case ColourMode::None:
                if (bg != 0) attrs |= A_REVERSE;
                if (fg & 8) attrs |= A_BOLD;
                break;
        }
        cchar_t cc{};
        setcchar(&cc, text, attrs, pair, nullptr);
        mvadd_wch(row - 1, x - 1, &cc);  // the bottom-right cell reports ERR, yet is drawn
    }
}

void NcursesTerminal::present() {
    if (!open_ || suspended_) return;
    if (tb::takeResize()) takeResize();
    if (tooSmall()) {
        if (closing_) return;  // nothing more to show
        waitForRoom();
        if (tooSmall()) return;
    }
    std::uint32_t dirty = console_.takeDirtyRows();
    if (repaintAll_) dirty = (1u << Console::kRows) - 1;
    repaintAll_ = false;
    for (int row = 1; row <= Console::kRows; ++row) {
        if (dirty & (1u << (row - 1))) drawRow(row);
    }
    if (console_.bellCount() != bellsShown_) {
        bellsShown_ = console_.bellCount();
        if (soundEnabled()) ::beep();
    }
    const int shape = static_cast<int>(console_.cursorShape());
    if (shape != shownShape_) {
        curs_set(console_.cursorShape() == CursorShape::None    ? 0
                 : console_.cursorShape() == CursorShape::Solid ? 2
                                                                : 1);
        shownShape_ = shape;
    }
    move(console_.screenY() - 1, console_.screenX() - 1);
    refresh();
}

// A stream is this terminal when it is our controlling terminal, the one /dev/tty stands for:
// the terminal's session is ours (an fd opened through /dev/tty itself shows /dev/tty's own
// device number, hence the second test).
bool NcursesTerminal::streamIsTerminal(int fd) const {
    if (!open_ || !::isatty(fd)) return false;
    if (::tcgetsid(fd) == ::getsid(0)) return true;
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode) && st.st_rdev == device_;
}

void NcursesTerminal::suspend() {
    if (!open_ || suspended_) return;
    present();
    endwin();
    std::fflush(out_);
    suspended_ = true;
}

void NcursesTerminal::resume() {
    if (!open_ || !suspended_) return;
    suspended_ = false;
    reset_prog_mode();
    decoder_ = KeyDecoder{};
    takeResize();  // the size may have changed meanwhile; repaints everything
    shownShape_ = -1;
    present();
}

// Prints the rows down to the cursor row on the normal screen, at its cursor, as plain text, so
// that after the end the terminal shows what the program left (tbcrush's report, a last
// message) below what was there before. Only for terminals with an alternate screen
// (elsewhere the screen keeps the content by itself), and not for a program that the suite's
// runner started: its caller draws its own screen again, and nothing of the child may stay on
// the normal screen.
void NcursesTerminal::printScreenText() {
    if (!hasAlternateScreen()) return;
    const char* child = std::getenv(kRunByCallerVariable);
    if (child != nullptr && *child != '\0') return;
    int last = console_.screenY();
    auto blankRow = [&](int row) {
        return console_.rowText(row).find_first_not_of(std::string(" \0\xff", 3)) ==
               std::string::npos;
    };
    while (last >= 1 && blankRow(last)) --last;
    for (int row = 1; row <= last; ++row) {
        std::string line;
        const std::string bytes = console_.rowText(row);
        std::size_t end = bytes.find_last_not_of(std::string(" \0\xff", 3));
        for (std::size_t i = 0; end != std::string::npos && i <= end; ++i) {
            char buf[MB_LEN_MAX];
            std::mbstate_t state{};
            const std::size_t n =
                std::wcrtomb(buf, glyphs_[static_cast<std::uint8_t>(bytes[i])], &state);
            line.append(buf, n == static_cast<std::size_t>(-1) ? 0 : n);
        }
        line += '\n';
        std::fputs(line.c_str(), out_);
    }
    std::fflush(out_);
}

void NcursesTerminal::shutdown() {
    if (!open_) return;
    closing_ = true;
    if (!suspended_) {
        present();
        // The final clear is done on the alternate screen, before leaving it: the normal screen
        // comes back as the shell left it.
        if (hasAlternateScreen()) {
            erase();
            refresh();
        }
        endwin();
    }
    open_ = false;
    printScreenText();
    delscreen(screen_);
    std::fclose(in_);
    std::fclose(out_);
    terminalOpen = false;
}

// Reads what the terminal has sent within waitMs into the decoder. Returns the number of bytes
// read, 0 when nothing came, -1 at the end of input.
int NcursesTerminal::readInput(int waitMs) {
    pollfd p{fd_, POLLIN, 0};
    const int r = ::poll(&p, 1, waitMs);
    if (r < 0) return 0;  // EINTR: a signal; the caller looks at the flags
    if (r == 0) return 0;
    unsigned char buf[256];
    const ssize_t n = ::read(fd_, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
    if (n <= 0) return -1;
    for (ssize_t i = 0; i < n; ++i) decoder_.feed(buf[i]);
    lastByte_ = Clock::now();
    reportedMs_ = 0;
    return static_cast<int>(n);
}

int NcursesTerminal::nextKey(int timeoutMs) {
    if (decoder_.hasKey()) return decoder_.take();
    if (endOfInput_) {
        if (++escAfterEnd_ > kEscAfterEndOfInput) {
            shutdown();
            std::fputs("The terminal's input has ended.\n", stderr);
            throw ProgramEnd{1};
        }
        return kEsc;
    }
    const auto start = Clock::now();
    for (;;) {
        int wait = kReadSliceMs;
        if (decoder_.pending()) wait = KeyDecoder::kEscTimeoutMs;
        if (timeoutMs >= 0) {
            const int left =
                timeoutMs - static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                 Clock::now() - start)
                                                 .count());
            wait = std::max(0, std::min(wait, left));
        }
        const int got = readInput(wait);
        if (got < 0) {
            endOfInput_ = true;
            decoder_.endOfInput();
            return decoder_.take();
        }
        if (got == 0 && decoder_.pending()) {
            const int since = static_cast<int>(
                std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastByte_)
                    .count());
            decoder_.elapse(since - reportedMs_);
            reportedMs_ = since;
        }
        if (decoder_.hasKey()) return decoder_.take();
        endOnTermination();
        present();  // picks up a resize while waiting
        if (timeoutMs >= 0 &&
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count() >=
                timeoutMs) {
            return -1;
        }
    }
}

void NcursesTerminal::tone(int freq, int ms) {
    const double scaled = ms * timeScale();
    if (scaled < 1) return;
    const long period = 1193180L / freq;
    const long duration = static_cast<long>(scaled) > 0xFFFF ? 0xFFFF : static_cast<long>(scaled);
    if (period > 0 && period <= 0xFFFF && ::ioctl(fd_, KDMKTONE, (duration << 16) | period) == 0)
        return;
    ::beep();
    refresh();
}

// Picks the locale for the glyphs: the user's when it is UTF-8 or another real code set; when
// none is set up (the C locale), C.UTF-8, since every terminal of today speaks UTF-8.
void chooseLocale() {
    ::setlocale(LC_CTYPE, "");
    const char* set = ::nl_langinfo(CODESET);
    if (set && std::strcmp(set, "ANSI_X3.4-1968") == 0) ::setlocale(LC_CTYPE, "C.UTF-8");
}

}  // namespace

std::unique_ptr<Terminal> openTerminal(KeysNeeded keys, std::string& error) {
    error.clear();
    auto headlessOrFail = [&](std::string message) -> std::unique_ptr<Terminal> {
        if (keys == KeysNeeded::No)
            return std::make_unique<HeadlessTerminal>(std::deque<int>{}, false);
        error = std::move(message);
        return nullptr;
    };
    if (terminalOpen) {
        error = "The terminal is open already.";
        return nullptr;
    }
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return headlessOrFail(
            std::string("This program needs a terminal, and none is open (/dev/tty: ") +
            std::strerror(errno) + ").");
    }
    winsize ws{};
    if (::ioctl(fd, TIOCGWINSZ, &ws) != 0) {
        const int e = errno;
        ::close(fd);
        return headlessOrFail(std::string("The size of the terminal cannot be read: ") +
                              std::strerror(e) + ".");
    }
    if (ws.ws_col < Console::kColumns || ws.ws_row < Console::kRows) {
        ::close(fd);
        return headlessOrFail(sizeProblem(ws.ws_col, ws.ws_row) + " and start it again.");
    }
    // Our flag handlers first, so ncurses leaves SIGINT, SIGTERM and SIGWINCH to us. A broken
    // pipe is a write error that writeStream reports (the table's rule for SIGPIPE).
    installProgramSignals();
    installResizeFlag();
    chooseLocale();

    const int inFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    FILE* in = inFd >= 0 ? ::fdopen(inFd, "r") : nullptr;
    FILE* out = ::fdopen(fd, "w");
    if (!in || !out) {
        const int e = errno;
        if (in)
            std::fclose(in);
        else if (inFd >= 0)
            ::close(inFd);
        if (out)
            std::fclose(out);
        else
            ::close(fd);
        return headlessOrFail(std::string("The terminal cannot be opened: ") + std::strerror(e) +
                              ".");
    }
    SCREEN* screen = newterm(nullptr, out, in);
    if (!screen) {
        std::fclose(in);
        std::fclose(out);
        const char* term = std::getenv("TERM");
        return headlessOrFail("The terminal type TERM=" + std::string(term ? term : "") +
                              " is not known here; set TERM to your terminal's type.");
    }
    auto t = std::make_unique<NcursesTerminal>(::fileno(in), in, out, screen, keys);
    if (!t->setUp(error)) {
        t->shutdown();
        if (keys == KeysNeeded::No) {
            error.clear();
            return std::make_unique<HeadlessTerminal>(std::deque<int>{}, false);
        }
        return nullptr;
    }
    terminalOpen = true;
    t->present();
    return t;
}

}  // namespace tb
