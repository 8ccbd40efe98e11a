// The frame of every program's main: --help and --version, the checks of the command line, the
// signals, the terminal, and the way out on every path (the end of the body, ProgramEnd from a
// signal or the end of input). The programs differ only in the steps they hand in.
//
//     int main(int argc, char** argv) {
//         return tb::runProgram({"tbpurge", kHelp, "tbpurge pattern [sort]"}, argc, argv,
//                               {.checkArguments = check, .body = run});
//     }
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ncurses_terminal.h"

namespace tb {

struct ProgramFrame {
    std::string_view name;   // "tbclone"
    std::string_view help;   // the text of --help
    std::string_view usage;  // the command line in one line: "tbclone drive pattern [sort]"
    int usageExit = 1;       // the exit code of a wrong command line
    KeysNeeded keys = KeysNeeded::Yes;
};

// The steps a program hands in; each may be empty.
struct ProgramSteps {
    // The arguments (without the program name) checked before anything is done: nothing when
    // they can be run, else what is wrong with them ("" when the usage line says it all).
    std::function<std::optional<std::string>(const std::vector<std::string>&)> checkArguments;
    // After the signals are set up, before the terminal opens: a code ends the program at once
    // (the step has said why on standard error); the later steps do not run.
    std::function<std::optional<int>()> beforeTerminal;
    // The program itself on its terminal: its exit code. ProgramEnd thrown inside it ends the
    // program with that code, the terminal restored.
    std::function<int(Terminal&)> body;
    // When no terminal could be opened (error says why): the exit code, the message written.
    // Empty: "<name>: <error>" on standard error and exit code 1.
    std::function<int(const std::string& error)> withoutTerminal;
    // After the terminal is restored, on every way out once beforeTerminal has passed: gets the
    // exit code and gives the final one.
    std::function<int(int code)> afterTerminal;
};

// Runs a program inside the frame, in this order: --help or --version as the only argument is
// answered on standard output (exit code 0); a long option (longOptionProblem) or arguments that
// checkArguments refuses get one usage line on standard error and frame.usageExit; the signal
// table is installed (installProgramSignals); beforeTerminal; the terminal is opened
// (frame.keys) and body runs on it, else withoutTerminal; the terminal is restored;
// afterTerminal. Returns the exit code.
int runProgram(const ProgramFrame& frame, int argc, char** argv, const ProgramSteps& steps);

// What is wrong with the first argument that asks for a long option ("--" and a letter or
// digit, before a "--" alone): "unknown option --frob", or, for --help and --version among
// other arguments, that they stand alone. Nothing when there is none. Words with one dash
// ("-x", "-+3", "-t4") are the programs' own.
std::optional<std::string> longOptionProblem(const std::vector<std::string>& args);

// The line a wrong command line gets, with its '\n':
//   "usage: tbclone drive pattern [sort] (tbclone --help says more)"
// or, with a problem, "tbclone: PROBLEM; usage: ..." as one line.
std::string usageMessage(const ProgramFrame& frame, const std::string& problem);

}  // namespace tb
