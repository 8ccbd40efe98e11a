// tbpurge's flow: start screen with its notice and warning, list loop, pick and erase.
#include "browse/purge.h"

#include <cerrno>
#include <cstring>

#include "browse/commands.h"
#include "browse/pick.h"
#include "browse/picklist.h"
#include "browse/storage_list.h"
#include "panels/panels.h"
#include "platform/ascii.h"
#include "platform/dosfs.h"
#include "platform/terminal.h"

namespace tb::browse {

namespace {

// Runs a loop over a list of stored archives: a picked entry's notes are extracted by a command
// line and shown, and Y deletes the archive and its entry. The static parts of the screen are
// drawn once and kept as saved rectangles; since each pick wipes the screen, the loop puts them
// back before the list runs again. The list's current entry links the steps: it names the archive
// to extract and is the one removed after erasing.
constexpr std::string_view kNotice =
    "                             \\"
    "      ====IMPORTANT=====      \\"
    "   All listed data in Storage \\"
    "   are compressed and encoded.\\"
    " It cannot be extracted onto a \\"
    " diskette outside of this panel\\"
    " But it can be copied to a disk \\"
    "                                \\"
    "   Please remember once ERASED \\"
    "   data may NOT be recovered ! ";

constexpr std::string_view kWarning =
    " YOU  ARE  GOING  TO  ERASE \\"
    "  THE LISTED DATA FOREVER, \\"
    "  ONCE ERASED, NO RECOVER!  ";

constexpr Rect kWarningArea{48, 5, 77, 9};

class Purge {
public:
    // Arguments and runner are held by reference, so both must outlive the object.
    Purge(Terminal& t, const PurgeArguments& a, const CommandRunner& run)
        : t_(t), c_(t.console()), a_(a), run_(run), kit_(t) {}

    int run() {
        const int keyColumn = sortKeyColumn(a_.sort);
        kit_.initialise(1);
        kit_.fillScreen();
        kit_.setShadows(true);
        // The frame is opened only to copy its cells, then closed again; pick can later show it
        // with a single restoreRect.
        kit_.openWindow(kLogoFrame, "LOGOFILE", "ERASE FROM STORAGE ( Y/N )");
        logoFrame_ = kit_.saveRect(kLogoFrame);
        kit_.closeWindow();
        kit_.fillScreen();

        kit_.setShadows(true);
        drawTextPanel(kit_, kNotice, kNoticeFill, 10, 14, 2, false);
        kit_.setShadows(false);
        notice_ = kit_.saveRect(kNoticeImage);
        drawTextPanel(kit_, kWarning, kWarningArea, 3, 4, 2, true);
        warning_ = kit_.saveRect(kWarningArea);

        kit_.setShadows(true);
        const std::optional<ListHandle> list =
            buildStorageList(kit_, a_.pattern, keyColumn, a_.parkedNotes);
        if (!list) return kPurgeExitCode;
        openListWindow(kit_, *list, " Data In Storage ");
        const ListLayout layout = listLayout(kit_.displayStyle(), kit_.colourDisplay());
        // One column and one row more than the window, so the cells just outside its right and
        // bottom edges come back with it.
        const Rect listArea{layout.window.left, layout.window.top, layout.window.right + 1,
                            layout.window.bottom + 1};
        listImage_ = kit_.saveRect(listArea);
        for (;;) {
            // Needed on every pass, because pick ends by filling the whole screen with the
            // desktop. The order counts where areas overlap: the later image wins.
            for (SavedRect* image : {&listImage_, &notice_, &warning_}) {
                kit_.restoreRect(*image);
                *image = kit_.saveRect(image->rect);
            }
            const KeyCode key = runStorageList(kit_, *list);
            if (key == kKeyEsc) break;
            // Enter on an empty list just goes round again, as pick needs a current entry.
            if (key == kKeyEnter && kit_.count(*list) > 0) pick(*list);
        }
        closeStorageList(kit_, *list);
        return kPurgeExitCode;
    }

private:
    void pick(ListHandle list) {
        // Must exist before the command runs: disk images already there have to be told from those
        // the pick makes.
        PickTidy tidy;
        const std::string field = trimmedRight(nameField(kit_.entryText(list, kit_.current(list))));
        // The 21 blanks clear columns 51 to 71 of row 9, the bottom row of kWarningArea; restoring
        // warning_ on the next pass brings that row back.
        kit_.writeText(51, 9, std::string(21, ' '), kLabelBackground, kLabelForeground);
        kit_.writeText(55, 9, field, kLabelBackground, kLabelForeground);
        t_.delay(200);
        run_(&t_, purgeNotesCommand(field));

        kit_.fillScreen();
        kit_.restoreRect(logoFrame_);
        logoFrame_ = kit_.saveRect(kLogoFrame);
        resetConsole(t_);
        // Black on cyan, the same pair as the kit's window interior, so the notes match the frame
        // around them.
        c_.setForeground(0);
        c_.setBackground(3);
        showNotes(t_);
        setCursor(t_, CursorShape::None);
        // Any key but Y leaves archive and entry alone; the tidying below happens either way.
        if (readUpperKey(t_) == 'Y') erase(list, field);
        const std::vector<std::string> leftOver = tidy.tidy();
        kit_.fillScreen();
        // Comes after the fill, which would wipe the report.
        reportLeftOver(t_, kit_, leftOver);
    }

    // Deletes the archive exactly as listed; its entry goes only when the archive has gone.
    void erase(ListHandle list, const std::string& field) {
        std::string name = asciiLower(field);
        squeezeBlanks(name);
        const int rc = dosfs::remove(name);
        // An archive already gone counts as erased, otherwise its entry could never leave the
        // list. Removing entry 3 of 5 leaves the old entry 4 current, now as number 3; removing 5
        // of 5 makes 4 current.
        if (rc == 0 || rc == ENOENT) {
            kit_.removeEntry(list, kit_.current(list));
            return;
        }
        const std::string reason = " " + name + " is not erased: " + std::strerror(rc) + " ";
        // Starting at column 3, 76 characters end at column 78, so a longer reason loses its tail
        // instead of running on.
        kit_.writeText(3, 23, reason.substr(0, 76), kLabelBackground, kLabelForeground);
        beep(t_, 980, 250);
        // Holds the message on the screen, since pick fills the screen soon after this returns.
        pauseSeconds(t_, 2);
    }

    Terminal& t_;
    Console& c_;
    const PurgeArguments& a_;
    const CommandRunner& run_;
    PickKit kit_;
    SavedRect logoFrame_, notice_, warning_, listImage_;
};

}  // namespace

const std::string_view kPurgeUsage =
    "Usage: tbpurge pattern [sort]\n"
    "\n"
    "Lists the stored diskettes of the current folder (the Storage) that match the\n"
    "DOS pattern, shows the notes of the one picked with Enter and, on Y, erases\n"
    "its archive for good. Esc ends.\n"
    "\n"
    "  pattern  the archives to list, e.g. *.lis\n"
    "  sort     nnn for name order (the default), ddd for date order\n"
    "\n"
    "Runs tbcrush to extract an archive's notes (logofile). A logofile found at the\n"
    "start is kept as backfile (or the next free backfil1 ...) during the run and\n"
    "gets its name back at the end. After each pick the extracted notes and the\n"
    "disk images the pick made are deleted; images that were there before stay. An\n"
    "archive that cannot be deleted stays listed.\n"
    "\n"
    "Environment: TARNBOX_TIME_SCALE, TARNBOX_SOUND (waits and sound).\n"
    "\n"
    "Exit codes: 1 in every case (also after Esc, or for an unknown --option), but\n"
    "128 + N after signal N (SIGTERM, SIGHUP, SIGQUIT ...), the notes given back.\n";

// Arguments after the second are ignored, and parkedNotes stays empty for the caller to fill in.
std::optional<PurgeArguments> purgeArguments(const std::vector<std::string>& args) {
    if (args.empty()) return std::nullopt;
    PurgeArguments a{args[0], std::nullopt, {}};
    if (args.size() > 1) a.sort = args[1];
    return a;
}

int runPurge(Terminal& t, const PurgeArguments& arguments, const CommandRunner& run) {
    Purge purge(t, arguments, run);
    return purge.run();
}

}  // namespace tb::browse
