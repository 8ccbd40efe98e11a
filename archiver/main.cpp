// tbcrush, the suite's archiver: creates and updates archives (A, U, M) and extracts, tests and
// prints their entries (E or X, T, P). Works with or without a terminal.
#include <cstdio>
#include <string>
#include <vector>

#include "archiver/driver.h"
#include "platform/program_frame.h"
#include "platform/signals.h"

namespace {

constexpr const char* kUsage =
    R"(Usage: tbcrush [COMMAND] [-SWITCHES...] ARCHIVE [BASE\] [NAMES...]
       tbcrush --help | --version

ARCHIVE gets ".LIS" when it has no extension; the reading commands take
wildcards in it. NAMES select files or entries (DOS wildcards; "*.*" when
none are given). Names use '\' or '/' between directories, and a name that
begins with '/' is absolute: tbcrush l /home/me/diskettes/games.lis

Commands (one letter, either case; a first word that is none means l):
  a     add the files, replacing their entries
  u     update: add files newer than their entries
  m     move: update, then delete the files added
  e, x  extract the entries (under BASE\ when given)
  t     test the entries' CRCs
  p     print the entries to standard output
  l     list the entries: name, sizes, ratio, date, attributes, method, CRC
  v     list them with the directory parts of their names
  f, d, s  accepted; they do nothing

Switches (after -; lower case only): a letter alone toggles it, +
turns it on, - off, 2 sets level 2.
  r  collect from subdirectories too (r2: whole subtrees); sets x
  p  extract only where the directory parts match
  x  store and extract directory parts
  m  ask no questions when extracting
  a  collect hidden, system and read-only files too
  c  no date comparison: add and extract whatever the dates
  n  no progress dots and ticks
  t  give the archive the date of its newest entry
  v  print through a pager: vCOMMAND (default less); v2 without the head
     and tail lines
  w  work folder for the temporary archive: wFOLDER
  k  a keyword (kTEXT), without effect

Environment:
  MOXEN  default switches (after - or /), read before the command line's
  TMP    work folder for the temporary archive (turns w on)

Exit codes:
  0  done; l, v, f and d always
  1  a CRC error, or a name that selected nothing
  2  a fatal error (the old archive is kept), Ctrl+C or a signal such as
     SIGTERM, SIGHUP or SIGQUIT (message 17), or an unknown --option
  3  the temporary archive could not be copied back over the archive
)";

}  // namespace

int main(int argc, char** argv) {
    // Ctrl+C (SIGINT) is the archiver's Ctrl-Break, and every other signal of the table the
    // way of SIGTERM: a flag taken at the next block, header, file or key wait, where the
    // cleanup of the error routine runs. A write into a closed pipe or past the file size
    // limit is a failed write (P into a closed pipe goes on; a file write is error 14).
    tb::ProgramSteps steps;
    steps.withoutTerminal = [](const std::string& error) {
        std::fprintf(stderr, "tbcrush: %s\n", error.c_str());
        return 2;
    };
    steps.body = [argc, argv](tb::Terminal& terminal) {
        const int code =
            tb::archiver::runArchiver(terminal, std::vector<std::string>(argv + 1, argv + argc));
        if (code != 0 && terminal.interactive() && terminal.streamIsTerminal(2) &&
            !tb::terminationRequested()) {
            // The report of a failure stays on the screen for two seconds: run by TARNBOX,
            // whose menu comes back at once, it would be gone before it could be read.
            try {
                terminal.delay(2000);
            } catch (const tb::ProgramEnd&) {
            }
        }
        return code;
    };
    return tb::runProgram(
        {"tbcrush", kUsage, "tbcrush [COMMAND] [-SWITCHES...] ARCHIVE [BASE\\] [NAMES...]", 2,
         tb::KeysNeeded::No},
        argc, argv, steps);
}
