// tbpurge: erases stored diskettes from the Storage.
#include <cstdio>
#include <string>
#include <vector>

#include "browse/program.h"
#include "browse/purge.h"
#include "platform/program_info.h"
#include "platform/shell.h"

int main(int argc, char** argv) {
    using namespace tb::browse;
    if (auto info = tb::answerInfoRequest(argc, argv, "tbpurge", kPurgeUsage)) return *info;
    std::optional<PurgeArguments> args =
        purgeArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!args) {
        std::fprintf(stderr, "usage: tbpurge pattern [sort] (tbpurge --help says more)\n");
        return kPurgeExitCode;
    }
    return browserMain("tbpurge", [&args](tb::Terminal& t, const std::string& parkedNotes) {
        args->parkedNotes = parkedNotes;
        return runPurge(t, *args, tb::runCommandLine);
    });
}
