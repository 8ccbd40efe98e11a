// tbnotes: the notes editor.
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "notes/editor.h"
#include "panels/panels.h"
#include "platform/program_frame.h"
#include "platform/terminal.h"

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
    std::string refusal;  // why the file is refused, with the names that work; "" when it is not
    ProgramSteps steps;
    // A name the editor could not save back under, or a file it could not read whole, is
    // refused before the editor opens, so that nothing is typed into it. Run by hand, the
    // refusal goes to standard error before any screen. Run by TARNBOX, whose screen comes back
    // at once and would hide it, it is shown on the terminal for a pause instead.
    steps.beforeTerminal = [&options, &refusal]() -> std::optional<int> {
        const std::optional<notes::Refusal> refused = notes::refusalOf(options.fileName);
        if (!refused || options.fileName.empty()) return std::nullopt;
        refusal =
            "tbnotes: " + options.fileName + ": " + refused->reason + ".\n" +
            (refused->nameRule
                 ? std::string(notes::kNamesThatWork)
                 : std::string("tbnotes edits only a file it can read whole and save back.")) +
            "\n";
        const char* byCaller = std::getenv(kRunByCallerVariable);
        if (byCaller != nullptr && *byCaller != '\0') return std::nullopt;
        std::fputs(refusal.c_str(), stderr);
        return 1;
    };
    steps.withoutTerminal = [&refusal](const std::string& error) {
        std::fputs(refusal.empty() ? ("tbnotes: " + error + "\n").c_str() : refusal.c_str(),
                   stderr);
        return 1;
    };
    steps.body = [&options, &refusal](Terminal& terminal) {
        if (!refusal.empty()) {
            terminal.writeStream(2, refusal);
            pauseSeconds(terminal, 3);
            return 1;
        }
        notes::Editor editor(terminal, options);
        return editor.run();
    };
    return runProgram({"tbnotes", kUsage, "tbnotes [-+N] [-tN] [file]"}, argc, argv, steps);
}
