// tbnotes: the notes editor.
#include <cstdio>
#include <optional>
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
    "The file is a DOS name of up to 8 characters and a 3-character extension\n"
    "(logofile, notes.txt), in the current folder or after a folder part\n"
    "(sub/notes.txt); other names, folders and files it cannot read are refused.\n"
    "An empty name ('') asks for one first.\n"
    "\n"
    "Environment:\n"
    "  SHELL               the shell of Ctrl+C and prefix C (default /bin/sh)\n"
    "  TMPDIR              folder of the block's work file (default /tmp)\n"
    "  TARNBOX_TIME_SCALE  waits and beeps; TARNBOX_SOUND=off silences them\n"
    "\n"
    "Exit codes: 0 after the edit; 1 for a refused name or file, an unknown option,\n"
    "or without a terminal of 80 x 25; 128 + N after signal N (SIGTERM, SIGHUP,\n"
    "SIGQUIT ...), the text left as it was last saved.\n";
}

int main(int argc, char** argv) {
    using namespace tb;
    const notes::Options options =
        notes::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    ProgramSteps steps;
    // A name the editor could not save back under, or a file it could not read whole, is
    // refused before the screen opens, so that nothing is typed into it.
    steps.beforeTerminal = [&options]() -> std::optional<int> {
        const std::optional<notes::Refusal> refused = notes::refusalOf(options.fileName);
        if (!refused || options.fileName.empty()) return std::nullopt;
        std::fprintf(
            stderr, "tbnotes: %s: %s.\n%s\n", options.fileName.c_str(), refused->reason.c_str(),
            refused->nameRule ? std::string(notes::kNamesThatWork).c_str()
                              : "tbnotes edits only a file it can read whole and save back.");
        return 1;
    };
    steps.body = [&options](Terminal& terminal) {
        notes::Editor editor(terminal, options);
        return editor.run();
    };
    return runProgram({"tbnotes", kUsage, "tbnotes [-+N] [-tN] [file]"}, argc, argv, steps);
}
