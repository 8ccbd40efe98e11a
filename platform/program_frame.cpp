// The frame every program's main runs in.
#include "platform/program_frame.h"

#include <cctype>
#include <cstdio>

#include "platform/program_info.h"
#include "platform/signals.h"

namespace tb {

// Stops at the first offending argument. Single-dash arguments, and those with no letter or digit
// after the two dashes, pass, as does everything behind a bare "--".
std::optional<std::string> longOptionProblem(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg == "--") break;
        if (arg.size() <= 2 || !arg.starts_with("--") ||
            !std::isalnum(static_cast<unsigned char>(arg[2])))
            continue;
        if (arg == "--help" || arg == "--version") return arg + " is answered only alone";
        return "unknown option " + arg;
    }
    return std::nullopt;
}

// An empty problem leaves the usage line alone; otherwise the line starts with the name and the
// problem, as in "name: unknown option --x; usage: ...".
std::string usageMessage(const ProgramFrame& frame, const std::string& problem) {
    const std::string name(frame.name);
    std::string line = "usage: " + std::string(frame.usage) + " (" + name + " --help says more)\n";
    if (!problem.empty()) line = name + ": " + problem + "; " + line;
    return line;
}

// The steps run in a fixed order, and a return before the terminal is opened (an answered request,
// bad arguments, a code from beforeTerminal) skips afterTerminal too.
int runProgram(const ProgramFrame& frame, int argc, char** argv, const ProgramSteps& steps) {
    if (std::optional<int> answered = answerInfoRequest(argc, argv, frame.name, frame.help))
        return *answered;
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::optional<std::string> problem;
    if (std::optional<std::string> option = longOptionProblem(args)) {
        problem = option;
    } else if (steps.checkArguments) {
        // Asked only when the long options raised nothing. An empty string returned here still
        // counts as a problem and prints the plain usage line.
        problem = steps.checkArguments(args);
    }
    if (problem) {
        std::fputs(usageMessage(frame, *problem).c_str(), stderr);
        return frame.usageExit;
    }

    // Before anything that a signal could leave half-done.
    installProgramSignals();
    if (steps.beforeTerminal) {
        if (std::optional<int> code = steps.beforeTerminal()) return *code;
    }
    // This 1 stands when no terminal opens and there is no withoutTerminal step. The block below
    // limits the terminal's lifetime, so it is gone before afterTerminal runs.
    int code = 1;
    {
        std::string error;
        std::unique_ptr<Terminal> terminal = openTerminal(frame.keys, error);
        if (!terminal) {
            if (steps.withoutTerminal) {
                code = steps.withoutTerminal(error);
            } else {
                std::fprintf(stderr, "%s: %s\n", std::string(frame.name).c_str(), error.c_str());
            }
        } else {
            // The terminal is restored on both ways out: shutdown() here, or its destructor
            // while ProgramEnd passes.
            try {
                code = steps.body ? steps.body(*terminal) : 0;
                terminal->shutdown();
            } catch (const ProgramEnd& end) {
                code = end.code;
            }
        }
    }
    // Runs after a ProgramEnd and after a failed open as well, and its result replaces the code.
    if (steps.afterTerminal) code = steps.afterTerminal(code);
    return code;
}

}  // namespace tb
