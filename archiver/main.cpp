// tbcrush, the suite's archiver: creates and updates archives (A, U, M) and extracts, tests and
// prints their entries (E or X, T, P). Works with or without a terminal.
#include <cstdio>
#include <string>
#include <vector>

#include "archiver/driver.h"
#include "platform/signal_setup.h"
#include "platform/signals.h"
#include "platform/terminal.h"

int main(int argc, char** argv) {
    // Ctrl+C (SIGINT) is the archiver's Ctrl-Break: a flag taken at the next block, header, file
    // or key wait, where the cleanup of the error routine runs.
    tb::installSignalFlags();
    // Failures on the standard output are not reported (P into a closed pipe goes on), a file
    // size limit is a failed write (error 14), and no other signal may end an update half-way
    // without the cleanup.
    tb::installWriteSafeSignals();
    std::string error;
    std::unique_ptr<tb::Terminal> terminal = tb::openTerminal(tb::KeysNeeded::No, error);
    if (!terminal) {
        std::fprintf(stderr, "tbcrush: %s\n", error.c_str());
        return 2;
    }
    std::vector<std::string> args(argv + 1, argv + argc);
    int code = tb::archiver::runArchiver(*terminal, args);
    terminal->shutdown();
    return code;
}
