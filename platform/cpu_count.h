// How many cores the process may run on.
#pragma once

namespace tb {

// The cores of this process's affinity mask (which taskset and cpusets narrow), so that a
// program never starts more threads than it can run side by side; 0 when unknown.
unsigned usableCores();

}  // namespace tb
