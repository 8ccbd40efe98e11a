// The signal set-up of a program that writes files which must never be left half-way: writes
// that fail report an error instead of ending the process, and the other signals that would
// end it silently take the way of SIGTERM (a flag, then the program's own cleanup).
#pragma once

namespace tb {

// SIGPIPE and SIGXFSZ are ignored, so that a closed pipe or a file size limit makes the write
// fail with EPIPE or EFBIG; SIGUSR1, SIGUSR2 and SIGALRM are raised again as SIGTERM. Call
// after installSignalFlags().
void installWriteSafeSignals();

}  // namespace tb
