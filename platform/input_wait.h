// Waiting for input without a timeout: until a byte (or the end of the input) is there, or one
// of the signals that the programs act on arrives. The signals are held back while the caller
// looks at its flags, so one that comes just before the wait still ends it.
#pragma once

#include <functional>

#include "platform/fd.h"

namespace tb {

enum class InputWait {
    Ready,     // input, or its end, is there to be read
    Signal,    // signalled() answered true, or a signal arrived during the wait
    Unusable,  // fd cannot be waited on
};

// Asks signalled() with SIGINT, SIGTERM and SIGHUP held back; when it answers false, blocks
// until fd is readable or a signal arrives.
InputWait waitForInput(int fd, const std::function<bool()>& signalled);

inline constexpr int kInputEnd = -1;     // readByte: the end of the input, or a failed read
inline constexpr int kInputSignal = -2;  // readByte: a signal came before the byte

// Reads one byte from fd: 0 to 255, kInputEnd or kInputSignal.
int readByte(int fd);

// True when fd is a terminal.
bool isTerminal(int fd);

// The controlling terminal opened for waiting on its input (the renderer reads it); not valid
// when the process has none.
fd::UniqueFd openControllingTerminal();

}  // namespace tb
