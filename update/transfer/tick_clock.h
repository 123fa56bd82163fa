// The tick count, a port so that the rate arithmetic can be tested exactly.
#pragma once

#include <cstdint>

namespace arvendel::transfer {

class TickClock {
  public:
    virtual ~TickClock() = default;
    // Milliseconds since an arbitrary start, 32 bits, wrapping.
    virtual std::uint32_t TickCount() = 0;
};

}  // namespace arvendel::transfer
