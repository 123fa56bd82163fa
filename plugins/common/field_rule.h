// The field rule of the lyrics parsers: a field is the text after a chain of
// start markers up to an end marker, searched from a cursor that only moves
// forward.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "text_scan.h"
#include "text_writer.h"

namespace plugins {

// Moves `cursor` `step` characters on, but never past the end of the text:
// a step that would land beyond the page's NUL leaves the cursor at the NUL,
// where every further search finds nothing.
inline std::size_t Advance(std::string_view text, std::size_t cursor, std::size_t step) noexcept {
    return cursor >= text.size() || text.size() - cursor < step ? text.size() : cursor + step;
}

// Field rule. Searches the start markers in turn, the first at `cursor` and
// each after the end of the previous one (an empty chain starts the field at
// the cursor), then `endMarker` after the last. When all are found, writes the
// text between the last start marker and the end marker into `field`, moves
// `cursor` to the beginning of the end marker and returns true; otherwise
// writes nothing, leaves `cursor` and returns false.
inline bool ReadField(std::string_view text, std::size_t& cursor,
                      std::initializer_list<Marker> startMarkers, Marker endMarker,
                      TextWriter& field) noexcept {
    std::size_t fieldBegin = cursor;
    for (const Marker& marker : startMarkers) {
        const std::size_t found = FindMarker(text, marker, fieldBegin);
        if (found == kNotFound) {
            return false;
        }
        fieldBegin = found + marker.size();
    }
    const std::size_t fieldEnd = FindMarker(text, endMarker, fieldBegin);
    if (fieldEnd == kNotFound) {
        return false;
    }
    field.Append(Slice(text, fieldBegin, fieldEnd));
    cursor = fieldEnd;
    return true;
}

}  // namespace plugins
