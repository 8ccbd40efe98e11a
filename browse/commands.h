// The command lines the browsers run after a pick: extracting an archive's notes and image
// with tbcrush, and writing the copies with tbimage. Every name comes from the storage list,
// so it is an 8.3 name of at most 12 characters and every line stays short.
#pragma once

#include <string>
#include <string_view>

namespace tb::browse {

// The name field (the marker blank and the padded name) as a word for tbcrush, in lower case
// and padded to 13 characters like the field: a name that begins with '-' is given as
// "./-name" so that it is not read as a switch, and a name without an extension gets a final
// '.' so that no ".lis" is added to it (" game.lis    " stays as it is).
std::string archiverField(std::string_view nameField);
// The same for tbimage, which reads no switches but takes a one-character first word as a
// drive letter: a name without an extension gets its final '.', nothing else changes.
std::string imageField(std::string_view nameField);

// tbclone's three command lines for a picked name field, and the image's name.
struct CloneCommands {
    std::string extractNotes;  // "tbcrush x  " + field + "  logofile"
    std::string extractImage;  // "tbcrush x  " + field + "  " + the image's entry name: only
                               // that entry comes out, whatever else the archive holds
    std::string write;         // "tbimage  " + field; the drive and copies follow
    std::string image;         // the disk image tbimage writes from: the name up to its first
                               // '.', in lower case, + ".img"
};
CloneCommands cloneCommands(std::string_view nameField);

// How every write command begins (each pick builds its own).
constexpr std::string_view kWriteCommandStart = "tbimage  ";

// True when the copies text holds no letter a to z (of either case).
bool copiesAccepted(std::string_view copies);
// The write command with " a " or " b " and the copies text appended for drive argument a or
// b (either case); any other drive argument appends nothing.
std::string withCopies(std::string write, std::string_view drive, std::string_view copies);

// tbpurge's command line for a picked name field: "tbcrush x " + the field without trailing
// blanks + "  logofile" (" game.lis" gives "tbcrush x  game.lis  logofile").
std::string purgeNotesCommand(std::string_view nameField);

// The text without its trailing white space.
std::string trimmedRight(std::string_view text);

}  // namespace tb::browse
