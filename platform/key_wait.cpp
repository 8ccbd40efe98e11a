#include "platform/key_wait.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "platform/fd.h"
#include "platform/signals.h"

namespace tb {

namespace {

// Puts the terminal's saved mode back when it goes, also when ProgramEnd passes through.
class RawMode {
public:
    RawMode(int fd, const termios& saved) : fd_(fd), saved_(saved) {}
    ~RawMode() { ::tcsetattr(fd_, TCSAFLUSH, &saved_); }
    RawMode(const RawMode&) = delete;
    RawMode& operator=(const RawMode&) = delete;

private:
    int fd_;
    termios saved_;
};

constexpr int kSliceMs = 200;
constexpr int kSequenceMs = 50;

}  // namespace

int waitForKeyOnTerminal(std::string_view prompt) {
    fd::UniqueFd tty(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!tty) return errno;
    termios saved{};
    if (::tcgetattr(tty.get(), &saved) != 0) return errno;
    termios raw = saved;
    ::cfmakeraw(&raw);
    raw.c_oflag = saved.c_oflag;  // line feeds still return the carriage
    if (::tcsetattr(tty.get(), TCSANOW, &raw) != 0) return errno;
    RawMode restore(tty.get(), saved);
    fd::writeAll(tty.get(), prompt.data(), prompt.size());
    pollfd p{tty.get(), POLLIN, 0};
    for (;;) {
        endOnTermination();
        const int r = ::poll(&p, 1, kSliceMs);
        if (r < 0 && errno != EINTR) return errno;
        if (r > 0) break;
    }
    // The key, and the rest of its sequence when it sends one.
    unsigned char bytes[64];
    do {
        if (::read(tty.get(), bytes, sizeof bytes) <= 0) break;
    } while (::poll(&p, 1, kSequenceMs) > 0);
    fd::writeAll(tty.get(), "\r\n", 2);
    return 0;
}

}  // namespace tb
