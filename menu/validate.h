// The answers TARNBOX asks for, checked without any screen: the disk file name, the file
// pattern, the sort key and the drive letter, and the command lines built from them.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/suite_names.h"

namespace tb::menu {

// Messages of the refused answers, as the panel shows them.
namespace msg {
inline constexpr std::string_view TypeAgain = "     Type filename again ";
inline constexpr std::string_view NoDigits = "      No digital allowed ";
inline constexpr std::string_view InvalidName = "      Invalid filename ";
inline constexpr std::string_view MaxEight = "     Maximum 8 characters   ";
inline constexpr std::string_view NoImg = " extension .img not allowed !";
inline constexpr std::string_view Exists = "     File already exists ! ";
inline constexpr std::string_view AddLis = "      add .LIS to your file ";
inline constexpr std::string_view DriveAorB = " only drive A or B allowed  ";
inline constexpr std::string_view OneLetter = " only one letter needed";
}  // namespace msg

// Lower-cases ASCII letters and removes white space (codes 9..13 and 32): the cleaning every
// typed answer gets. Other bytes (code page 437 letters among them) stay as they are.
std::string cleanAnswer(std::string_view typed);

// The outcome of the Disk File Name prompt's tests.
struct FileNameCheck {
    enum class Outcome { Accepted, Refused, Leave };
    Outcome outcome = Outcome::Refused;
    std::string name;             // Accepted: the archive's file name (".lis" added if needed)
    std::string_view message;     // Refused: the message for row 5
    bool addedExtension = false;  // ".lis" was added: the panel shows msg::AddLis first
};

// Applies the tests in their order to a cleaned answer and its typed count (the number of
// characters typed before cleaning):
//  0. the Esc key anywhere in the answer: Leave (the prompt says "type ESC + ENTER");
//  1. typed count 1..12, else TypeAgain;
//  2. typed count 3 containing "esc": Leave (the way back to the main screen);
//  3. no digit, else NoDigits;
//  4. none of " `~!@#$%^&*()+=|}{][:;><,?/ ", no '\', no control character (codes below 32
//     and 127) and not beginning with '-' (it would reach the children as a switch), else
//     InvalidName;
//  5. not ending in '.', else TypeAgain;
//  6. without a '.': at most 8 characters, else MaxEight; then ".lis" is appended;
//  7. no ".img" in the name, else NoImg;
//  8. `exists(name)` false, else Exists.
// `exists` is asked only when tests 1 to 7 pass.
FileNameCheck checkFileName(std::string_view cleaned, int typed,
                            const std::function<bool(std::string_view)>& exists);

// The outcome of the List What prompt's form test (the search for a matching file is the
// caller's).
struct PatternCheck {
    enum class Outcome { Pattern, Default, Refused, Leave };
    Outcome outcome = Outcome::Refused;
    std::string pattern;  // Pattern and Default: the pattern to search and hand on
};
// The Esc key anywhere in the answer, or typed count 3 containing "esc", gives Leave (there is
// no other way out when nothing in the Storage matches). Typed count 0 gives Default with
// "*.lis". Otherwise the cleaned text must
// begin with '*', contain "*." and be 3 to 5 characters long, else Refused.
PatternCheck checkPattern(std::string_view cleaned, int typed);

// The sort suffix for the key pressed at the Sort prompt: "  ddd" for 'D' or 'd', "  nnn" for
// every other key.
std::string sortSuffixFor(int key);

// The outcome of the Drive prompt: drive 0 (A) or 1 (B), numbered as tbimage and the diskette
// layer number them, or the refusal message.
struct DriveCheck {
    std::optional<int> drive;  // 0 or 1 when accepted, none when refused
    std::string_view message;  // DriveAorB or OneLetter when refused
};
// Typed count 0 means "a". A text other than "a" or "b" gives DriveAorB; then a typed count
// above 1 gives OneLetter.
DriveCheck checkDrive(std::string_view cleaned, int typed);

// The command lines TARNBOX runs, blanks exactly as the children expect them. `drive` is 0
// for A, anything else for B.
inline constexpr std::string_view NotesFile = suite::kNotesFile;
std::string notesCommand();                                  // "tbnotes logofile"
std::string imageCommand(int drive, std::string_view name);  // "tbimage a " + name
std::string addNotesCommand(std::string_view name);          // "tbcrush a " + name + " logofile"
std::string cloneCommand(int drive, std::string_view pattern, std::string_view suffix);
std::string purgeCommand(std::string_view pattern, std::string_view suffix);
// The disk images the children make (and Quit tidies away when they made them).
inline constexpr std::string_view kImagePattern = suite::kImagePattern;

// A fresh archive smaller than this holds no diskette and is deleted.
inline constexpr unsigned long long kSmallestArchive = 1200;

}  // namespace tb::menu
