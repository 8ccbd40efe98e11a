// What both browsers share around a pick: the tidy-up of the files it made, the display of
// the picked archive's notes, and the text panels drawn as display-only lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "browse/picklist.h"
#include "platform/new_files.h"
#include "platform/suite_names.h"

namespace tb {
class Terminal;
}

namespace tb::browse {

// Where both browsers draw the notes frame and the notice panel (with its shadow).
constexpr Rect kLogoFrame{2, 2, 79, 24};
constexpr Rect kNoticeFill{46, 12, 77, 21};
constexpr Rect kNoticeImage{46, 12, 78, 22};
// The picked name (and tbclone's label) blink black on cyan: attribute 0xB0.
constexpr int kLabelForeground = 0, kLabelBackground = 11;

// Reads one key without echo, upper case; an extended key is read whole and gives 0.
int readUpperKey(Terminal& t);

// Notes the "logofile" and the disk images ("*.img") present when a pick starts; tidy()
// deletes those that have appeared since (the notes and images the pick's children
// extracted, partial ones included, read-only ones too), never one that was there before, and
// returns the names it could not delete. The destructor tidies too, so a signal that ends the
// program mid-pick leaves nothing behind.
class PickTidy {
public:
    PickTidy()
        : notes_(std::string(suite::kNotesFile)), images_(std::string(suite::kImagePattern)) {}
    ~PickTidy() { tidy(); }
    PickTidy(const PickTidy&) = delete;
    PickTidy& operator=(const PickTidy&) = delete;
    std::vector<std::string> tidy();

private:
    NewFiles notes_;
    NewFiles images_;
};

// Names files a tidy-up could not delete on the bottom row (black on cyan, blinking), with a
// beep and a pause of two seconds, so the user can remove them; nothing when there are none.
void reportLeftOver(Terminal& t, PickKit& kit, const std::vector<std::string>& names);
// Tells on the bottom row, in the same way, that a file of the user's stands where a pick's
// child would write: " <NAME> is in the way: move it, then pick again ".
void reportInTheWay(Terminal& t, PickKit& kit, std::string_view name);
// Why a picked archive's disk image is not copied.
enum class ImageProblem {
    NotInArchive,   // " <NAME> is not in this archive: nothing to copy "
    Damaged,        // " <NAME> is damaged in this archive: nothing to copy " (it failed its check)
    NotExtracted,   // " <NAME> could not be extracted: nothing to copy " (tbcrush failed)
    NoLetterFirst,  // " <NAME> does not begin with a letter: nothing to copy " (tbimage's rule)
};
// Tells on the bottom row, in the same way, why the disk image is not copied.
void reportImageProblem(Terminal& t, PickKit& kit, std::string_view image, ImageProblem problem);

// Shows "logofile" in the text window columns 3 to 75, rows 3 to 22, black on cyan: every byte
// through the console from the window's top left (carriage return, line feed, backspace and
// bell act; the window scrolls, so a long file leaves its last 20 rows). When it cannot be
// opened: a beep (980 Hz, 200 ms) and " can't find logofile " at window column 25, row 15,
// " Press N to return to Listing" below it. The text window stays set.
void showNotes(Terminal& t);

// Lines separated by '\' drawn as a display-only list over `area` in one colour pair (the
// current entry looks like the others): the area filled first (with its shadow when the
// kit's shadows are on), the lines from the area's top left, `rows` of them, framed by the
// kit when `framed`. The kit's colours and own frame (on) are put back afterwards.
void drawTextPanel(PickKit& kit, std::string_view lines, const Rect& area, int rows, int foreground,
                   int background, bool framed);

}  // namespace tb::browse
