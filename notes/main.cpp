// tbnotes: the notes editor.
#include <cstdio>
#include <string>
#include <vector>

#include "notes/editor.h"
#include "platform/program_info.h"
#include "platform/replace_file.h"
#include "platform/signals.h"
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
    "Exit codes: 0 after the edit; 1 for a refused name or file, or without a\n"
    "terminal of 80 x 25; 128 + N after signal N (SIGTERM, SIGHUP), the text left\n"
    "as it was last saved.\n";
}

int main(int argc, char** argv) {
    using namespace tb;
    if (std::optional<int> answered = answerInfoRequest(argc, argv, "tbnotes", kUsage))
        return *answered;
    const notes::Options options =
        notes::parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (const std::optional<notes::Refusal> refused = notes::refusalOf(options.fileName);
        refused && !options.fileName.empty()) {
        std::fprintf(
            stderr, "tbnotes: %s: %s.\n%s\n", options.fileName.c_str(), refused->reason.c_str(),
            refused->nameRule ? std::string(notes::kNamesThatWork).c_str()
                              : "tbnotes edits only a file it can read whole and save back.");
        return 1;
    }
    ignoreFileSizeSignal();
    std::string error;
    std::unique_ptr<Terminal> terminal = openTerminal(KeysNeeded::Yes, error);
    if (!terminal) {
        std::fprintf(stderr, "tbnotes: %s\n", error.c_str());
        return 1;
    }
    try {
        notes::Editor editor(*terminal, options);
        const int code = editor.run();
        terminal->shutdown();
        return code;
    } catch (const ProgramEnd& end) {
        return end.code;
    }
}
