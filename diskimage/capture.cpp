// Diskette to image: the operation panel, the probes, the pass over every track side into the
// image file (a side whose read fails is read again sector by sector, so that only the sectors
// that never read are lost), the give-up rules, and the hand-over of the image to the archiver.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>

#include "diskimage/geometry.h"
#include "diskimage/screen.h"
#include "diskimage/transfer.h"
#include "panels/panels.h"
#include "platform/dosfs.h"
#include "platform/fd.h"
#include "platform/keys.h"
#include "platform/shell.h"
#include "platform/signals.h"
#include "platform/terminal.h"

namespace tb::diskimage {

namespace {

constexpr int kErrorLimit = 18;

// The operation panel: true on Enter; any other key shows the refusal for 2 seconds.
bool operationPanel(Terminal& t) {
    beep(t, 450, 300);
    drawPanel(t, 28, 13, 60, 21, kBrown);
    panelLine(t, "     OPERATION PANEL          ", 1);
    panelLine(t, "     =============            ", 2);
    panelLine(t, " ENTER with a DISK in drive   ", 3);
    panelLine(t, " Press ENTER to confirm       ", 5);
    panelLine(t, " Press ESC to exit            ", 6);
    if (t.readKey() == kEnter) return true;
    panelLine(t, std::string(30, ' '), 5);
    panelLine(t, "        Operation abort       ", 6);
    panelLine(t, "", 7);
    pauseSeconds(t, 2);
    return false;
}

// The image file of one capture. An image of that name that was there before is never
// replaced, written or deleted: its first write fails instead.
class ImageFile {
public:
    explicit ImageFile(std::string name) : name_(std::move(name)) {}
    ~ImageFile() { close(); }
    // 0, or the errno of a failed create. An existing file counts as created, unwritable.
    int create() {
        int fd = dosfs::createExclusive(name_);
        if (fd == -EEXIST) return 0;
        if (fd < 0) return -fd;
        fd_.reset(fd);
        ours_ = true;
        return 0;
    }
    // 0, or the errno when the file takes less than all of the buffer (EEXIST for a file that
    // was there before).
    int write(const std::vector<std::uint8_t>& buffer) {
        if (!fd_.valid()) return EEXIST;
        return fd::writeAll(fd_.get(), buffer.data(), buffer.size());
    }
    // Why a write failed, for the line below the screen.
    std::string writeFailure(int err) const {
        if (err == EEXIST)
            return name_ + ": a file of this name was there already and is left as it was; " +
                   "move it out of this folder to store the diskette";
        return name_ + ": " + std::strerror(err);
    }
    // False when closing reports that written data were lost.
    bool close() { return fd_.close() == 0; }
    void remove() {
        close();
        if (ours_) dosfs::remove(name_);
        ours_ = false;
    }

private:
    std::string name_;
    fd::UniqueFd fd_;
    bool ours_ = false;
};

// Waits at the operation panel until a usable diskette is in the drive; the track count, or
// none when the user refused.
std::optional<int> waitForDiskette(Terminal& t, DisketteDrive& drive) {
    for (;;) {
        if (!operationPanel(t)) return std::nullopt;
        if (testDiskette(drive) == diskstatus::NotReady) {
            panelLine(t, "    No Disk in Drive !    ", 5);
            panelLine(t, std::string(26, ' '), 6);
            beep(t, 650, 300);
            pauseSeconds(t, 2);
            continue;
        }
        if (std::optional<int> tracks = probeTracks(drive)) return tracks;
    }
}

// A sector that no read brought in: stored as zeros in the image.
struct LostSector {
    int track, head, sector;
};

constexpr int kSectorRounds = 3;

// After a failed read of a whole track side: every sector of it read on its own, up to three
// rounds, with a drive reset before the second and the third; each round reads again only the
// sectors that failed in the one before. The buffer ends up holding every sector that read, and
// zeros in place of those that never did, which are added to `lost`. True when none was lost.
bool rereadBySector(DisketteDrive& drive, const DiskGeometry& g, int track, int head,
                    std::vector<std::uint8_t>& buffer, std::vector<LostSector>& lost) {
    std::vector<int> missing;
    for (int sector = 1; sector <= g.sectors; ++sector) missing.push_back(sector);
    for (int round = 0; round < kSectorRounds && !missing.empty(); ++round) {
        if (round > 0) drive.reset();  // its status shows in the reads that follow
        std::vector<int> stillMissing;
        for (int sector : missing) {
            std::span<std::uint8_t> slot(buffer.data() + std::size_t(sector - 1) * kSectorBytes,
                                         kSectorBytes);
            if (drive.readSectors(track, head, sector, 1, slot) == diskstatus::Ok) continue;
            // A failed read may leave part of a transfer behind: the sector holds nothing read.
            std::fill(slot.begin(), slot.end(), 0);
            stillMissing.push_back(sector);
        }
        missing = std::move(stillMissing);
    }
    for (int sector : missing) lost.push_back({track, head, sector});
    return missing.empty();
}

// Lines on standard error. On the screen they start below its bottom row, which holds the
// title panel's frame, and scroll it up.
void writeBelow(Terminal& t, const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    if (t.streamIsTerminal(2)) {
        resetConsole(t);
        t.console().gotoXY(1, Console::kRows);
        t.console().write("\r\n");
    }
    for (const std::string& line : lines) t.writeStream(2, line);
}

// The sectors lost on standard error, one line for each run of neighbouring sectors of a track
// side, with the place of their zeros in the image, so that the user can tell which files of
// the diskette to distrust.
void nameLostSectors(Terminal& t, const DiskGeometry& g, const std::vector<LostSector>& lost) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < lost.size();) {
        const LostSector& first = lost[i];
        std::size_t end = i + 1;
        while (end < lost.size() && lost[end].track == first.track &&
               lost[end].head == first.head && lost[end].sector == lost[end - 1].sector + 1)
            ++end;
        const int last = lost[end - 1].sector;
        const auto u = [](int n) { return static_cast<std::uint64_t>(n); };
        const std::uint64_t from =
            ((u(first.track) * u(g.heads) + u(first.head)) * u(g.sectors) + u(first.sector - 1)) *
            kSectorBytes;
        const std::uint64_t to = from + u(last - first.sector + 1) * kSectorBytes - 1;
        const std::string sectors = last == first.sector
                                        ? printfText("sector %d", first.sector)
                                        : printfText("sectors %d-%d", first.sector, last);
        // At most 79 characters, so that a line takes one row of the screen.
        lines.push_back(
            printfText("tbimage: lost: track %d, head %d, %s (zeros at bytes %llu-%llu)\n",
                       first.track, first.head, sectors.c_str(),
                       static_cast<unsigned long long>(from), static_cast<unsigned long long>(to)));
        i = end;
    }
    writeBelow(t, lines);
}

int giveUp(Terminal& t, ImageFile& image) {
    pauseSeconds(t, 2);
    image.remove();
    setCursor(t, CursorShape::Normal);
    return kExitGaveUp;
}

}  // namespace

int runCapture(Terminal& t, DisketteDrive& drive, const CaptureRequest& request,
               const CommandRunner& runCommand) {
    showTitleScreen(t);
    std::optional<int> tracks = waitForDiskette(t, drive);
    if (!tracks) return kExitFailed;

    for (int row = 1; row <= 6; ++row) panelLine(t, "", row);
    showAt(t, 2, 1, printfText("MAX_Tracks : %d \n", *tracks));
    int sectors = probeSectors(drive);
    showAt(t, 2, 2, printfText("MAX_Sectors: %d \n", sectors));
    if (std::optional<std::string> type = diskTypeLine(sectors)) showAt(t, 2, 3, *type);

    const std::string geometryText = formatGeometry(request.drive, *tracks, sectors);
    const std::string imageName = imageNameFor(request.archiveName);
    // A name without a letter first makes no image, and a diskette larger than every image
    // geometry would make one that can never be written back: neither is read or stored.
    const std::uint64_t diskBytes = std::uint64_t{static_cast<unsigned>(*tracks)} * 2 *
                                    static_cast<unsigned>(std::max(sectors, 0)) * kSectorBytes;
    // Nor is a diskette that records more tracks or sectors than the drive can reach: its
    // image would be short.
    const std::string limit = drive.formatLimit();
    const char* refusal = !beginsWithLetter(request.archiveName) ? "Name must begin with a letter"
                          : !geometryForImageSize(diskBytes)     ? "Disk too large to be stored"
                          : !limit.empty()                       ? "Drive cannot read it whole"
                                                                 : nullptr;
    if (refusal) {
        showAt(t, 2, 4, refusal);
        showAt(t, 2, 5, "Nothing read, nothing stored");
        beep(t, 550, 350);
        pauseSeconds(t, 2);
        if (!limit.empty()) writeBelow(t, {"tbimage: " + limit + "\n"});
        setCursor(t, CursorShape::Normal);
        return kExitFailed;
    }

    std::optional<ReadGeometry> read = parseGeometry(t, geometryText);
    if (!read) return endAfterPause(t, kExitFailed);
    const DiskGeometry& g = read->geometry;
    std::vector<std::uint8_t>& buffer = read->trackBuffer;
    showAt(t, 2, 4, "Reading whole disk, wait ");
    setCursor(t, CursorShape::None);

    ImageFile image(imageName);
    if (int err = image.create()) {
        showAt(t, 2, 5, "open() failed\n");
        showAt(t, 2, 6, std::string(std::strerror(err)).substr(0, 29));
        return endAfterPause(t, kExitFailed);
    }

    unsigned errors = 0;
    std::vector<LostSector> lost;
    if (!resetDrive(t, drive)) return endAfterPause(t, kExitFailed);
    resetConsole(t);
    drawRuler(t);

    for (int track = 0; track <= g.lastTrack; ++track) {
        for (int head = 0; head < g.heads; ++head) {
            std::fill(buffer.begin(), buffer.end(), 0);
            std::uint8_t status = drive.readSectors(track, head, 1, g.sectors, buffer);
            useColours(t, kYellow, kBrown);
            showAt(t, 30, 19, printfText("Track %u, Head %u : 0x%2.2X\r", track + 1, head, status));
            if (status == diskstatus::BadSector || status == diskstatus::BadTrack) {
                showAt(
                    t, 30, 20,
                    status == diskstatus::BadSector ? " Bad Disk Sectors !" : " Bad Disk Tracks !");
                return giveUp(t, image);
            }
            // A side counts as failed only when some sector of it stayed unreadable.
            if (status != diskstatus::Ok && !rereadBySector(drive, g, track, head, buffer, lost) &&
                ++errors == kErrorLimit) {
                beep(t, 890, 250);
                showAt(t, 30, 20, "Aborted: Too many errors");
                return giveUp(t, image);
            }
            if (const int err = image.write(buffer)) {
                showAt(t, 30, 20, "write() failed\n");
                writeBelow(t, {"tbimage: " + image.writeFailure(err) + "\n"});
                return endAfterPause(t, kExitImageFile);
            }
        }
        drawBar(t, captureBarCells(track, g.lastTrack));
        if (checkKeyboard(t) == KeyCheck::Abort) return endAfterPause(t, kExitFailed);
    }

    useColours(t, kWhite, kBrown);
    if (errors) {
        // The archiver's picture covers this screen at once: lost track sides are told first.
        showAt(t, 30, 20, printfText("Copy Completed with %u errors", errors));
        // On the panel's lower edge, below the report: what the failed sides cost.
        showAt(t, 30, 21,
               printfText(" %zu sector%s lost ", lost.size(), lost.size() == 1 ? "" : "s"));
        pauseSeconds(t, 2);
    } else {
        showAt(t, 30, 20, "   Copy Complete  ! \n\n\r");
    }
    if (!image.close()) {
        showAt(t, 30, 20, "write() failed\n");
        return endAfterPause(t, kExitImageFile);
    }
    try {
        runCommand(&t, archiverCommand(request.archiveName, imageName));
    } catch (const ProgramEnd&) {
        image.remove();  // a signal passed on to the archiver ends this run too
        throw;
    }
    nameLostSectors(t, g, lost);
    image.remove();
    setCursor(t, CursorShape::Normal);
    return kExitFinished;
}

}  // namespace tb::diskimage
