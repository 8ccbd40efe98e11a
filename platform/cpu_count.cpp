// The cores a process may run on, from its affinity mask.
#include "platform/cpu_count.h"

#include <sched.h>

namespace tb {

unsigned usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 0;
    return static_cast<unsigned>(CPU_COUNT(&set));
}

}  // namespace tb
