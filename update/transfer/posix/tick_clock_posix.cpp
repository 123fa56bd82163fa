// Linux platform code: the tick count from the monotonic clock.
#include <time.h>

#include "system_tick_clock.h"

namespace arvendel::transfer {

std::uint32_t SystemTickClock::TickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Milliseconds, wrapping at 32 bits like the Windows tick count.
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(now.tv_sec) * 1000u +
                                      static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
}

}  // namespace arvendel::transfer
