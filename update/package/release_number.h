// Release numbers: which release of the application a package holds.
//
// A release is written as 1 to 4 decimal numbers separated by dots, each from
// 0 to 65535; missing parts count as 0 ("2.1" is 2.1.0.0). Releases compare
// part by part as numbers, so 1.10 is newer than 1.9.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace arvendel::sequence {

struct ReleaseNumber {
    std::array<std::uint16_t, 4> parts{};

    friend auto operator<=>(const ReleaseNumber&, const ReleaseNumber&) = default;
};

// The release of `text` in the form above, and nothing else (no blanks, signs,
// empty parts or a fifth part); nullopt otherwise.
std::optional<ReleaseNumber> ParseRelease(std::string_view text);

// All four parts, without leading zeros: "2.1.0.0".
std::string FormatRelease(const ReleaseNumber& release);

}  // namespace arvendel::sequence
