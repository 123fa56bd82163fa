// Scanning a page: FindMarker (marker_search.h), the one search, with its
// bounds given explicitly so that a parser can keep each search as short as
// its result needs, which keeps every parser linear in the page size; and the
// slice of the text between two positions.
#pragma once

#include <cstddef>
#include <string_view>

#include "marker_search.h"

namespace plugins {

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
