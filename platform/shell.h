// The command runner: runs one of the suite's command lines without a POSIX shell.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tb {

class Terminal;

// The words of a command line, split at blanks (no quoting, no wildcard expansion).
std::vector<std::string> splitCommandLine(std::string_view line);

// Runs a command line and waits for it. "del <pattern>..." is built in (any case; DOS
// wildcards, current directory, no prompt, no handover): 0, or 1 when a pattern is missing or
// a matching file could not be deleted. Any other first word names a program, looked up beside
// the running executable, then on PATH (a word with '/' is taken as a path), and started with
// fork/exec, the other words as its arguments exactly as they stand; SIGINT and SIGQUIT are
// ignored until it ends and set back to default in the child, and kRunByCallerVariable
// (platform/terminal.h) is set in its environment. The terminal (may be null) is
// suspended before and resumed (repainted in full) after. An empty line does nothing (0).
// Returns the child's exit code (128 + signal when it was killed), or -1 when it could not be
// started (the caller goes on). A terminating signal (platform/signals.h) that arrives while
// the child runs is passed on to it; once the child has ended and the terminal is back,
// ProgramEnd{128 + signal} is thrown, and so it is at once when the signal came before the
// call: nothing further is started, the program ends on its own way out. Messages ("no such
// program", "cannot delete") go through the terminal's standard error stream (into the screen at
// the cursor, as the DOS interpreter wrote them), or to standard error when the terminal is null.
int runCommandLine(Terminal* terminal, std::string_view line);

// How a program runs the suite's command lines: runCommandLine in the programs; tests pass their
// own to see the lines or to stand in for a child.
using CommandRunner = std::function<int(Terminal*, std::string_view)>;

// Runs a user's own command through $SHELL -c (or /bin/sh when SHELL is unset or empty), with
// kRunByCallerVariable taken out of its environment; same
// handover and the same passing on of signals. An empty line does nothing (0). Exit code, or
// -1 when the shell cannot be started.
int runUserCommand(Terminal* terminal, std::string_view line);

// The built-in "del": deletes the files matching the DOS pattern (a directory part is allowed;
// without one, the current directory), as a search with attribute mask 0 finds them: hidden
// and system files and directories are never deleted, read-only files stay; names that differ
// from another only by case are deleted too, each under its own spelling. Returns how many
// were deleted.
int deleteMatching(std::string_view pattern);

// The directory of the running executable.
std::string executableDirectory();

}  // namespace tb
