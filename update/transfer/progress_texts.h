// The progress figures of a transfer, formatted from strings 211 to 213.
#pragma once

#include <cstdint>
#include <string>

namespace arvendel::transfer {

// String 211: received and total in KB, each rounded down.
std::string AmountText(std::uint32_t received, std::uint32_t total);
// String 212: received * 100 / total, rounded down, without overflow. total
// must not be 0 (the percentage is then not shown at all).
std::string PercentText(std::uint32_t received, std::uint32_t total);
// String 213: KB received per second, with one second added to the elapsed
// time so that the rate is finite at the first read.
std::string RateText(std::uint32_t received, std::uint32_t elapsedMilliseconds);

}  // namespace arvendel::transfer
