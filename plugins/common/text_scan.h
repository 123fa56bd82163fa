// Marker search over a page: exact, case-sensitive byte matches; the page's
// NUL (the end of the view) ends every search. Every function takes its bounds
// explicitly so that a parser can keep each search as short as its result
// needs, which keeps every parser linear in the page size. Each search is
// compiled into its caller, as FindMarker is.
#pragma once

#include <cstddef>
#include <string_view>

#include "marker_search.h"

namespace plugins {

// Position of the first `marker` that begins at or after `from`; kNotFound if
// none (also when `from` lies past the end).
[[gnu::always_inline]] inline std::size_t FindFrom(std::string_view text, Marker marker,
                                                   std::size_t from) {
    return FindMarker(text, marker, from);
}

// Position of the first `marker` that begins in [from, limit); kNotFound if
// none. The match itself may run past `limit`; nothing past the text is read.
[[gnu::always_inline]] inline std::size_t FindStartingBefore(std::string_view text, Marker marker,
                                                             std::size_t from, std::size_t limit) {
    return FindMarker(text, marker, from, limit);
}

// Presence test over the whole text, header block included.
[[gnu::always_inline]] inline bool Contains(std::string_view text, Marker marker) {
    return FindMarker(text, marker, 0) != kNotFound;
}

// The text in [begin, end), clamped to the text; empty when begin >= end.
inline std::string_view Slice(std::string_view text, std::size_t begin, std::size_t end) {
    if (end > text.size()) {
        end = text.size();
    }
    if (begin >= end) {
        return {};
    }
    return std::string_view(text.data() + begin, end - begin);
}

}  // namespace plugins
