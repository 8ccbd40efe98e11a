// Signals as flags: handlers only record what arrived; the programs act on it at their next
// block, header, file or key wait. One table says what every program of the suite does with
// each signal whose default action would end it.
#pragma once

#include <string>
#include <vector>

namespace tb {

// What a program does with a signal.
enum class SignalAction {
    // Ctrl+C: a flag that the program takes when it looks (takeInterrupt).
    Interrupt,
    // The program's SIGTERM path: a flag, then ProgramEnd{128 + N} at the next wait, so the
    // terminal is restored, parked notes given back and work files removed on the way out.
    Terminate,
    // SIGPIPE and SIGXFSZ: raised by a write of this process itself, nothing happens (the write
    // fails with EPIPE or EFBIG and the program reports it); sent by another process, Terminate.
    TerminateUnlessOwnWrite,
    // Left at the system's default: the synchronous faults (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
    // SIGTRAP, SIGABRT, SIGSYS), after which the program cannot go on to any cleanup.
    Default,
};

struct SignalRule {
    int number;
    std::string name;  // "SIGTERM", "SIGRTMIN+3"
    SignalAction action;
};

// Every signal whose default action ends the process, but SIGKILL and SIGSTOP, which cannot be
// caught: the named ones in number order, then the real-time signals SIGRTMIN..SIGRTMAX
// (Terminate).
const std::vector<SignalRule>& signalTable();

// Installs the table's handlers (no SA_RESTART: a blocking read, poll or wait returns with
// EINTR and sees the flag). Every program calls it first, before it opens its terminal; calling
// it again changes nothing.
void installProgramSignals();

// Ctrl+C (SIGINT) arrived since the last call; clears the flag.
bool takeInterrupt();
// A signal of the Terminate kind arrived (the flag stays set).
bool terminationRequested();
// The number of the terminating signal that arrived first, or 0.
int terminationSignal();
// Thrown to end a program from inside a wait; main catches it and returns code. The stack
// unwinds on the way, so the objects that own the terminal, parked notes and work files
// restore them in their destructors.
struct ProgramEnd {
    int code;
};

// When a terminating signal has arrived: throws ProgramEnd{128 + signal}. Otherwise returns.
// Every wait of the terminal (key reads, delays, beeps, pauses) calls it; a program with files
// to clean up owns them in objects that do it on destruction, or checks terminationRequested()
// itself.
void endOnTermination();

// SIGWINCH as a flag, for the renderer: installResizeFlag() once, takeResize() clears it.
void installResizeFlag();
bool takeResize();

// While alive, SIGINT and SIGQUIT are ignored (around a child program: the keyboard sends them
// to the child and to us alike). The ignoring is inherited through exec: a child that wants
// Ctrl+C resets SIGINT to SIG_DFL between fork and exec (the suite's programs install their own
// handlers anyway).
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
