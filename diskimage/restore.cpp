// Image to diskettes: for each copy the panel, the target checks, the pass over every track
// side (each side read back after it is written, unless the user turned that off) with its
// write-protection and no-disk restarts, the partial copy and the reports.
#include <algorithm>
#include <cstring>

#include "diskimage/geometry.h"
#include "diskimage/screen.h"
#include "diskimage/transfer.h"
#include "panels/panels.h"
#include "platform/ascii.h"
#include "platform/dosfs.h"
#include "platform/fd.h"
#include "platform/keys.h"
#include "platform/terminal.h"

namespace tb::diskimage {

namespace {

// Copies one image file onto a series of diskettes. For each copy the image's size gives the
// geometry, which sets both the smallest acceptable diskette and the track buffer, so it is worked
// out before the user is asked for a disk. The image is then opened again and passed with that
// buffer to the write pass, whose result says whether to report, go on to the next copy or end the
// run. The image is deleted after the last copy or at the error limit; the other early exits leave
// it in place.
constexpr int kErrorLimit = 18;

// Any key but Enter at a prompt ends the run.
bool confirmed(Terminal& t) {
    if (t.readKey() == kEnter) return true;
    panelLine(t, "", 5);
    panelLine(t, "        Operation abort       ", 6);
    panelLine(t, "", 7);
    // A refusal can also come in the middle of a transfer, when the cursor is hidden, so it is
    // made visible here.
    setCursor(t, CursorShape::Normal);
    return false;
}

void insertPrompt(Terminal& t, bool firstTime) {
    panelLine(t, "", 4);
    panelLine(t, firstTime ? " Insert a Disk                " : " insert a Disk                ",
              5);
    panelLine(t, " press ENTER to confirm       ", 6);
    panelLine(t, firstTime ? " Press ESC to exit            " : " press ESC to exit            ",
              7);
}

// Refused comes only from a key other than Enter. A missing, unreadable or too small diskette is
// not a result but leads to another prompt.
enum class Wait { Ready, Refused };

// Waits until a diskette at least as large as the image's geometry is in the drive.
Wait waitForTarget(Terminal& t, DisketteDrive& drive, const DiskGeometry& g) {
    // Each round begins by waiting for a key, so a failed check cannot spin without the user, and
    // each retry offers a way out.
    for (;;) {
        beep(t, 450, 300);
        if (!confirmed(t)) return Wait::Refused;
        if (testDiskette(drive) == diskstatus::NotReady) {
            t.console().gotoXY(2, 4);
            beep(t, 450, 250);
            t.console().write("  No Disk In Drive !   ");
            pauseSeconds(t, 2);
            // Blanks exactly the 23 characters of the message. The prompt in rows 5 to 7 is still
            // there, so it need not be drawn again.
            showAt(t, 2, 4, std::string(23, ' '));
            continue;
        }
        std::optional<int> tracks = probeTracks(drive);
        // The prompt rows are cleared only after this test, so the next round still shows them.
        if (!tracks) continue;
        for (int row = 4; row <= 7; ++row) panelLine(t, "", row);
        showAt(t, 2, 5, printfText("Disk Tracks : %d  ", *tracks));
        int sectors = probeSectors(drive);
        showAt(t, 2, 6, printfText("Disk Sectors: %d \n", sectors));
        pauseSeconds(t, 2);
        // The probe gives a count while lastTrack counts from 0. For an image with lastTrack 79, a
        // diskette of 80 tracks passes (79 >= 79) and one of 40 does not (39 < 79).
        if (*tracks - 1 >= g.lastTrack && sectors >= g.sectors) return Wait::Ready;
        panelLine(t, " Target Disk insufficient !   ", 7);
        pauseSeconds(t, 2);
        // The probe results have overwritten the prompt, so it must be drawn again before the next
        // wait.
        insertPrompt(t, false);
    }
}

// A copy that cannot be made from this image: said on the panel, then the next copy.
void reportNotMade(Terminal& t, const RestoreRequest& r, int copy, std::string_view reason) {
    showAt(t, 2, 1, "Source   :  " + asciiUpper(r.archiveName));
    showAt(t, 2, 3, reason);
    showAt(t, 2, 5, printfText("Copy %d of %d not made", copy, r.copies));
    beep(t, 550, 350);
    pauseSeconds(t, 2);
}

// Done means the pass went through the whole geometry, Partial that the image ended before it did,
// and Exit that the whole run is over, not just this copy.
enum class Pass { Done, Partial, Exit };

// The exit code counts only with Pass::Exit. The error count covers the whole copy: a restarted
// pass adds to it and does not begin again at 0.
struct PassResult {
    Pass outcome = Pass::Done;
    int exitCode = 0;
    unsigned errors = 0;
};

// Reads a track side just written back from the diskette and compares it with what was
// written: the status of the read, or 0x10 (data not read back intact) when the sectors read
// differ. A diskette taken out shows as 0x80, as it would on the next write.
std::uint8_t readBack(DisketteDrive& drive, const DiskGeometry& g, int track, int head,
                      const std::vector<std::uint8_t>& written, std::vector<std::uint8_t>& back) {
    // Without this, bytes left from the side before could be compared in place of any that this
    // read did not deliver.
    std::fill(back.begin(), back.end(), 0);
    std::uint8_t status = drive.readSectors(track, head, 1, g.sectors, back);
    if (status != diskstatus::Ok) return status;
    return std::memcmp(back.data(), written.data(), g.trackSideBytes()) == 0 ? diskstatus::Ok
                                                                             : diskstatus::CrcError;
}

// One copy's transfer: every track side from the image onto the diskette.
PassResult writeCopy(Terminal& t, DisketteDrive& drive, const DiskGeometry& g,
                     std::vector<std::uint8_t>& buffer, int imageFd, const std::string& imageName,
                     int copy, int copies, Verify verify) {
    PassResult result;
    // Given the size of the track buffer once and reused for each side; it stays empty when
    // nothing is read back.
    std::vector<std::uint8_t> back(verify == Verify::On ? buffer.size() : 0);
    // Runs once unless a diskette has to be changed or unprotected. The pass then begins again at
    // track 0, because the diskette now in the drive may hold none of the tracks written so far.
    bool restart = true;
    while (restart) {
        restart = false;
        // The descriptor keeps its position between passes. Without the rewind, a restarted pass
        // would put a later part of the image on track 0.
        if (fd::seekTo(imageFd, 0) != 0) {
            showAt(t, 30, 20, "read() failed");
            return {Pass::Exit, endAfterPause(t, kExitImageFile), result.errors};
        }
        for (int track = 0; track <= g.lastTrack && !restart; ++track) {
            for (int head = 0; head < g.heads && !restart; ++head) {
                // The last read may fill only part of the buffer. The rest of that side is then
                // written as zeros and not as data from the side before.
                std::fill(buffer.begin(), buffer.end(), 0);
                std::size_t got = 0;
                if (fd::readUpTo(imageFd, buffer.data(), buffer.size(), got) != 0) {
                    showAt(t, 30, 20, "read() failed");
                    return {Pass::Exit, endAfterPause(t, kExitImageFile), result.errors};
                }
                // The image ended on or before the previous side. With an image of one and a half
                // sides, the first side is written whole, the second is padded with zeros, and the
                // third read gets 0 bytes and ends the copy here.
                if (got == 0) {
                    t.console().gotoXY(30, 19);
                    beep(t, 890, 200);
                    useColours(t, kWhite, kBrown);
                    t.console().write("    Partial Copy Complete ! ");
                    showAt(t, 30, 20, printfText("    %d copies of total: %d  ", copy, copies));
                    pauseSeconds(t, 2);
                    result.outcome = Pass::Partial;
                    return result;
                }
                std::uint8_t status = drive.writeSectors(track, head, 1, g.sectors, buffer);
                // A side that does not read back as written is a failed write of that side.
                if (status == diskstatus::Ok && verify == Verify::On)
                    status = readBack(drive, g, track, head, buffer, back);
                useColours(t, kYellow, kBrown);
                // Tracks are shown counting from 1 but heads from 0, so the first side appears as
                // Track 1, Head 0.
                showAt(t, 30, 19,
                       printfText("   Track %u, Head %u : 0x%2.2X\r", track + 1, head, status));
                if (status == diskstatus::Ok) continue;
                // The user can put these two right, so they ask for a diskette and are not counted
                // as errors. A status from reading back comes through here too.
                if (status == diskstatus::WriteProtected || status == diskstatus::NotReady) {
                    beep(t, 450, 250);
                    showAt(t, 30, 19,
                           status == diskstatus::WriteProtected ? "  Disk write protected ! "
                                                                : " No Disk in Drive ! ");
                    showAt(t, 30, 20, "Insert Disk and press ENTER");
                    if (!confirmed(t))
                        return {Pass::Exit, endAfterPause(t, kExitFailed), result.errors};
                    // Covers the 27 characters of the request, so that it does not stay on the
                    // screen during the new pass.
                    showAt(t, 30, 20, std::string(27, ' '));
                    setCursor(t, CursorShape::None);
                    // Both for loops test this flag, so the rest of the pass is skipped and the
                    // while loop starts it again.
                    restart = true;
                    continue;
                }
                // The count rises by one per failed side, so the test for equality cannot miss the
                // limit. The first 17 failures let the pass go on to the next side.
                if (++result.errors == kErrorLimit) {
                    showAt(t, 30, 20, "Copy aborted: Too many errors\n");
                    beep(t, 980, 250);
                    pauseSeconds(t, 2);
                    dosfs::remove(imageName);
                    setCursor(t, CursorShape::Normal);
                    return {Pass::Exit, kExitGaveUp, result.errors};
                }
            }
            // Leaves before the bar is drawn for a track that was not completed.
            if (restart) break;
            // The bar and the keyboard are served once per track, after its last head, so Esc
            // takes effect between tracks and not within one.
            drawBar(t, restoreBarCells(track, g.lastTrack));
            if (checkKeyboard(t) == KeyCheck::Abort)
                return {Pass::Exit, endAfterPause(t, kExitFailed), result.errors};
        }
    }
    return result;
}

}  // namespace

int runRestore(Terminal& t, DisketteDrive& drive, const RestoreRequest& r) {
    const std::string imageName = imageNameFor(r.archiveName);
    // With 0 or fewer copies the body never runs, and control goes straight to deleting the image
    // and the finished code.
    for (int copy = 1; copy <= r.copies; ++copy) {
        resetConsole(t);
        t.console().clearWindow();
        showTitleScreen(t);
        drawPanel(t, 28, 13, 60, 21, kBrown);
        for (int row : {1, 2, 3, 5, 6}) panelLine(t, "", row);

        std::uint64_t imageSize = 0;
        {
            int fd = dosfs::openRead(imageName);
            if (fd < 0) {
                showAt(t, 2, 3, " Image file open failed ! ");
                // The name of the image looked for, so the user knows which file is missing.
                showAt(t, 2, 4, (" " + imageName).substr(0, 29));
                return endAfterPause(t, kExitFailed);
            }
            // Closes the file at the end of this block. Only its size is needed now, and no
            // descriptor stays open while the user changes diskettes.
            fd::UniqueFd file(fd);
            std::optional<std::uint64_t> size = fd::sizeOf(file.get());
            if (!size) {
                showAt(t, 2, 3, " filelength failed.\n");
                return endAfterPause(t, kExitFailed);
            }
            imageSize = *size;
        }

        // Without a geometry only this copy is given up. The loop goes on, so each later copy
        // looks at the file again.
        std::optional<ImageGeometry> sized = geometryForImageSize(imageSize);
        if (!sized) {
            reportNotMade(t, r, copy, "Image too large for a disk");
            continue;
        }
        if (!beginsWithLetter(imageName)) {
            reportNotMade(t, r, copy, "Name must begin with a letter");
            continue;
        }
        std::optional<ReadGeometry> read =
            parseGeometry(t, (r.drive == 1 ? "1:" : "0:") + sized->text);
        if (!read) return endAfterPause(t, kExitFailed);
        // A reference into read, which also owns the track buffer, so read must live until
        // writeCopy has returned.
        const DiskGeometry& g = read->geometry;
        showAt(t, 2, 1, "Source   :  " + asciiUpper(r.archiveName));
        showAt(t, 2, 2,
               printfText("Target   :  Drive %c [%u:%u:%u]", r.drive == 1 ? 'B' : 'A',
                          unsigned{g.lastTrack} + 1, unsigned{g.heads}, unsigned{g.sectors}));
        showAt(t, 2, 3, printfText("DISK SIZE:  %s\n", sized->label.c_str()));
        insertPrompt(t, true);

        if (waitForTarget(t, drive, g) == Wait::Refused) return endAfterPause(t, kExitFailed);

        panelLine(t, " Restoring data to Disk, wait ", 4);
        for (int row = 5; row <= 7; ++row) panelLine(t, "", row);
        // Owned by this round of the loop and closed when the round ends or returns; writeCopy
        // only borrows the descriptor.
        fd::UniqueFd image(dosfs::openRead(imageName));
        if (!image) {
            showAt(t, 2, 5, "open() failed\n");
            return endAfterPause(t, kExitFailed);
        }

        if (!resetDrive(t, drive)) return endAfterPause(t, kExitFailed);
        // The pass writes to rows 19 and 20 and the ruler to row 11, none of which fit in the
        // panel's 9 rows, so the panel has to be left first.
        resetConsole(t);
        drawRuler(t);
        setCursor(t, CursorShape::None);
        useColours(t, kYellow, kBrown);

        PassResult pass = writeCopy(t, drive, g, read->trackBuffer, image.get(), imageName, copy,
                                    r.copies, r.verify);
        // Each path that gives Exit has already paused and restored the cursor, so the code is
        // returned as it is.
        if (pass.outcome == Pass::Exit) return pass.exitCode;
        // The partial copy has already shown its own message and pause.
        if (pass.outcome == Pass::Partial) continue;

        useColours(t, kWhite, kBrown);
        // Here the count is between 1 and 17; a copy with failed sides still counts as made.
        if (pass.errors != 0) {
            showAt(t, 30, 19, printfText("Copy Completed with %u errors", pass.errors));
            showAt(t, 30, 20, printfText("    %d copies of total: %d", copy, r.copies));
        } else {
            showAt(t, 30, 19, "        Copy Complete!     ");
            showAt(t, 30, 20, printfText("     %d copies of total: %d ", copy, r.copies));
        }
        pauseSeconds(t, 2);
    }

    // Each copy opens the image by name, so it can go only after the last one.
    if (dosfs::exists(imageName)) dosfs::remove(imageName);
    setCursor(t, CursorShape::Normal);
    resetConsole(t);
    t.console().clearWindow();
    return kExitFinished;
}

}  // namespace tb::diskimage
