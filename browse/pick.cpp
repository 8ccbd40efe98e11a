// The pick's tidy-up, the notes display and the browsers' text panels.
#include "browse/pick.h"

#include <array>
#include <cerrno>

#include "panels/panels.h"
#include "platform/ascii.h"
#include "platform/dosfs.h"
#include "platform/fd.h"
#include "platform/suite_names.h"
#include "platform/terminal.h"

namespace tb::browse {

// Cleans up after a pick and draws the texts around it. tidy() goes through the notes and then the
// images that have appeared since the pick began, deletes them and collects the names that would
// not go, which reportLeftOver() puts on the bottom row; a file already gone counts as deleted.
// The reports share one routine that writes, beeps and waits. drawTextPanel() borrows the kit's
// colours and a list slot and gives both back.
std::vector<std::string> PickTidy::tidy() {
    std::vector<std::string> failed;
    for (const NewFiles* files : {&notes_, &images_}) {
        for (const std::string& name : files->made()) {
            int rc = dosfs::remove(name);
            std::uint8_t attributes = 0;
            // Only a refusal that the read-only bit explains is tried again; the second result
            // replaces rc, so a file that still will not go is reported.
            if (rc == EACCES && dosfs::getAttributes(name, attributes) == 0 &&
                (attributes & dosfs::attr::ReadOnly)) {
                // Extracted with the read-only bit it was stored with: still the pick's own.
                dosfs::setAttributes(name, dosfs::attr::Archive);
                rc = dosfs::remove(name);
            }
            if (rc != 0 && rc != ENOENT) failed.push_back(name);
        }
    }
    return failed;
}

namespace {

void reportOnBottomRow(Terminal& t, PickKit& kit, std::string text) {
    // 76 characters and " ..." fill the 80 columns exactly, so a cut text shows that it was cut.
    if (text.size() > 80) text = text.substr(0, 76) + " ...";
    kit.writeText(1, 25, text, kLabelBackground, kLabelForeground);
    beep(t, 980, 250);
    pauseSeconds(t, 2);
}

}  // namespace

void reportLeftOver(Terminal& t, PickKit& kit, const std::vector<std::string>& names) {
    if (names.empty()) return;
    std::string text = " Not deleted, please remove:";
    for (const std::string& name : names) text += " " + name;
    reportOnBottomRow(t, kit, text + " ");
}

void reportInTheWay(Terminal& t, PickKit& kit, std::string_view name) {
    reportOnBottomRow(
        t, kit, " " + dosfs::mapComponent(name) + " is in the way: move it, then pick again ");
}

void reportImageProblem(Terminal& t, PickKit& kit, std::string_view image, ImageProblem problem) {
    const char* what = "";
    switch (problem) {
        case ImageProblem::NotInArchive:
            what = "is not in this archive";
            break;
        case ImageProblem::Damaged:
            what = "is damaged in this archive";
            break;
        case ImageProblem::NotExtracted:
            what = "could not be extracted";
            break;
        case ImageProblem::NoLetterFirst:
            what = "does not begin with a letter";
            break;
    }
    reportOnBottomRow(t, kit, " " + dosfs::mapComponent(image) + " " + what + ": nothing to copy ");
}

int readUpperKey(Terminal& t) {
    const int key = t.readKey();
    // The 0 announces an extended key whose scan code comes with the next read; left unread, that
    // code would pass for the next key.
    if (key == 0) {
        t.readKey();
        return 0;
    }
    return asciiUpper(key);
}

void showNotes(Terminal& t) {
    Console& c = t.console();
    c.setWindow(Rect{3, 3, 75, 22});
    c.setForeground(0);
    c.setBackground(3);
    fd::UniqueFd notes(dosfs::openRead(suite::kNotesFile));
    if (notes) {
        std::array<char, 4096> buffer;
        for (;;) {
            std::size_t got = 0;
            const int rc = fd::readUpTo(notes.get(), buffer.data(), buffer.size(), got);
            // Written before rc is looked at, so a read error still shows what came ahead of it. A
            // file of exactly 4096 bytes takes a second round, which gets 0 bytes and ends the
            // loop.
            c.write(std::string_view(buffer.data(), got));
            if (rc != 0 || got < buffer.size()) break;
        }
        return;
    }
    beep(t, 980, 200);
    c.gotoXY(25, 15);
    c.write(" can't find logofile ");
    c.gotoXY(25, 16);
    c.write(" Press N to return to Listing");
}

void drawTextPanel(PickKit& kit, std::string_view lines, const Rect& area, int rows, int foreground,
                   int background, bool framed) {
    const ListColours saved = kit.colours();
    kit.setColours(ListColours{background, foreground, background, foreground});
    kit.setOwnFrame(framed);
    kit.fill(area);
    if (const std::optional<ListHandle> list = kit.createList(lines, Pad::Yes)) {
        kit.run(*list, area.left, area.top, rows, RunMode::DisplayOnly, "");
        // Display-only drawing returns without waiting for a key, so the slot can be freed at
        // once; a kit initialised for one list could create no other until then.
        kit.deleteList(*list);
    }
    kit.setColours(saved);
    kit.setOwnFrame(true);
}

}  // namespace tb::browse
