// Linux platform code: the peak resident set of the process.
#include <sys/resource.h>

#include "peak_memory.h"

long long PeakMemoryKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
