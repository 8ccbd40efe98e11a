// Signals as flags: handlers only record what arrived; the programs act on it at their next
// block, header, file or key wait. SIGTERM and SIGHUP also restore the terminal on the way out.
#pragma once

namespace tb {

// Installs flag-setting handlers for SIGINT, SIGTERM and SIGHUP (SIGQUIT is left alone).
void installSignalFlags();
// Ctrl+C (SIGINT) arrived since the last call; clears the flag.
bool takeInterrupt();
// SIGTERM or SIGHUP arrived (the flag stays set).
bool terminationRequested();
// The number of the terminating signal that arrived, or 0.
int terminationSignal();

// While alive, SIGINT and SIGQUIT are ignored (around a child program).
class IgnoreInterrupts {
public:
    IgnoreInterrupts();
    ~IgnoreInterrupts();
    IgnoreInterrupts(const IgnoreInterrupts&) = delete;
    IgnoreInterrupts& operator=(const IgnoreInterrupts&) = delete;

private:
    struct Saved;
    Saved* saved_;
};

}  // namespace tb
