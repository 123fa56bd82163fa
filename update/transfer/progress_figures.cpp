/*
 * Works out percentage and rate from plain counts, without any state.
 */
#include "progress_figures.h"

namespace arvendel::transfer {

std::uint64_t PercentOf(std::uint32_t received, std::uint32_t total) {
    // Widened before multiplying: 50,000,000 * 100 is 5,000,000,000, which 32 bits cannot hold.
    return total == 0 ? 0 : static_cast<std::uint64_t>(received) * 100u / total;
}

double KilobytesPerSecond(std::uint32_t received, std::uint32_t elapsedMilliseconds) {
    return (static_cast<double>(received) * 0.0009765625) /
           (static_cast<double>(elapsedMilliseconds) * 0.001 + 1.0);
}

}  // namespace arvendel::transfer
