// The commands A, U and M: collecting the named files, merging them with the entries of the old
// archive into a temporary archive, and putting the new archive in the old one's place.
#pragma once

#include <cstdint>

#include "archiver/file_list.h"
#include "archiver/run_state.h"

namespace tb::archiver {

// The whole update of run.archiveName for run.line.command (A, U or M; for A the caller has
// raised c). Holds the lock of the archive's folder (and of the work folder with w) from the
// first read to the last rename, so a second update of the same archive waits. Returns once the
// new archive is in place, or the old one is unchanged when nothing was packed. The archive's
// name holds a complete archive at every moment: the new one is written under a work name,
// flushed to the disk, and renamed over the old one in one step. M deletes the collected files
// only after that. Fatal errors (none of which touches the archive): 7, 8, 10, 11, 12, 13, 14,
// 15, 17, 25.
void updateArchive(Run& run);

// Collects the files the selection list names into files, as the r, a and x switches say, and
// sets each selection entry's match counter. Returns the number of files found (files named
// twice count twice). Fatal errors: 8 (two files under one stored name), 10 (a search path
// longer than 80 characters, or a stored name longer than 76 bytes), 17.
std::uint32_t collectFiles(Run& run, FileList& files);

}  // namespace tb::archiver
