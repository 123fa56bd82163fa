// The layout of the update window's five-part status bar.
#pragma once

#include <array>

namespace arvendel::app {

inline constexpr int kStatusPartCount = 5;
// The status bar's minimum height in pixels.
inline constexpr int kStatusBarHeight = 25;

// Right edges, in pixels, of the five parts for a window `windowWidth` pixels
// wide: 0, 6/12, 9/12 and 10/12 of the width (signed division that truncates),
// and -1 (the last part runs to the right edge). Part 0 never shows.
std::array<int, kStatusPartCount> StatusParts(int windowWidth);

// The widths of the parts laid out by StatusParts, for toolkits that take
// widths instead of right edges; the last part takes what is left (-1).
std::array<int, kStatusPartCount> StatusPartWidths(const std::array<int, kStatusPartCount>& parts);

}  // namespace arvendel::app
