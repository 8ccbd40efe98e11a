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
// Thrown to end a program from inside a wait; main catches it and returns code. The stack
// unwinds on the way, so the objects that own the terminal, parked notes and work files
// restore them in their destructors.
struct ProgramEnd {
    int code;
};

// When SIGTERM or SIGHUP has arrived: throws ProgramEnd{128 + signal}. Otherwise returns.
// Every wait of the terminal (key reads, delays, beeps, pauses) calls it; a program with files
// to clean up owns them in objects that do it on destruction, or checks terminationRequested()
// itself.
void endOnTermination();

// SIGWINCH as a flag, for the renderer: installResizeFlag() once, takeResize() clears it.
void installResizeFlag();
bool takeResize();

// While alive, SIGINT and SIGQUIT are ignored (around a child program). The ignoring is
// inherited through exec: a child that wants Ctrl+C resets SIGINT to SIG_DFL between fork and
// exec (the suite's programs install their own handlers anyway).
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
