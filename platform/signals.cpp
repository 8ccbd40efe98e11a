// Signals as flags, for the suite's cleanup outside the handlers.
#include "platform/signals.h"

#include <signal.h>

#include <cstdlib>

namespace tb {

namespace {

volatile sig_atomic_t interruptFlag = 0;
volatile sig_atomic_t terminationFlag = 0;
volatile sig_atomic_t resizeFlag = 0;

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

bool takeInterrupt() {
    if (!interruptFlag) return false;
    interruptFlag = 0;
    return true;
}

bool terminationRequested() { return terminationFlag != 0; }
int terminationSignal() { return terminationFlag; }

void exitOnTermination() {
    if (terminationFlag) std::exit(128 + terminationFlag);
}

void installResizeFlag() { install(SIGWINCH, onResize); }

bool takeResize() {
    if (!resizeFlag) return false;
    resizeFlag = 0;
    return true;
}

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
