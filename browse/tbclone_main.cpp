// tbclone: restores a stored diskette of the Storage onto diskettes.
#include <string>
#include <vector>

#include "browse/clone.h"
#include "browse/program.h"
#include "platform/shell.h"

int main(int argc, char** argv) {
    using namespace tb::browse;
    CloneArguments args;
    auto check = [&args](const std::vector<std::string>& words) -> std::optional<std::string> {
        std::optional<CloneArguments> parsed = cloneArguments(words);
        if (!parsed) return "";
        // Only A and B can be written: any other drive would list, extract and ask for nothing.
        if (parsed->drive != "a" && parsed->drive != "A" && parsed->drive != "b" &&
            parsed->drive != "B")
            return "the drive must be A or B, not \"" + parsed->drive + "\"";
        args = *parsed;
        return std::nullopt;
    };
    return browserMain(
        {"tbclone", kCloneUsage, "tbclone drive pattern [sort]", kCloneNothingListed}, argc, argv,
        check, [&args](tb::Terminal& t, const std::string& parkedNotes) {
            args.parkedNotes = parkedNotes;
            return runClone(t, args, tb::runCommandLine);
        });
}
