// The two modes of tbimage: diskette to image (capture, which then hands the image to the
// archiver) and image to diskettes (restore), each one whole run on a terminal and a drive.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/diskette.h"
#include "platform/shell.h"

namespace tb {
class Terminal;
}

namespace tb::diskimage {

// Exit codes of tbimage.
constexpr int kExitFinished = 3, kExitFailed = 1, kExitImageFile = 2, kExitGaveUp = 254;

struct CaptureRequest {
    int drive = 0;            // 0 = A, 1 = B
    std::string archiveName;  // as given ("mydisk.lis")
};

// Capture: title screen, the operation panel until Enter and a usable diskette (Esc or any
// other key refuses), the probes, then every track side into "<name>.img" in the current
// directory, then "tbcrush a <archive> <image>" and the image deleted. A side whose read fails
// (other than 0x0A and 0x0B, which give up) is read again sector by sector, three rounds with a
// drive reset between them; it counts as a failed side only when a sector never read (stored as
// zeros). A count of failed track sides, with the number of sectors lost below it, stays shown
// for the 2-second pause before the archiver runs, and so does the message of every failure
// that ends the run; after the archiver the lost sectors are named on standard error. Returns
// the exit code: 3 done; 1 refused, stopped by Esc or Ctrl+C, an archive name that does not
// begin with a letter, a diskette whose image no geometry fits (beyond 1,763,328 bytes and not
// 2.88 MB) or that the drive cannot read whole (DisketteDrive::formatLimit, also said on
// standard error; in these three nothing is read and no archiver run), the image not
// creatable, an illegal geometry or a failed reset; 2 writing the image failed; 254 a
// bad-sector or bad-track status, or the 18th failed track side (image deleted).
int runCapture(Terminal& t, DisketteDrive& drive, const CaptureRequest& request,
               const CommandRunner& runCommand);

enum class Verify { On, Off };

struct RestoreRequest {
    std::string archiveName;  // its image is "<name up to the first dot>.img"
    int drive = 0;
    int copies = 0;  // 0 or less: no copy
    // On: every track side is read back after it is written and compared with the image.
    Verify verify = Verify::On;
};

// Off when the environment's TARNBOX_VERIFY is "off" (any case), else On.
Verify verifyFromEnvironment();

// Restore: for each copy, the panel, a target diskette large enough for the image's geometry,
// and one pass writing every track side (restarted from track 0 after a write-protected or
// missing diskette and Enter). With Verify::On each side written is read back at once; a read
// that fails or differs counts as a failed write of that side (its status shown, 0x10 for
// sectors that differ; 0x80 when the diskette is gone, which restarts the pass as for a write). A
// copy whose image has no geometry (larger than 1,763,328 bytes, and not of the 2.88 MB size) or
// whose name does not begin with a letter is reported as not made. The image is deleted at the end.
// The message of a failure that ends the run stays shown for the 2-second pause. Returns 3 when all
// copies are done or given up; 1 refused, stopped, the image missing, an illegal geometry or a
// failed reset; 2 reading the image failed; 254 the 18th failed track side of a copy (image
// deleted).
int runRestore(Terminal& t, DisketteDrive& drive, const RestoreRequest& request);

}  // namespace tb::diskimage
