// The commands E (X), T and P: reading the entries of one archive, selecting them by the file
// names of the selection list, and expanding them into files, into nothing (the CRC test), or
// onto the standard output or a pager.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archiver/cli.h"
#include "archiver/engine/archive_format.h"
#include "archiver/run_state.h"
#include "platform/beneath.h"
#include "platform/fd.h"

namespace tb::archiver {

// Expands the selected entries of run.archiveName for run.line.command (E, T or P; for P the
// output is `output`, see printEntries). Returns the number of entries expanded. Raises the
// match counters of the selection list. Fatal errors: 5 (archive cannot be opened), 11 (no
// header in its first 2048 bytes), 13, 14, 17, 23, 25.
std::uint32_t extractEntries(Run& run, engine::ByteSink* output = nullptr);

// P: to the standard output (v = 0) or into a file made under a fresh name in the work
// directory, shown with the pager command and deleted afterwards (also on a fatal error).
void printEntries(Run& run);

// True when at least one selection entry selects the stored name (with '\' separators); raises
// the counter of every entry that does. With p on (pathsMustMatch), or for an entry that has a
// directory part, the directory parts must be equal.
bool matchEntry(std::vector<SelectionEntry>& selection, std::string_view storedName,
                bool pathsMustMatch);

// Where E writes one entry: the folder that will hold it (opened without following a link
// below the base directory) and what stands under its name there now.
struct OutputPlace {
    enum Answer { Write, Declined, Unsafe, IsTheArchive, WorkName };
    fd::UniqueFd folder;
    beneath::Entry existing;
};

// Decides whether the entry described by header may be written to parts (its components
// under the base directory; path is how they are shown, with '\' separators). Missing
// directories are made, after the make-directory question unless m is on (N: Declined). A
// symbolic link among the directories below the base is Unsafe; so is nothing else. An existing
// read-only file whose attributes differ from the entry's gives the read-only notice
// (Declined). An existing file of the same age or newer is kept (Declined) unless c is on;
// otherwise, unless m is on, the overwrite question decides. The archive being read is never
// written over (IsTheArchive). The existing file is left as it is: a new one takes its name
// once complete. Fatal error 23 when a directory cannot be made or a path component is a file.
OutputPlace::Answer placeOutput(Run& run, const std::vector<std::string>& parts,
                                const std::string& path, const engine::EntryHeader& header,
                                OutputPlace& place);

// The stored name's components, split at '\' and '/', when every one of them is safe to write
// under the base directory: not absolute, no drive or other ':', no empty component, none
// made of dots only, and each one a name DOS could create (no control characters, '"', '*',
// '?' ...). Empty when the name is unsafe.
std::vector<std::string> safeComponents(std::string_view storedName);

// The answer to a yes/no question: 'Y' or 'N', echoed with "%c\n" on the standard error stream.
// Keys are read without echo from the terminal, or from the standard input when that is not a
// terminal; the end of the input answers 'N'. The wait blocks until a key or a signal comes;
// Ctrl+C (and SIGTERM, SIGHUP) raises error 17.
char askYesNo(Run& run);

}  // namespace tb::archiver
