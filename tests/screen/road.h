// A new user's first hour on the whole suite, driven by keys in tmux: two diskettes stored with
// their notes, the first one written back onto two diskettes, the second one erased, Quit.
// The road test checks the Storage between its flows; the road benchmark times every step
// from the key that starts it to the screen that ends it.
#pragma once

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/screen/harness.h"
#include "tests/support/program_run.h"

namespace tb::screen::road {

namespace fs = std::filesystem;

constexpr std::size_t kSector = 512;
constexpr std::size_t k144 = 1'474'560;  // 80 tracks, 2 sides, 18 sectors
constexpr std::size_t k720 = 737'280;    // 80 tracks, 2 sides, 9 sectors

// The bytes of a full diskette, from a seed: every sector holds data, most of them lines of
// words, about one in four seeded random bytes that no coder can shorten, the rest tables of
// small numbers. So the archiver both codes and stores, and every seed gives another diskette.
inline std::string seededDiskette(unsigned seed, std::size_t size) {
    static const char* const kWords[] = {
        "diskette", "budget",  "letter", "the",     "of",      "and",   "report", "march",
        "invoice",  "total",   "page",   "chapter", "records", "to",    "notes",  "customer",
        "account",  "address", "a",      "in",      "order",   "games", "office", "draft"};
    std::mt19937 random(seed);
    std::string bytes;
    bytes.reserve(size + kSector);
    while (bytes.size() < size) {
        const unsigned kind = random() % 8;
        std::string sector;
        if (kind < 5) {
            while (sector.size() < kSector) {
                sector += kWords[random() % std::size(kWords)];
                sector += random() % 11 == 0 ? "\r\n" : " ";
            }
        } else if (kind < 7) {
            for (std::size_t i = 0; i < kSector; ++i) sector += static_cast<char>(random());
        } else {
            for (std::size_t i = 0; i < kSector; ++i)
                sector += static_cast<char>(i / 4 + random() % 3);
        }
        sector.resize(kSector);
        bytes += sector;
    }
    bytes.resize(size);
    return bytes;
}

// A blank diskette as a fresh format leaves it.
inline std::string blankDiskette(std::size_t size) { return std::string(size, '\xF6'); }

// Puts a diskette into a virtual drive: the file is replaced in one rename, so a program that
// opens the drive sees either the old diskette or the new one.
inline void insertDiskette(const fs::path& drive, const std::string& bytes) {
    const fs::path next = drive.string() + ".next";
    testing::writeFile(next, bytes);
    fs::rename(next, drive);
}

// What the user types into the notes editor for one diskette, where the editor opens (at the
// top of the notes already there): the lines with Enter between them, and after the last one
// too when enterAfterLast is set.
struct Notes {
    std::vector<std::string> lines;
    bool enterAfterLast = false;
};

// The time of one step: its name and the milliseconds from its key to the next screen.
struct StepTime {
    std::string step;
    double ms = 0;
};

// The screens the road waits for.
inline bool mainMenu(const Screen& s) { return s.contains("MAIN MENU") && s.contains("(Q) uit"); }
inline bool fileNamePrompt(const Screen& s) { return s.contains("Disk File Name:"); }
inline bool drivePrompt(const Screen& s) { return s.contains("Drive A or B :"); }
inline bool listWhatPrompt(const Screen& s) { return s.contains("List What ?"); }
inline bool sortPrompt(const Screen& s) { return s.contains("Knock N or D"); }
inline bool editor(const Screen& s) {
    return s.contains("logofile") &&
           (s.contains("F1=Help; Ctrl+Z=Save&Exit") || s.contains("New file"));
}
inline bool saveQuestion(const Screen& s) { return s.contains("Save file (yes/no/editing):"); }
inline bool operationPanel(const Screen& s) {
    return s.contains("OPERATION PANEL") && s.contains("ENTER with a DISK in drive");
}
// The counter on the list window's bottom edge, right-aligned to column 41.
inline bool counterShows(const Screen& s, const std::string& counter) {
    const int width = static_cast<int>(counter.size());
    return s.contains("ENTER=Select,Esc=Exit") && s.text(21, 41 - width, 41) == "═" + counter;
}
// The counter shows this many entries, whichever is current.
inline bool totalShows(const Screen& s, int total) {
    const std::string tail = "/" + std::to_string(total);
    const int width = static_cast<int>(tail.size());
    const std::string before = s.text(21, 41 - width, 41 - width);
    return s.contains("ENTER=Select,Esc=Exit") && s.text(21, 42 - width, 41) == tail &&
           before.size() == 1 && std::isdigit(static_cast<unsigned char>(before[0]));
}
// The row (8 to 20) on which the storage list shows a name, or 0.
inline int listRow(const Screen& s, const std::string& upperName) {
    for (int row = 8; row <= 20; ++row)
        if (s.text(row, 12, 23).rfind(upperName + " ", 0) == 0) return row;
    return 0;
}

// Drives one TARNBOX session over the road. Every step sends its keys and waits for the screen
// that shows it has been done; the first step that times out stops the road, and failure()
// names it with the screen it was left on. afterStep, when set, runs after every step that
// arrived (the road test checks the Storage there).
class Road {
public:
    // poll: the pause between two looks at the screen (0 for the benchmark's figures).
    Road(const LaunchOptions& options, std::chrono::milliseconds poll)
        : poll_(poll), started_(std::chrono::steady_clock::now()), session_(options) {}

    std::function<void(const std::string& step)> afterStep;

    const std::vector<StepTime>& times() const { return times_; }
    const std::string& failure() const { return failure_; }
    ScreenSession& session() { return session_; }

    // TARNBOX's main screen, timed from the start of the program.
    bool start() { return arrive("start: the main screen", started_, mainMenu, 30s); }

    // Disk To File: D, the name, the drive, the notes typed and saved with Ctrl+Z and y, Enter
    // at tbimage's operation panel; done when the main screen is back.
    // drive: "a" or "b", or "" for Enter alone (drive A).
    bool diskToFile(const std::string& name, const std::string& drive, const Notes& notes) {
        const std::string what = "Disk To File " + name + ": ";
        if (!step(what + "D, the name prompt", "d", "", fileNamePrompt)) return false;
        if (!typeAndShow(name, 19 + kPanelColumn, 16)) return false;
        if (!step(what + "Enter on the name, the drive prompt", "", "Enter", drivePrompt))
            return false;
        if (!drive.empty() && !typeAndShow(drive, 20 + kPanelColumn, 16)) return false;
        if (!step(what + "Enter on the drive, the notes editor", "", "Enter", editor)) return false;
        for (std::size_t i = 0; i < notes.lines.size(); ++i) {
            session_.sendText(notes.lines[i]);
            if (i + 1 < notes.lines.size() || notes.enterAfterLast) session_.sendKey("Enter");
        }
        if (!notes.lines.empty() && !wait(what + "the notes typed", [&](const Screen& s) {
                return s.contains(notes.lines.back());
            }))
            return false;
        if (!step(what + "Ctrl+Z, the save question", "", "C-z", saveQuestion)) return false;
        if (!step(what + "y, tbimage's operation panel", "y", "", operationPanel, 30s))
            return false;
        return step(what + "Enter, read, packed, notes added: the main screen", "", "Enter",
                    mainMenu, 180s);
    }

    // File To Disk: F, the pattern "*" refused and "*.*" taken, name order, drive B; a list of
    // `listed` entries; the pick of `pick` (upper case, as listed), its notes, Y, two copies of
    // `image` onto the drive file `target`; between the copies changeDiskette runs (the user
    // changes the diskette in drive B). Done when the main screen is back after Esc.
    bool fileToDisk(const std::string& pick, int listed, const fs::path& target,
                    const std::string& image, const std::function<void()>& changeDiskette) {
        const std::string what = "File To Disk: ";
        if (!step(what + "F, the pattern prompt", "f", "", listWhatPrompt)) return false;
        // "*" alone is refused; the prompt comes back with its field cleared.
        if (!typeAndShow("*", 19 + kPanelColumn, 16)) return false;
        if (!step(what + "Enter on \"*\", refused, the prompt again", "", "Enter",
                  [](const Screen& s) {
                      return listWhatPrompt(s) && s.text(16, 47, 53) == "       ";
                  }))
            return false;
        if (!typeAndShow("*.*", 19 + kPanelColumn, 16)) return false;
        if (!step(what + "Enter on \"*.*\", the sort prompt", "", "Enter", sortPrompt))
            return false;
        if (!step(what + "N, the drive prompt", "n", "", drivePrompt)) return false;
        if (!typeAndShow("b", 20 + kPanelColumn, 16)) return false;
        if (!step(what + "Enter on b, tbclone's list", "", "Enter", [&](const Screen& s) {
                return s.contains("Data In Storage") && s.contains("IMPORTANT") &&
                       counterShows(s, "1/" + std::to_string(listed));
            }))
            return false;
        if (!moveTo(what, pick, listed)) return false;
        if (!step(what + "Enter, the notes shown", "", "Enter",
                  [](const Screen& s) { return s.contains("COPY TO DISK ( Y/N )"); }))
            return false;
        if (!step(
                what + "Y, the image extracted, the copies prompt", "y", "",
                [](const Screen& s) { return s.contains("How many copies:"); }, 60s))
            return false;
        if (!typeAndShow("2", 51, 24)) return false;
        if (!step(
                what + "Enter on 2, tbimage asks for the first diskette", "", "Enter",
                [](const Screen& s) { return s.contains("Insert a Disk"); }, 30s))
            return false;
        // tbimage asks for each diskette in the same words: the first copy is done when drive
        // B holds the whole image and the question is back.
        if (!step(
                what + "Enter, the first copy written, tbimage asks for the next", "", "Enter",
                [&](const Screen& s) {
                    return s.contains("Insert a Disk") && testing::readFile(target) == image;
                },
                60s))
            return false;
        if (changeDiskette) changeDiskette();
        if (!step(
                what + "Enter, the second copy written: tbclone's list", "", "Enter",
                [&](const Screen& s) {
                    return s.contains("Last Checked Data...") &&
                           s.text(9, 51, 71).find(pick) != std::string::npos;
                },
                60s))
            return false;
        return step(what + "Esc, the main screen", "", "Escape", mainMenu, 30s);
    }

    // Erase Data: E, Enter for every *.lis, date order; a list of `listed` entries; the pick of
    // `pick`, its notes, Y; done when the main screen is back after Esc.
    bool eraseData(const std::string& pick, int listed) {
        const std::string what = "Erase Data: ";
        if (!step(what + "E, the pattern prompt", "e", "", listWhatPrompt)) return false;
        if (!step(what + "Enter, all *.LIS, the sort prompt", "", "Enter", sortPrompt))
            return false;
        if (!step(what + "D, tbpurge's list", "d", "", [&](const Screen& s) {
                return s.contains(" Data In Storage ") && s.contains("NO RECOVER!") &&
                       counterShows(s, "1/" + std::to_string(listed));
            }))
            return false;
        if (!moveTo(what, pick, listed)) return false;
        if (!step(what + "Enter, the notes shown", "", "Enter",
                  [](const Screen& s) { return s.contains("ERASE FROM STORAGE ( Y/N )"); }))
            return false;
        if (!step(what + "Y, erased: the list with one entry less", "y", "", [&](const Screen& s) {
                return s.contains(" Data In Storage ") && totalShows(s, listed - 1);
            }))
            return false;
        return step(what + "Esc, the main screen", "", "Escape", mainMenu, 30s);
    }

    // Quit: Q; TARNBOX's exit code, or nullopt when it did not end.
    std::optional<int> quit() {
        const auto from = std::chrono::steady_clock::now();
        session_.sendText("q");
        const Clock::time_point deadline = from + 30s;
        while (session_.running() && Clock::now() < deadline)
            std::this_thread::sleep_for(std::max(poll_, std::chrono::milliseconds(1)));
        const std::optional<int> code = session_.waitForExit(1s);
        if (!code) {
            failure_ = "Quit: TARNBOX did not end; the screen:\n" + session_.capture().text();
            return code;
        }
        record("Quit: Q, TARNBOX ended", from);
        return code;
    }

private:
    using Clock = std::chrono::steady_clock;
    using Predicate = std::function<bool(const Screen&)>;
    static constexpr int kPanelColumn = 28;  // the menu panel's interior starts at column 29

    // Sends a text and a key (either may be empty), then waits for the screen.
    bool step(const std::string& name, const std::string& text, const std::string& key,
              const Predicate& next, std::chrono::milliseconds timeout = 20s) {
        const Clock::time_point from = Clock::now();
        if (!text.empty()) session_.sendText(text);
        if (!key.empty()) session_.sendKey(key);
        return arrive(name, from, next, timeout);
    }

    bool arrive(const std::string& name, Clock::time_point from, const Predicate& next,
                std::chrono::milliseconds timeout) {
        if (!wait(name, next, timeout)) return false;
        record(name, from);
        if (afterStep) afterStep(name);
        return true;
    }

    void record(const std::string& name, Clock::time_point from) {
        const std::chrono::duration<double, std::milli> ms = Clock::now() - from;
        times_.push_back({name, ms.count()});
    }

    bool wait(const std::string& name, const Predicate& next,
              std::chrono::milliseconds timeout = 20s) {
        const Clock::time_point deadline = Clock::now() + timeout;
        for (;;) {
            if (next(session_.capture())) return true;
            if (Clock::now() >= deadline) {
                failure_ = "step \"" + name + "\" did not arrive; the screen:\n" +
                           session_.capture().text();
                return false;
            }
            if (poll_.count() > 0) std::this_thread::sleep_for(poll_);
        }
    }

    // Types an answer and waits until it is echoed at its place, so that the Enter after it is
    // timed alone (and a cleared field afterwards shows that the answer was taken).
    bool typeAndShow(const std::string& text, int column, int row) {
        session_.sendText(text);
        const int last = column + static_cast<int>(text.size()) - 1;
        return wait("echo of \"" + text + "\"",
                    [&](const Screen& s) { return s.text(row, column, last) == text; });
    }

    // Moves the list's selection down to the entry of `name`; the counter shows it there.
    bool moveTo(const std::string& what, const std::string& name, int entries) {
        const int row = listRow(session_.capture(), name);
        if (row == 0) {
            failure_ = what + name + " is not in the list:\n" + session_.capture().text();
            return false;
        }
        if (row == 8) return true;
        const Clock::time_point from = Clock::now();
        for (int i = 8; i < row; ++i) session_.sendKey("Down");
        const std::string counter = std::to_string(row - 7) + "/" + std::to_string(entries);
        return arrive(
            what + "Down to " + name, from,
            [&](const Screen& s) { return counterShows(s, counter); }, 20s);
    }

    std::chrono::milliseconds poll_;
    Clock::time_point started_;
    ScreenSession session_;
    std::vector<StepTime> times_;
    std::string failure_;
};

}  // namespace tb::screen::road
