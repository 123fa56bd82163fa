// The one substring search under every marker search: the first occurrence of
// a marker at or after a position, exactly as std::string_view::find gives it.
// HTML is dense in the markers' first characters ('<', '"'), which makes a
// first-character scan stop every few bytes. Where the processor has 16-byte
// vector compares (SSE2), this search tests the marker's first and last
// character at sixteen positions at once and compares the rest only where
// both match. It never reads outside the text.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plugins {

inline std::size_t FindMarker(std::string_view text, std::string_view marker,
                              std::size_t from) noexcept {
#if defined(__SSE2__)
    const std::size_t n = text.size();
    const std::size_t m = marker.size();
    if (from > n || m > n - from) {
        return std::string_view::npos;
    }
    if (m >= 2) {
        const char* data = text.data();
        const char* rest = marker.data() + 1;
        const std::size_t restSize = m - 2;
        const __m128i first = _mm_set1_epi8(marker.front());
        const __m128i last = _mm_set1_epi8(marker.back());
        // Both loads of a block lie within the text: blocks start while
        // from + m - 1 + 16 <= n.
        const std::size_t blockEnd = n - (m - 1);
        while (blockEnd - from >= 16) {
            const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
            const __m128i tails =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from + m - 1));
            unsigned hits = static_cast<unsigned>(_mm_movemask_epi8(
                _mm_and_si128(_mm_cmpeq_epi8(heads, first), _mm_cmpeq_epi8(tails, last))));
            while (hits != 0) {
                const std::size_t candidate = from + static_cast<std::size_t>(__builtin_ctz(hits));
                // Compared here rather than by a call, so that the loop keeps
                // its vectors in registers.
                std::size_t k = 0;
                while (k < restSize && data[candidate + 1 + k] == rest[k]) {
                    ++k;
                }
                if (k == restSize) {
                    return candidate;
                }
                hits &= hits - 1;
            }
            from += 16;
        }
    }
#endif
    return text.find(marker, from);
}

}  // namespace plugins
