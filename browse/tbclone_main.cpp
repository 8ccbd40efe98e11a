// tbclone: restores a stored diskette of the Storage onto diskettes.
#include <cstdio>
#include <string>
#include <vector>

#include "browse/clone.h"
#include "browse/program.h"
#include "platform/program_info.h"
#include "platform/shell.h"

int main(int argc, char** argv) {
    using namespace tb::browse;
    if (auto info = tb::answerInfoRequest(argc, argv, "tbclone", kCloneUsage)) return *info;
    std::optional<CloneArguments> args =
        cloneArguments(std::vector<std::string>(argv + 1, argv + argc));
    if (!args) {
        std::fprintf(stderr, "usage: tbclone drive pattern [sort] (tbclone --help says more)\n");
        return kCloneNothingListed;
    }
    return browserMain("tbclone", [&args](tb::Terminal& t, const std::string& parkedNotes) {
        args->parkedNotes = parkedNotes;
        return runClone(t, *args, tb::runCommandLine);
    });
}
