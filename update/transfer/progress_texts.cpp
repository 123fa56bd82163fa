#include "progress_texts.h"

#include <climits>
#include <cstdio>

#include "ui_strings.h"

namespace arvendel::transfer {

namespace {

using window::UiString;
using window::UiStringId;

template <typename... Args>
std::string Format(UiStringId id, Args... args) {
    const std::string format(UiString(id));
    char text[64];
    const int length = std::snprintf(text, sizeof text, format.c_str(), args...);
    if (length < 0) {
        return {};
    }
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

std::string PercentText(std::uint32_t received, std::uint32_t total) {
    const std::uint64_t percent =
        total == 0 ? 0 : static_cast<std::uint64_t>(received) * 100u / total;
    // Far more bytes than announced could exceed an int; the text then stops
    // at the largest value it can show.
    const int shown = percent > INT_MAX ? INT_MAX : static_cast<int>(percent);
    return Format(UiStringId::IDS_TRANSFER_PERCENT, shown);
}

std::string RateText(std::uint32_t received, std::uint32_t elapsedMilliseconds) {
    const double rate = (static_cast<double>(received) * 0.0009765625) /
                        (static_cast<double>(elapsedMilliseconds) * 0.001 + 1.0);
    return Format(UiStringId::IDS_TRANSFER_RATE, rate);
}

}  // namespace arvendel::transfer
