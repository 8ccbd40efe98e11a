// The names the suite's programs share.
#include "platform/suite_names.h"

#include "platform/ascii.h"

namespace tb::suite {

// Without a '.', find gives npos and substr keeps the whole name; a name that starts with '.'
// gives just ".img".
std::string imageNameFor(std::string_view archiveName) {
    return asciiLower(archiveName.substr(0, archiveName.find('.'))) + std::string(kImageExtension);
}

std::string archiverWord(std::string name) {
    // front() on an empty string is undefined, hence the empty() test first.
    if (!name.empty() && name.front() == '-') name = "./" + name;
    return name;
}

std::string withFinalDot(std::string name) {
    if (name.find('.') == std::string::npos) name += '.';
    return name;
}

}  // namespace tb::suite
