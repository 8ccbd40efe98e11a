// The browsers' main frame.
#include "browse/program.h"

#include <cstdio>
#include <string>

#include "browse/parking.h"

namespace tb::browse {

// Wires three steps around the shared program frame: parking the notes before the terminal starts,
// the flow as the body, and giving the notes back afterwards. All the steps capture the one
// parking object by reference, so it has to outlive runProgram, which is called from this same
// scope.
int browserMain(const ProgramFrame& frame, int argc, char** argv,
                const std::function<std::optional<std::string>(const std::vector<std::string>&)>&
                    checkArguments,
                const std::function<int(Terminal&, const std::string& parkedNotes)>& flow) {
    const std::string name(frame.name);
    BrowserNotesParking parking;
    ProgramSteps steps;
    steps.checkArguments = checkArguments;
    steps.beforeTerminal = [&]() -> std::optional<int> {
        // An empty result lets the run go on; a number ends it as the exit code.
        if (parking.park() != BrowserNotesParking::Result::Failed) return std::nullopt;
        std::fprintf(stderr, "%s: logofile cannot be parked (%s), so nothing was started\n",
                     name.c_str(), parking.error().c_str());
        return 1;
    };
    steps.body = [&](Terminal& terminal) { return flow(terminal, parking.parkedAs()); };
    steps.afterTerminal = [&](int code) {
        // A failed give-back is only reported, and the code handed in passes through unchanged.
        if (!parking.giveBack())
            std::fprintf(stderr, "%s: your notes keep the name %s, as a logofile is in the way\n",
                         name.c_str(), parking.parkedAs().c_str());
        return code;
    };
    return runProgram(frame, argc, argv, steps);
}

}  // namespace tb::browse
