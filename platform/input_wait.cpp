// Blocking waits for input that end on a signal, without a lost wake-up.
#include "platform/input_wait.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <initializer_list>

namespace tb {

InputWait waitForInput(int fd, const std::function<bool()>& signalled) {
    sigset_t held, before;
    sigemptyset(&held);
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&held, sig);
    ::sigprocmask(SIG_BLOCK, &held, &before);
    InputWait result = InputWait::Signal;
    if (!signalled()) {
        // ppoll lets the held signals in only while it waits.
        pollfd p{fd, POLLIN, 0};
        int ready = ::ppoll(&p, 1, nullptr, &before);
        if (ready > 0) {
            result = (p.revents & POLLNVAL) ? InputWait::Unusable : InputWait::Ready;
        } else if (ready < 0 && errno != EINTR) {
            result = InputWait::Unusable;
        }
    }
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    return result;
}

int readByte(int fd) {
    unsigned char byte = 0;
    ssize_t got = ::read(fd, &byte, 1);
    if (got == 1) return byte;
    if (got < 0 && errno == EINTR) return kInputSignal;
    return kInputEnd;
}

bool isTerminal(int fd) { return ::isatty(fd) == 1; }

fd::UniqueFd openControllingTerminal() {
    return fd::UniqueFd(::open("/dev/tty", O_RDONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
}

}  // namespace tb
