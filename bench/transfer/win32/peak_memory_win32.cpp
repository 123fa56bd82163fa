// Windows platform code: the peak working set of the process.
#include <windows.h>
// After windows.h, whose types it uses.
#include <psapi.h>

#include "peak_memory.h"

long long PeakMemoryKilobytes() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
        return 0;
    }
    return static_cast<long long>(counters.PeakWorkingSetSize / 1024);
}
