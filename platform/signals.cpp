// Signals as flags, for the suite's cleanup outside the handlers.
#include "platform/signals.h"

#include <signal.h>

#include <atomic>

namespace tb {

namespace {

// Lock-free atomics: set in a handler on whichever thread takes the signal, read on any other
// (the archiver's coding may run on more than one thread).
std::atomic<int> interruptFlag{0};
std::atomic<int> terminationFlag{0};
std::atomic<int> resizeFlag{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void onInterrupt(int) { interruptFlag = 1; }
extern "C" void onTermination(int sig) { terminationFlag = sig; }
extern "C" void onResize(int) { resizeFlag = 1; }

// No SA_RESTART: a blocking read or poll returns with EINTR, so a key wait sees the flag.
void install(int sig, void (*handler)(int)) {
    struct sigaction sa {};
    sa.sa_handler = handler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = 0;
    ::sigaction(sig, &sa, nullptr);
}

}  // namespace

void installSignalFlags() {
    install(SIGINT, onInterrupt);
    install(SIGTERM, onTermination);
    install(SIGHUP, onTermination);
}

bool takeInterrupt() { return interruptFlag.exchange(0) != 0; }

bool terminationRequested() { return terminationFlag != 0; }
int terminationSignal() { return terminationFlag; }

void endOnTermination() {
    if (terminationFlag) throw ProgramEnd{128 + terminationFlag};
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
