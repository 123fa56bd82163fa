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

// Right edges for a bar `barWidth` pixels wide whose parts 2 to 4 need
// `needed[2..4]` pixels to show their longest texts whole: those three take
// what they need from the right edge, part 1 (the transfer's name) the rest,
// part 0 nothing. Where the bar is too narrow part 1 gives way first, then
// part 2; no edge lies left of 0.
std::array<int, kStatusPartCount> FittedStatusParts(int barWidth,
                                                    const std::array<int, kStatusPartCount>& needed);

// The widths of the parts laid out by StatusParts, for toolkits that take
// widths instead of right edges; the last part takes what is left (-1).
std::array<int, kStatusPartCount> StatusPartWidths(const std::array<int, kStatusPartCount>& parts);

}  // namespace arvendel::app
