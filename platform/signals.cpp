// Signals as flags, for the suite's cleanup outside the handlers, and the one table of what
// each program does with every signal that would end it.
#include "platform/signals.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <string>

namespace tb {

namespace {

// Lock-free atomics: set in a handler on whichever thread takes the signal, read on any other
// (the archiver's coding may run on more than one thread).
std::atomic<int> interruptFlag{0};
std::atomic<int> terminationFlag{0};
std::atomic<int> resizeFlag{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The first terminating signal is the one the program ends with.
void noteTermination(int sig) {
    int none = 0;
    terminationFlag.compare_exchange_strong(none, sig);
}

extern "C" void onInterrupt(int) { interruptFlag = 1; }
extern "C" void onTermination(int sig) { noteTermination(sig); }
extern "C" void onResize(int) { resizeFlag = 1; }

// A write past a closed pipe or the file size limit raises the signal as if this process had
// sent it to itself (SI_USER from its own pid); the write then fails with EPIPE or EFBIG,
// which the program reports. Only a signal sent by someone else ends the program.
extern "C" void onTerminationUnlessOwn(int sig, siginfo_t* info, void*) {
    if (info != nullptr && info->si_code == SI_USER && info->si_pid == ::getpid()) return;
    noteTermination(sig);
}

// No SA_RESTART: a blocking read or poll returns with EINTR, so a key wait sees the flag.
void install(int sig, void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    ::sigaction(sig, &sa, nullptr);
}

void installWithInfo(int sig, void (*handler)(int, siginfo_t*, void*)) {
    struct sigaction sa {};
    sa.sa_sigaction = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_SIGINFO;
    ::sigaction(sig, &sa, nullptr);
}

std::vector<SignalRule> makeTable() {
    using enum SignalAction;
    std::vector<SignalRule> table = {
        {SIGHUP, "SIGHUP", Terminate},       {SIGINT, "SIGINT", Interrupt},
        {SIGQUIT, "SIGQUIT", Terminate},     {SIGILL, "SIGILL", Default},
        {SIGTRAP, "SIGTRAP", Default},       {SIGABRT, "SIGABRT", Default},
        {SIGBUS, "SIGBUS", Default},         {SIGFPE, "SIGFPE", Default},
        {SIGUSR1, "SIGUSR1", Terminate},     {SIGSEGV, "SIGSEGV", Default},
        {SIGUSR2, "SIGUSR2", Terminate},     {SIGPIPE, "SIGPIPE", TerminateUnlessOwnWrite},
        {SIGALRM, "SIGALRM", Terminate},     {SIGTERM, "SIGTERM", Terminate},
#ifdef SIGSTKFLT
        {SIGSTKFLT, "SIGSTKFLT", Terminate},
#endif
        {SIGXCPU, "SIGXCPU", Terminate},     {SIGXFSZ, "SIGXFSZ", TerminateUnlessOwnWrite},
        {SIGVTALRM, "SIGVTALRM", Terminate}, {SIGPROF, "SIGPROF", Terminate},
        {SIGPOLL, "SIGPOLL", Terminate},
#ifdef SIGPWR
        {SIGPWR, "SIGPWR", Terminate},
#endif
        {SIGSYS, "SIGSYS", Default},
    };
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
        table.push_back({sig, "SIGRTMIN+" + std::to_string(sig - SIGRTMIN), Terminate});
    return table;
}

}  // namespace

const std::vector<SignalRule>& signalTable() {
    static const std::vector<SignalRule> table = makeTable();
    return table;
}

void installProgramSignals() {
    for (const SignalRule& rule : signalTable()) {
        switch (rule.action) {
            case SignalAction::Interrupt:
                install(rule.number, onInterrupt);
                break;
            case SignalAction::Terminate:
                install(rule.number, onTermination);
                break;
            case SignalAction::TerminateUnlessOwnWrite:
                installWithInfo(rule.number, onTerminationUnlessOwn);
                break;
            case SignalAction::Default:
                break;
        }
    }
}

bool takeInterrupt() { return interruptFlag.exchange(0) != 0; }

bool terminationRequested() { return terminationFlag != 0; }
int terminationSignal() { return terminationFlag; }

void endOnTermination() {
    if (const int sig = terminationFlag) throw ProgramEnd{128 + sig};
}

void installResizeFlag() { install(SIGWINCH, onResize); }

bool takeResize() { return resizeFlag.exchange(0) != 0; }

struct IgnoreInterrupts::Saved {
    struct sigaction interrupt {};
    struct sigaction quit {};
};

IgnoreInterrupts::IgnoreInterrupts() : saved_(new Saved) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGINT, &ignore, &saved_->interrupt);
    ::sigaction(SIGQUIT, &ignore, &saved_->quit);
}

IgnoreInterrupts::~IgnoreInterrupts() {
    ::sigaction(SIGINT, &saved_->interrupt, nullptr);
    ::sigaction(SIGQUIT, &saved_->quit, nullptr);
    delete saved_;
}

}  // namespace tb
