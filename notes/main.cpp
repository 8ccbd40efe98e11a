// tbnotes: the notes editor.
#include <cstdio>
#include <string>
#include <vector>

#include "notes/editor.h"
#include "platform/program_frame.h"

namespace {
constexpr const char* kUsage =
    "Usage: tbnotes [-+N] [-tN] [file]\n"
    "Edits a notes file (\"Notes\" when none is named) full screen.\n"
    "  -+N  start on line N\n"
    "  -tN  tab width N (default 8)\n"
    "Ctrl+Z or Esc saves and ends; F1 shows help.\n"
    "\n"
    "Environment:\n"
    "  SHELL               the shell of Ctrl+C and prefix C (default /bin/sh)\n"
    "  TMPDIR              folder of the block's work file (default /tmp)\n"
    "  TARNBOX_TIME_SCALE  waits and beeps; TARNBOX_SOUND=off silences them\n"
    "\n"
    "Exit codes: 0 after the edit; 1 without a terminal of 80 x 25 or for an unknown\n"
    "option; 128 + N after signal N (SIGTERM, SIGHUP, SIGQUIT ...), the text left as\n"
    "it was last saved.\n";
}

int main(int argc, char** argv) {
    using namespace tb;
    ProgramSteps steps;
    steps.body = [argc, argv](Terminal& terminal) {
        notes::Editor editor(
            terminal, notes::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc)));
        return editor.run();
    };
    return runProgram({"tbnotes", kUsage, "tbnotes [-+N] [-tN] [file]"}, argc, argv, steps);
}
