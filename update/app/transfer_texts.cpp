/*
 * Brings a transfer's byte counts, percentage and rate to the types that the string table's printf
 * conversions take, and prints them through one shared helper.
 */
#include "transfer_texts.h"

#include <climits>
#include <cstdio>
#include <limits>

#include "ui_strings.h"

namespace arvendel::app {

namespace {

// The arguments must match the string's conversions in number and type: %d reads an int, %0.1f a
// double.
template <typename... Args>
std::string Format(UiStringId id, Args... args) {
    const std::string format(UiString(id));
    char text[64];
    const int length = std::snprintf(text, sizeof text, format.c_str(), args...);
    if (length < 0) {
        return {};
    }
    // snprintf returns the full length even when it cut the text, so a length of 64 or more yields
    // the 63 characters that fit.
    return std::string(text, static_cast<std::size_t>(length) < sizeof text
                                 ? static_cast<std::size_t>(length)
                                 : sizeof text - 1);
}

}  // namespace

std::string AmountText(std::uint32_t received, std::uint32_t total) {
    // Both shifted values stay below 2^22, well inside an int.
    return Format(UiStringId::IDS_TRANSFER_AMOUNT, static_cast<int>(received >> 10),
                  static_cast<int>(total >> 10));
}

std::string PercentText(std::uint64_t percent) {
    const int shown = percent > INT_MAX ? INT_MAX : static_cast<int>(percent);
    return Format(UiStringId::IDS_TRANSFER_PERCENT, shown);
}

std::string RateText(double kilobytesPerSecond) {
    return Format(UiStringId::IDS_TRANSFER_RATE, kilobytesPerSecond);
}

std::array<std::string, 5> LongestTransferTexts() {
    constexpr std::uint32_t kMost = std::numeric_limits<std::uint32_t>::max();
    // 4294967295 bytes give 4194303 KB in both amounts, and a rate printed as 4194304.0 KB/s.
    return {"", "", AmountText(kMost, kMost), PercentText(100),
            RateText(static_cast<double>(kMost) / 1024)};
}

}  // namespace arvendel::app
