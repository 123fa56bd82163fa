#include "release_number.h"

namespace arvendel::sequence {

namespace {

constexpr std::uint32_t kLargestPart = 65535;

}  // namespace

std::optional<ReleaseNumber> ParseRelease(std::string_view text) {
    ReleaseNumber release;
    std::size_t part = 0;
    std::size_t at = 0;
    for (;;) {
        // Reached with part at 4 only after a fourth dot, so "1.2.3.4.5" and "1.2.3.4." both end
        // here.
        if (part == release.parts.size()) {
            return std::nullopt;
        }
        std::uint32_t value = 0;
        const std::size_t start = at;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
            value = value * 10 + static_cast<std::uint32_t>(text[at] - '0');
            // Tested after each digit: value is at most 65535 before the next one, and 65535 * 10
            // + 9 fits 32 bits.
            if (value > kLargestPart) {
                return std::nullopt;
            }
        }
        if (at == start) {
            return std::nullopt;
        }
        release.parts[part++] = static_cast<std::uint16_t>(value);
        if (at == text.size()) {
            return release;
        }
        if (text[at] != '.') {
            return std::nullopt;
        }
        ++at;
    }
}

std::string FormatRelease(const ReleaseNumber& release) {
    std::string text;
    for (const std::uint16_t part : release.parts) {
        if (!text.empty()) {
            text.push_back('.');
        }
        text += std::to_string(part);
    }
    return text;
}

}  // namespace arvendel::sequence
