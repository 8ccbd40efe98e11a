// The command runner: runs one of the suite's command lines without a POSIX shell.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tb {

class Terminal;

// The words of a command line, split at blanks (no quoting, no wildcard expansion).
std::vector<std::string> splitCommandLine(std::string_view line);

// Runs a command line and waits for it. "del <pattern>" is built in (DOS wildcards, current
// directory, no prompt). Any other first word names a program, looked up beside the running
// executable, then on PATH, and started with fork/exec; SIGINT and SIGQUIT are ignored until it
// ends. The terminal (may be null) is handed over and repainted afterwards.
// Returns the child's exit code, or -1 when it could not be started (the caller goes on).
int runCommandLine(Terminal* terminal, std::string_view line);

// Runs a user's own command through $SHELL -c (or /bin/sh); same handover. Exit code or -1.
int runUserCommand(Terminal* terminal, std::string_view line);

// The built-in "del": deletes the regular files of the current directory matching the DOS
// pattern. Returns how many were deleted.
int deleteMatching(std::string_view pattern);

// The directory of the running executable.
std::string executableDirectory();

}  // namespace tb
