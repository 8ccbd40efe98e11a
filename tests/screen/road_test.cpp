// The whole road in tmux, on the real programs: a new user stores a full 1.44 MB diskette from
// drive A with two lines of notes and a 720 KB one from drive B, writes the first back onto two
// diskettes in drive B, erases the second, and quits. Between the steps the Storage holds
// exactly what it should: the archives with their entries, the user's notes under their own
// name, and no disk image, parked notes or work file of any program.
//
// The programs run as copies beside each other in a folder of the test's own, each child behind
// a small script that logs its words and exit code, so the test sees every command line the
// suite runs and what each program ended with.
#include "tests/screen/road.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tb::screen::road {
namespace {

using testing::readFile;
using testing::TempDir;
using testing::writeFile;

// Runs the real program <name>.real beside it, then logs the words and the exit code.
constexpr const char* kLoggingChild = R"sh(#!/bin/sh
"$0.real" "$@"
code=$?
{ printf '%s' "${0##*/}"; for word in "$@"; do printf ' [%s]' "$word"; done
  printf ' -> %s\n' "$code"; } >> "$ROAD_LOG"
exit "$code"
)sh";

const char* const kChildren[] = {"tbnotes", "tbimage", "tbcrush", "tbclone", "tbpurge"};

// One entry of an archive: its name as listed and the bytes it holds.
struct Entry {
    std::string name;
    std::string bytes;
};

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

class RoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* program :
             {"tarnbox", "tbnotes", "tbimage", "tbcrush", "tbclone", "tbpurge"})
            if (!fs::exists(testing::binDir() / program))
                GTEST_SKIP() << program << " is not built: the road needs all six programs";
        for (const fs::path& dir : {bin(), storage(), drives(), scratch()})
            fs::create_directories(dir);
        link("tarnbox", bin() / "tarnbox");
        for (const char* child : kChildren) {
            link(child, bin() / (std::string(child) + ".real"));
            writeFile(bin() / child, kLoggingChild);
            fs::permissions(bin() / child, fs::perms::owner_all);
        }
        writeFile(log(), "");
    }

    // A program of build/bin in the test's folder: a hard link where the file system allows
    // one, else a copy. Each program looks for the others beside its own file.
    static void link(const std::string& program, const fs::path& to) {
        std::error_code ec;
        fs::create_hard_link(testing::binDir() / program, to, ec);
        if (ec) fs::copy_file(testing::binDir() / program, to);
    }

    fs::path bin() const { return dir_ / "bin"; }
    fs::path storage() const { return dir_ / "storage"; }
    fs::path drives() const { return dir_ / "drives"; }
    fs::path scratch() const { return dir_ / "scratch"; }
    fs::path log() const { return dir_ / "children.log"; }
    fs::path driveA() const { return drives() / "drive-a.img"; }
    fs::path driveB() const { return drives() / "drive-b.img"; }

    LaunchOptions options() const {
        LaunchOptions o((bin() / "tarnbox").string(), storage());
        o.env["TARNBOX_DRIVE_A"] = driveA().string();
        o.env["TARNBOX_DRIVE_B"] = driveB().string();
        o.env["ROAD_LOG"] = log().string();
        o.unsetEnv = {"TMP", "MOXEN"};
        return o;
    }

    // The names in the Storage must be exactly these.
    void expectStorage(const std::set<std::string>& names) const {
        const std::vector<std::string> found = testing::folderNames(storage());
        EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), names);
    }

    // The command lines run since the last call, each with its exit code.
    std::vector<std::string> newChildren() {
        std::vector<std::string> all = lines(readFile(log()));
        std::vector<std::string> since(all.begin() + static_cast<long>(logLinesSeen_), all.end());
        logLinesSeen_ = all.size();
        return since;
    }

    // The archive lists, tests and extracts as exactly these entries, in this order.
    void expectArchive(const std::string& archive, const std::vector<Entry>& entries) {
        SCOPED_TRACE(archive);
        testing::RunOptions run;
        run.cwd = storage();
        const testing::RunResult listed = testing::runProgram("tbcrush", {"l", archive}, run);
        EXPECT_EQ(listed.exitCode, 0) << listed.out << listed.err;
        EXPECT_EQ(listedEntries(listed.out), expectedLines(entries)) << listed.out;
        const testing::RunResult tested = testing::runProgram("tbcrush", {"t", archive}, run);
        EXPECT_EQ(tested.exitCode, 0) << tested.out << tested.err;

        // Extracted elsewhere, each entry gives its bytes back.
        fs::remove_all(scratch());
        fs::create_directories(scratch());
        fs::copy_file(storage() / archive, scratch() / archive);
        run.cwd = scratch();
        const testing::RunResult x = testing::runProgram("tbcrush", {"x", archive}, run);
        ASSERT_EQ(x.exitCode, 0) << x.out << x.err;
        for (const Entry& entry : entries) {
            const fs::path file = scratch() / lower(entry.name);
            ASSERT_TRUE(fs::exists(file)) << entry.name;
            EXPECT_TRUE(readFile(file) == entry.bytes) << entry.name << " differs";
        }
    }

    // After Disk To File of `base` from drive `drive` ("a" or "b"): the Storage holds `names`,
    // among them the notes as typed and the archive with the image and the notes; the diskette
    // was only read; tbimage had tbcrush pack the image, then TARNBOX had it add the notes.
    void expectStored(const std::string& base, const std::string& drive, const std::string& image,
                      const std::string& notes, const std::set<std::string>& names) {
        const std::string archive = base + ".lis";
        expectStorage(names);
        EXPECT_EQ(readFile(storage() / "logofile"), notes);
        EXPECT_TRUE(readFile(drive == "a" ? driveA() : driveB()) == image)
            << "reading changed the diskette";
        EXPECT_EQ(newChildren(),
                  (std::vector<std::string>{"tbcrush [a] [" + archive + "] [" + base + ".img] -> 0",
                                            "tbimage [" + drive + "] [" + archive + "] -> 3",
                                            "tbcrush [a] [" + archive + "] [logofile] -> 0"}));
        // Entries stand in name order.
        std::vector<Entry> entries{{upper(base) + ".IMG", image}, {"LOGOFILE", notes}};
        std::sort(entries.begin(), entries.end(),
                  [](const Entry& a, const Entry& b) { return a.name < b.name; });
        expectArchive(archive, entries);
        expectStorage(names);
    }

    // "NAME size" for every entry line of tbcrush l, and the totals line's count.
    static std::vector<std::string> listedEntries(const std::string& out) {
        std::vector<std::string> found;
        int rulers = 0;
        for (const std::string& line : lines(out)) {
            if (line.rfind("------------ ", 0) == 0) {
                ++rulers;
                continue;
            }
            std::istringstream words(line);
            std::string name, size, third;
            words >> name >> size >> third;
            if (rulers == 1) found.push_back(name + " " + size);
            if (rulers == 2 && size == "entries") found.push_back(name + " entries");
        }
        return found;
    }
    static std::vector<std::string> expectedLines(const std::vector<Entry>& entries) {
        std::vector<std::string> out;
        for (const Entry& e : entries) out.push_back(e.name + " " + std::to_string(e.bytes.size()));
        out.push_back(std::to_string(entries.size()) + " entries");
        return out;
    }

    TempDir dir_;
    std::size_t logLinesSeen_ = 0;
};

// The screen shows these lines of notes, one under the other, from (column, row).
bool showsNotes(const Screen& s, int column, int row, const std::vector<std::string>& noteLines) {
    for (std::size_t i = 0; i < noteLines.size(); ++i) {
        const std::string& line = noteLines[i];
        const int last = column + static_cast<int>(line.size()) - 1;
        if (s.text(row + static_cast<int>(i), column, last) != line) return false;
    }
    return true;
}

TEST_F(RoadTest, ANewUsersFirstHour) {
    const std::string letters = seededDiskette(1, k144);
    const std::string games = seededDiskette(2, k720);
    const Notes lettersNotes{{"Letters, budget and address book", "first diskette of the box"}};
    const std::string lettersText =
        "Letters, budget and address book\r\nfirst diskette of the box\r\n";
    // The second Disk To File opens the notes of the first: a line goes on top of them.
    const Notes gamesNotes{{"GAMES diskette, 720 KB"}, true};
    const std::string gamesText = "GAMES diskette, 720 KB\r\n" + lettersText;
    const std::vector<std::string> lettersLines{"Letters, budget and address book",
                                                "first diskette of the box"};
    const std::vector<std::string> gamesLines{"GAMES diskette, 720 KB",
                                              "Letters, budget and address book"};
    writeFile(driveA(), letters);
    writeFile(driveB(), games);

    std::string mydiskArchive, gamesArchive, firstCopy;
    std::set<std::string> checked;
    road::Road road(options(), std::chrono::milliseconds(20));
    road.afterStep = [&](const std::string& step) {
        SCOPED_TRACE(step);
        const Screen screen = road.session().capture();
        const auto check = [&](const char* name) {
            if (step != name) return false;
            checked.insert(name);
            return true;
        };
        if (check("start: the main screen")) {
            expectStorage({});
        } else if (check("Disk To File mydisk: Enter on the drive, the notes editor")) {
            EXPECT_TRUE(screen.contains("New file")) << screen.text();
            expectStorage({});
        } else if (check("Disk To File mydisk: y, tbimage's operation panel")) {
            expectStorage({"logofile"});
            EXPECT_EQ(readFile(storage() / "logofile"), lettersText);
            EXPECT_EQ(newChildren(), (std::vector<std::string>{"tbnotes [logofile] -> 0"}));
        } else if (check(
                       "Disk To File mydisk: Enter, read, packed, notes added: the main screen")) {
            expectStored("mydisk", "a", letters, lettersText, {"logofile", "mydisk.lis"});
            mydiskArchive = readFile(storage() / "mydisk.lis");
        } else if (check("Disk To File games: Enter on the drive, the notes editor")) {
            EXPECT_TRUE(showsNotes(screen, 2, 3, lettersLines)) << screen.text();
        } else if (check("Disk To File games: y, tbimage's operation panel")) {
            expectStorage({"logofile", "mydisk.lis"});
            EXPECT_EQ(readFile(storage() / "logofile"), gamesText);
            EXPECT_EQ(newChildren(), (std::vector<std::string>{"tbnotes [logofile] -> 0"}));
        } else if (check("Disk To File games: Enter, read, packed, notes added: the main screen")) {
            expectStored("games", "b", games, gamesText, {"games.lis", "logofile", "mydisk.lis"});
            EXPECT_TRUE(readFile(storage() / "mydisk.lis") == mydiskArchive);
            gamesArchive = readFile(storage() / "games.lis");
            // The user takes the 720 KB diskette out of drive B and puts in a blank one.
            insertDiskette(driveB(), blankDiskette(k144));
        } else if (check("File To Disk: Enter on b, tbclone's list")) {
            // "*.*" lists every file in name order, but not the notes TARNBOX has parked.
            EXPECT_EQ(listRow(screen, "FILEBAKK"), 0) << screen.text();
            EXPECT_EQ(listRow(screen, "GAMES.LIS"), 8) << screen.text();
            EXPECT_EQ(listRow(screen, "MYDISK.LIS"), 9) << screen.text();
            expectStorage({"filebakk", "games.lis", "mydisk.lis"});
            EXPECT_EQ(readFile(storage() / "filebakk"), gamesText);
        } else if (check("File To Disk: Enter, the notes shown")) {
            EXPECT_TRUE(showsNotes(screen, 3, 3, lettersLines)) << screen.text();
            expectStorage({"filebakk", "games.lis", "logofile", "mydisk.lis"});
            EXPECT_EQ(readFile(storage() / "logofile"), lettersText);
            EXPECT_EQ(readFile(storage() / "filebakk"), gamesText);
            EXPECT_EQ(newChildren(),
                      (std::vector<std::string>{"tbcrush [x] [mydisk.lis] [logofile] -> 0"}));
        } else if (check("File To Disk: Y, the image extracted, the copies prompt")) {
            expectStorage({"filebakk", "games.lis", "logofile", "mydisk.img", "mydisk.lis"});
            EXPECT_TRUE(readFile(storage() / "mydisk.img") == letters);
            EXPECT_EQ(newChildren(),
                      (std::vector<std::string>{"tbcrush [x] [mydisk.lis] [mydisk.img] -> 0"}));
        } else if (check("File To Disk: Enter, the second copy written: tbclone's list")) {
            EXPECT_TRUE(readFile(driveB()) == letters) << "the second copy differs";
            expectStorage({"filebakk", "games.lis", "mydisk.lis"});
            EXPECT_EQ(newChildren(),
                      (std::vector<std::string>{"tbimage [mydisk.lis] [b] [2] -> 3"}));
        } else if (check("File To Disk: Esc, the main screen")) {
            expectStorage({"games.lis", "logofile", "mydisk.lis"});
            EXPECT_EQ(readFile(storage() / "logofile"), gamesText);
            EXPECT_TRUE(readFile(storage() / "mydisk.lis") == mydiskArchive);
            EXPECT_TRUE(readFile(storage() / "games.lis") == gamesArchive);
            EXPECT_EQ(newChildren(), (std::vector<std::string>{"tbclone [b] [*.*] [nnn] -> 0"}));
        } else if (check("Erase Data: D, tbpurge's list")) {
            expectStorage({"backfile", "games.lis", "mydisk.lis"});
            EXPECT_NE(listRow(screen, "GAMES.LIS"), 0) << screen.text();
            EXPECT_NE(listRow(screen, "MYDISK.LIS"), 0) << screen.text();
        } else if (check("Erase Data: Enter, the notes shown")) {
            EXPECT_TRUE(showsNotes(screen, 3, 3, gamesLines)) << screen.text();
            expectStorage({"backfile", "games.lis", "logofile", "mydisk.lis"});
            EXPECT_EQ(readFile(storage() / "logofile"), gamesText);
            EXPECT_EQ(newChildren(),
                      (std::vector<std::string>{"tbcrush [x] [games.lis] [logofile] -> 0"}));
        } else if (check("Erase Data: Y, erased: the list with one entry less")) {
            EXPECT_NE(listRow(screen, "MYDISK.LIS"), 0) << screen.text();
            EXPECT_EQ(listRow(screen, "GAMES.LIS"), 0) << screen.text();
            expectStorage({"backfile", "mydisk.lis"});
            EXPECT_EQ(readFile(storage() / "backfile"), gamesText);
        } else if (check("Erase Data: Esc, the main screen")) {
            expectStorage({"logofile", "mydisk.lis"});
            EXPECT_EQ(readFile(storage() / "logofile"), gamesText);
            EXPECT_TRUE(readFile(storage() / "mydisk.lis") == mydiskArchive);
            EXPECT_EQ(newChildren(), (std::vector<std::string>{"tbpurge [*.lis] [ddd] -> 1"}));
        }
    };

    ASSERT_TRUE(road.start()) << road.failure();
    ASSERT_TRUE(road.diskToFile("mydisk", "", lettersNotes)) << road.failure();
    ASSERT_TRUE(road.diskToFile("games", "b", gamesNotes)) << road.failure();
    ASSERT_TRUE(road.fileToDisk("MYDISK.LIS", 2, driveB(), letters, [&] {
        // The first copy is done: the user takes it out and puts in another blank diskette.
        firstCopy = readFile(driveB());
        insertDiskette(driveB(), blankDiskette(k144));
    })) << road.failure();
    EXPECT_TRUE(firstCopy == letters) << "the first copy differs";
    ASSERT_TRUE(road.eraseData("GAMES.LIS", 2)) << road.failure();
    EXPECT_EQ(road.quit(), 1) << road.failure();
    expectStorage({"logofile", "mydisk.lis"});
    EXPECT_EQ(readFile(storage() / "logofile"), gamesText);
    expectArchive("mydisk.lis", {{"LOGOFILE", lettersText}, {"MYDISK.IMG", letters}});
    expectStorage({"logofile", "mydisk.lis"});
    EXPECT_EQ(newChildren(), std::vector<std::string>{});

    // Every check above was reached by its step.
    EXPECT_EQ(checked.size(), 16u);
}

}  // namespace
}  // namespace tb::screen::road
