// The texts of a transfer's figures, formatted from strings 211 to 213.
#pragma once

#include <array>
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

// The longest texts of status parts 2 to 4 in a transfer that delivers what
// it announced: the amount and the rate at the largest byte count the engine
// keeps (32 bits), and the full percentage. Parts 0 and 1 are empty.
std::array<std::string, 5> LongestTransferTexts();

}  // namespace arvendel::app
