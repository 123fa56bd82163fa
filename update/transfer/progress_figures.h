// The figures a transfer shows while its body arrives.
#pragma once

#include <cstdint>

namespace arvendel::transfer {

// received * 100 / total, rounded down, without overflow; 0 for a total of 0
// (the percentage is then not shown at all).
std::uint64_t PercentOf(std::uint32_t received, std::uint32_t total);
// KB received per second, with one second added to the elapsed time so that
// the rate is finite at the first read and below the true average.
double KilobytesPerSecond(std::uint32_t received, std::uint32_t elapsedMilliseconds);

}  // namespace arvendel::transfer
