/*
 * Answers a lone --help or --version by building the whole text first, so that one write and one
 * flush decide the exit code.
 */
#include "platform/program_info.h"

#include <cstdio>
#include <string>

namespace tb {

std::string_view suiteVersion() { return TARNBOX_VERSION; }

std::optional<int> answerInfoRequest(int argc, char** argv, std::string_view program,
                                     std::string_view usage) {
    // argc counts the program name too, so 2 means exactly one argument.
    if (argc != 2) return std::nullopt;
    const std::string_view arg = argv[1];
    std::string text;
    if (arg == "--help") {
        text = usage;
        if (!text.empty() && text.back() != '\n') text += '\n';
    } else if (arg == "--version") {
        text = std::string(program) + " " + std::string(suiteVersion()) + "\n";
    } else {
        return std::nullopt;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    // stdout may be buffered, so a full disk can show up only at the flush.
    return std::fflush(stdout) == 0 && written ? 0 : 1;
}

}  // namespace tb
