// The commands L and V: what an archive holds, one line per entry, on the standard output.
#pragma once

#include "archiver/run_state.h"

namespace tb::archiver {

// Lists the entries of run.archiveName that the selection list selects: a heading with the
// archive's name, then per entry its stored name (L: without the directory part; V: with it),
// original and packed size, ratio, date and time, attributes (r h s a), method and CRC, then a
// totals line. Writes nothing into the archive. A damaged archive is listed up to the damage,
// and a line says at which byte and why the listing stops. Fatal errors: 5 (the archive cannot
// be opened), 13 (a failed read), 17.
void listEntries(Run& run);

}  // namespace tb::archiver
