// The line break of the lyrics pages and the token that replaces it.
#pragma once

#include <cstddef>
#include <string_view>

#include "lyrics_plugin_abi.h"
#include "marker_search.h"

namespace plugins {

inline constexpr Marker kLineBreak = "<br />";
inline constexpr std::string_view kParagraphToken = LYRICS_PARAGRAPH_TOKEN;
// A line break is the marker and the one character after it, which is dropped.
inline constexpr std::size_t kLineBreakStep = kLineBreak.size() + 1;

}  // namespace plugins
