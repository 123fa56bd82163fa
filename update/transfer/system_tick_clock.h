// The system's tick count (one implementation per platform).
#pragma once

#include "tick_clock.h"

namespace arvendel::transfer {

class SystemTickClock : public TickClock {
  public:
    std::uint32_t TickCount() override;
};

}  // namespace arvendel::transfer
