// The file names the suite's programs share, and the way a name is put on tbcrush's command
// line. TARNBOX, tbimage and the browsers hand files to one another under these names, so each
// is spelled here once.
#pragma once

#include <string>
#include <string_view>

namespace tb::suite {

// The notes of a diskette: what tbnotes edits, what TARNBOX adds to a new archive, what the
// browsers extract and show.
inline constexpr std::string_view kNotesFile = "logofile";

// The first names of the two parking series, under which the user's notes wait while another
// program needs the name kNotesFile: TARNBOX's while tbclone runs, and the browsers' own. When
// the first is taken, the series goes on "filebak1".."filebak9", "fileba10".."fileba99" (and
// the same for "backfile"); see dosfs::renameToFreeName.
inline constexpr std::string_view kMenuParkingName = "filebakk";
inline constexpr std::string_view kBrowserParkingName = "backfile";

// The storage archives and the disk images made from and for them.
inline constexpr std::string_view kArchiveExtension = ".lis";
inline constexpr std::string_view kArchivePattern = "*.lis";
inline constexpr std::string_view kImageExtension = ".img";
inline constexpr std::string_view kImagePattern = "*.img";

// The disk image of an archive: its name up to the first '.', in lower case, + ".img"
// ("MyDisk.lis" -> "mydisk.img", "a.b.lis" -> "a.img").
std::string imageNameFor(std::string_view archiveName);

// A name as one word of tbcrush's command line: a name that begins with '-' is given as
// "./-name", so that it is not read as a switch ("-x.lis" -> "./-x.lis"); others stay.
std::string archiverWord(std::string name);

// A name that tbcrush must not give an extension: without a '.', it gets a final one, so that
// no ".lis" is added to it ("game" -> "game."); a name with a '.' stays.
std::string withFinalDot(std::string name);

}  // namespace tb::suite
