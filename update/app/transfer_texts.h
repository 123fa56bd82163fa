// The texts of a transfer's figures, formatted from strings 211 to 213.
#pragma once

#include <cstdint>
#include <string>

namespace arvendel::app {

// String 211: received and total in KB, each rounded down.
std::string AmountText(std::uint32_t received, std::uint32_t total);
// String 212: the percentage; one too large for the text stops at the
// largest value it can show.
std::string PercentText(std::uint64_t percent);
// String 213: the rate in KB/s, one decimal.
std::string RateText(double kilobytesPerSecond);

}  // namespace arvendel::app
