// Windows platform code: the tick count from GetTickCount.
#include <windows.h>

#include "system_tick_clock.h"

namespace arvendel::transfer {

std::uint32_t SystemTickClock::TickCount() {
    return static_cast<std::uint32_t>(GetTickCount());
}

}  // namespace arvendel::transfer
