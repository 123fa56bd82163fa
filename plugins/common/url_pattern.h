// Request addresses from a site's fixed pattern: each "%s" takes one of the
// caller's texts whole, exactly as given (nothing escaped or encoded).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "text_scan.h"
#include "text_writer.h"

namespace plugins {

// The pattern's length less its "%s" placeholders: what a formatted address
// needs beyond the caller's texts and the NUL.
// Reads the pattern by index: compilers that check pointers (the sanitizer
// builds) refuse the library's search in a constant expression over a
// pattern made at compile time.
constexpr std::size_t PatternFixedLength(std::string_view pattern) {
    std::size_t length = pattern.size();
    for (std::size_t at = 0; at + 1 < pattern.size(); ++at) {
        if (pattern[at] == '%' && pattern[at + 1] == 's') {
            length -= 2;
            ++at;
        }
    }
    return length;
}

// Writes `pattern` with its "%s" placeholders replaced by `texts` in order; a
// placeholder without a text stays empty, texts beyond the placeholders are
// ignored. Writes exactly PatternFixedLength(pattern) plus the lengths of the
// texts used.
inline void FormatPattern(std::string_view pattern, std::initializer_list<std::string_view> texts,
                          TextWriter& out) noexcept {
    const std::string_view* next = texts.begin();
    std::size_t from = 0;
    for (std::size_t at = pattern.find("%s"); at != std::string_view::npos;
         at = pattern.find("%s", from)) {
        out.Append(Slice(pattern, from, at));
        if (next != texts.end()) {
            out.Append(*next++);
        }
        from = at + 2;
    }
    out.Append(Slice(pattern, from, pattern.size()));
}

}  // namespace plugins
