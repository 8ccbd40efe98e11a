// tbimage's command line and the choice of mode.
#include "diskimage/tbimage.h"

#include <algorithm>
#include <cstdlib>

#include "platform/ascii.h"

namespace tb::diskimage {

namespace {

// Turns the argument list into an Invocation and starts the mode it names. The length of the first
// argument alone picks the mode: up to one character is a drive to capture, anything longer an
// archive to restore. Missing arguments keep their defaults until the drive is checked, so an
// Invocation that is returned has drive 0 or 1, but may have no archive name or no copies.
int driveOf(const std::string& letter) {
    if (letter == "a" || letter == "A") return 0;
    if (letter == "b" || letter == "B") return 1;
    return -1;
}

int copiesOf(const std::string& text) {
    constexpr long kMost = 99'999;
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long value = 0;
    // Capping at each digit keeps the value within 99,999, so the next step reaches at most
    // 999,999 and cannot overflow. "12x" gives 12, "-3" gives -3 and "x" gives 0.
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min(kMost, value * 10 + (text[i] - '0'));
    return static_cast<int>(negative ? -value : value);
}

}  // namespace

Verify verifyFromEnvironment() {
    const char* value = std::getenv("TARNBOX_VERIFY");
    // An unset variable or any other value leaves verification on.
    return value && asciiLower(std::string_view(value)) == "off" ? Verify::Off : Verify::On;
}

std::optional<Invocation> parseCommandLine(const std::vector<std::string>& args,
                                           std::string& error) {
    error.clear();
    if (args.empty()) return std::nullopt;
    Invocation inv;
    std::string letter;
    // An empty first argument also lands here and is refused below as a missing drive.
    if (args[0].size() <= 1) {
        inv.mode = Mode::Capture;
        letter = args[0];
        if (args.size() > 1) inv.archiveName = args[1];
    } else {
        inv.mode = Mode::Restore;
        inv.archiveName = args[0];
        if (args.size() > 1) letter = args[1];
        if (args.size() > 2) inv.copies = copiesOf(args[2]);
    }
    inv.drive = driveOf(letter);
    if (inv.drive < 0) {
        error = letter.empty() ? "no drive given: the drive must be A or B"
                               : "the drive must be A or B, not \"" + letter + "\"";
        return std::nullopt;
    }
    return inv;
}

int runTbimage(Terminal& t, DisketteDrive& drive, const Invocation& invocation,
               const CommandRunner& runCommand) {
    if (invocation.mode == Mode::Capture)
        return runCapture(t, drive, {invocation.drive, invocation.archiveName}, runCommand);
    // The braces fill the fields by position, and the two requests order drive and archive name
    // differently.
    return runRestore(
        t, drive,
        {invocation.archiveName, invocation.drive, invocation.copies, verifyFromEnvironment()});
}

}  // namespace tb::diskimage
