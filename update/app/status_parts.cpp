#include "status_parts.h"

namespace arvendel::app {

std::array<int, kStatusPartCount> StatusParts(int windowWidth) {
    return {0, windowWidth * 6 / 12, windowWidth * 9 / 12, windowWidth * 10 / 12, -1};
}

std::array<int, kStatusPartCount> FittedStatusParts(int barWidth,
                                                    const std::array<int, kStatusPartCount>& needed) {
    std::array<int, kStatusPartCount> parts{};
    parts[kStatusPartCount - 1] = -1;
    // From the right: each part's left edge is the right edge of the one
    // before it.
    int edge = barWidth;
    for (int part = kStatusPartCount - 1; part >= 2; --part) {
        edge -= needed[part] > 0 ? needed[part] : 0;
        parts[part - 1] = edge > 0 ? edge : 0;
    }
    parts[0] = 0;
    return parts;
}

std::array<int, kStatusPartCount> StatusPartWidths(const std::array<int, kStatusPartCount>& parts) {
    std::array<int, kStatusPartCount> widths{};
    int left = 0;
    for (int i = 0; i < kStatusPartCount; ++i) {
        if (parts[i] < 0) {
            widths[i] = -1;
            continue;
        }
        // A right edge left of the previous one gives an empty part, not a
        // negative width (which a toolkit would read as "stretch").
        widths[i] = parts[i] > left ? parts[i] - left : 0;
        if (parts[i] > left) {
            left = parts[i];
        }
    }
    return widths;
}

}  // namespace arvendel::app
