// tbpurge: erases stored diskettes from the Storage.
#include <string>
#include <vector>

#include "browse/program.h"
#include "browse/purge.h"
#include "platform/shell.h"

// Hands browserMain two callbacks that share args by reference: check fills it from the command
// words, and the second runs the purge with it, so check has to succeed first.
int main(int argc, char** argv) {
    using namespace tb::browse;
    PurgeArguments args;
    auto check = [&args](const std::vector<std::string>& words) -> std::optional<std::string> {
        std::optional<PurgeArguments> parsed = purgeArguments(words);
        // An empty string is still a refusal; only nullopt accepts the words.
        if (!parsed) return "";
        args = *parsed;
        return std::nullopt;
    };
    return browserMain({"tbpurge", kPurgeUsage, "tbpurge pattern [sort]", kPurgeExitCode}, argc,
                       argv, check, [&args](tb::Terminal& t, const std::string& parkedNotes) {
                           args.parkedNotes = parkedNotes;
                           return runPurge(t, args, tb::runCommandLine);
                       });
}
