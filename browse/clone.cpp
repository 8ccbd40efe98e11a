// tbclone's flow: start screen, list loop, pick and copy.
#include "browse/clone.h"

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

constexpr std::string_view kNotice =
    "                             \\"
    "      ====IMPORTANT=====      \\"
    "  All listed data in Storage \\"
    "  are compressed and encoded. \\"
    " It cannot be extracted onto a \\"
    " diskette outside of this panel\\"
    " But you can copy it to a disk \\"
    "                              \\"
    " Please remember to change DISK \\"
    "   after each wanted COPYING ! ";

constexpr Rect kListScreen{1, 2, 80, 25};

class Clone {
public:
    Clone(Terminal& t, const CloneArguments& a, const CommandRunner& run)
        : t_(t), c_(t.console()), a_(a), run_(run), kit_(t) {}

    int run() {
        const int keyColumn = sortKeyColumn(a_.sort);
        kit_.initialise(1);
        c_.setWindow(Console::kScreen);
        c_.clearWindow();
        kit_.openWindow(kLogoFrame, "LOGOFILE", "COPY TO DISK ( Y/N )");
        logoFrame_ = kit_.saveRect(kLogoFrame);
        kit_.closeWindow();

        kit_.fill(Rect{1, 1, 80, 24});
        kit_.setShadows(true);
        drawTextPanel(kit_, kNotice, kNoticeFill, 10, 14, 2, false);
        notice_ = kit_.saveRect(kNoticeImage);
        kit_.fillScreen();

        const std::optional<ListHandle> list =
            buildStorageList(kit_, a_.pattern, keyColumn, a_.parkedNotes);
        if (!list) return kCloneNothingListed;
        openListWindow(kit_, *list, "Data In Storage");
        for (;;) {
            kit_.restoreRect(notice_);
            notice_ = kit_.saveRect(kNoticeImage);
            const KeyCode key = runStorageList(kit_, *list);
            if (key == kKeyEsc) break;
            if (key == kKeyEnter && kit_.count(*list) > 0) pick(*list);
        }
        closeStorageList(kit_, *list);
        return kCloneLeft;
    }

private:
    void pick(ListHandle list) {
        PickTidy tidy;
        kit_.writeText(51, 8, " Last Checked Data...", kLabelBackground, kLabelForeground);
        const std::string field = nameField(kit_.entryText(list, kit_.current(list)));
        kit_.writeText(51, 9, std::string(21, ' '), kLabelBackground, kLabelForeground);
        kit_.writeText(55, 9, field, kLabelBackground, kLabelForeground);
        CloneCommands commands = cloneCommands(field);
        const SavedRect listScreen = kit_.saveRect(kListScreen);

        run_(&t_, commands.extractNotes);
        kit_.fillScreen();
        kit_.restoreRect(logoFrame_);
        logoFrame_ = kit_.saveRect(kLogoFrame);
        setCursor(t_, CursorShape::None);
        showNotes(t_);
        if (readUpperKey(t_) == 'Y') copy(commands);
        const std::vector<std::string> leftOver = tidy.tidy();

        setCursor(t_, CursorShape::Normal);
        kit_.fillScreen();
        kit_.restoreRect(listScreen);
        reportLeftOver(t_, kit_, leftOver);
    }

    void copy(CloneCommands& commands) {
        // A file of the user's under the image's name would be written to the diskettes in
        // place of the stored image (the extraction does not replace a newer file) and then
        // deleted by tbimage: nothing is extracted or written while it is there.
        if (dosfs::exists(commands.image)) {
            reportInTheWay(t_, kit_, commands.image);
            return;
        }
        // tbimage writes no image whose name does not begin with a letter, and a name that
        // begins with '-' cannot even be named to tbcrush exactly (it would read as a switch):
        // such an image is neither extracted nor written.
        if (commands.image.front() == '-') {
            reportImageProblem(t_, kit_, commands.image, ImageProblem::NoLetterFirst);
            return;
        }
        resetConsole(t_);
        const int extracted = run_(&t_, commands.extractImage);
        const bool there = dosfs::exists(commands.image);
        // No image: the archive holds none (tbcrush's error ends leave no half-written file),
        // unless tbcrush could not be started at all. An image with a status other than 0:
        // tbcrush kept it although its check failed (1: its CRC, or the archive cut short under
        // it) or failed after it (a full disk, a signal). Such an image is never written onto a
        // diskette, and the pick's tidy-up deletes it.
        if (extracted != 0 || !there) {
            const ImageProblem problem =
                !there ? (extracted < 0 ? ImageProblem::NotExtracted : ImageProblem::NotInArchive)
                : extracted == 1 ? ImageProblem::Damaged
                                 : ImageProblem::NotExtracted;
            reportImageProblem(t_, kit_, commands.image, problem);
            return;
        }
        kit_.writeText(31, 24, std::string(22, ' '), kLabelBackground, kLabelForeground);
        kit_.writeText(31, 24, "   How many copies:   ", kLabelBackground, kLabelForeground);
        c_.gotoXY(51, 24);
        setCursor(t_, CursorShape::Normal);
        const std::string copies = asciiLower(readLine(t_, 7).text);
        if (!copiesAccepted(copies)) return;
        commands.write = withCopies(commands.write, a_.drive, copies);
        run_(&t_, commands.write);
    }

    Terminal& t_;
    Console& c_;
    const CloneArguments& a_;
    const CommandRunner& run_;
    PickKit kit_;
    SavedRect logoFrame_, notice_;
};

}  // namespace

const std::string_view kCloneUsage =
    "Usage: tbclone drive pattern [sort]\n"
    "\n"
    "Lists the stored diskettes of the current folder (the Storage) that match the\n"
    "DOS pattern, shows the notes of the one picked with Enter and, on Y, writes it\n"
    "onto as many diskettes in drive A or B as asked. Esc ends.\n"
    "\n"
    "  drive    a or b: the drive the copies are written to\n"
    "  pattern  the archives to list, e.g. *.lis\n"
    "  sort     nnn for name order (the default), ddd for date order\n"
    "\n"
    "Runs tbcrush to extract an archive's notes (logofile) and disk image, and\n"
    "tbimage to write the copies. A logofile found at the start is kept as backfile\n"
    "(or the next free backfil1 ...) during the run and gets its name back at the\n"
    "end. After each pick the extracted notes and the disk images the pick made are\n"
    "deleted; images that were there before stay.\n"
    "\n"
    "Environment: TARNBOX_DRIVE_A, TARNBOX_DRIVE_B (the drives, read by tbimage),\n"
    "TARNBOX_TIME_SCALE, TARNBOX_SOUND (waits and sound).\n"
    "\n"
    "Exit codes: 0 after Esc; 1 when arguments are missing or wrong (a drive other\n"
    "than A or B, an unknown --option), no file matches, the notes cannot be\n"
    "parked, or there is no terminal of 80 x 25; 128 + N after signal N (SIGTERM,\n"
    "SIGHUP, SIGQUIT ...), the notes given back.\n";

std::optional<CloneArguments> cloneArguments(const std::vector<std::string>& args) {
    if (args.size() < 2) return std::nullopt;
    CloneArguments a{args[0], args[1], std::nullopt, {}};
    if (args.size() > 2) a.sort = args[2];
    return a;
}

int runClone(Terminal& t, const CloneArguments& arguments, const CommandRunner& run) {
    Clone clone(t, arguments, run);
    return clone.run();
}

}  // namespace tb::browse
