// Signals ignored or turned into SIGTERM for programs that write files.
#include "platform/signal_setup.h"

#include <signal.h>

#include <initializer_list>

namespace tb {

namespace {

// raise() is async-signal-safe; the SIGTERM handler then sets its flag.
extern "C" void asTermination(int) { ::raise(SIGTERM); }

}  // namespace

void installWriteSafeSignals() {
    // No SA_RESTART, as for the flags: a blocked read or wait returns and sees SIGTERM's flag.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    struct sigaction forward = ignore;
    forward.sa_handler = asTermination;
    for (int sig : {SIGPIPE, SIGXFSZ}) ::sigaction(sig, &ignore, nullptr);
    for (int sig : {SIGUSR1, SIGUSR2, SIGALRM}) ::sigaction(sig, &forward, nullptr);
}

}  // namespace tb
