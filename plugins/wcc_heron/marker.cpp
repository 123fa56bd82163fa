#include "marker.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace heron {

namespace {

bool EqualBytes(const char* left, const char* right, std::size_t count) {
    // Long parts are for memcmp; short ones would pay more for the call.
    if (count > 16) {
        return std::memcmp(left, right, count) == 0;
    }
    while (count >= 8) {
        std::uint64_t a;
        std::uint64_t b;
        std::memcpy(&a, left, 8);
        std::memcpy(&b, right, 8);
        if (a != b) {
            return false;
        }
        left += 8;
        right += 8;
        count -= 8;
    }
    while (count > 0) {
        if (*left++ != *right++) {
            return false;
        }
        --count;
    }
    return true;
}

}  // namespace

bool Marker::MatchesAt(const char* start) const {
    for (std::string_view part : parts_) {
        if (!EqualBytes(start, part.data(), part.size())) {
            return false;
        }
        start += part.size();
    }
    return true;
}

bool Marker::StandsAt(std::string_view page, std::size_t position) const {
    if (position > page.size() || page.size() - position < length_) {
        return false;
    }
    return MatchesAt(page.data() + position);
}

std::size_t Marker::Find(std::string_view page, std::size_t from, std::size_t limit) const {
    if (length_ == 0 || from >= limit || from > page.size() || page.size() - from < length_) {
        return kNotFound;
    }
    // The last start that leaves room for the whole marker, and within the limit.
    std::size_t last = page.size() - length_;
    if (limit - 1 < last) {
        last = limit - 1;
    }
    if (probeIsRare_) {
        return FindByProbe(page, from, last);
    }
    return FindByPair(page, from, last);
}

// Starts in [from, last], found through memchr over the probe byte.
std::size_t Marker::FindByProbe(std::string_view page, std::size_t from, std::size_t last) const {
    const char* base = page.data();
    const char* probe = base + from + probeOffset_;
    const char* probeEnd = base + last + probeOffset_ + 1;
    while (probe < probeEnd) {
        const void* hit = std::memchr(probe, probe_, static_cast<std::size_t>(probeEnd - probe));
        if (hit == nullptr) {
            return kNotFound;
        }
        const char* probeHit = static_cast<const char*>(hit);
        const char* start = probeHit - probeOffset_;
        if (start[anchorOffset_] == anchor_ && MatchesAt(start)) {
            return static_cast<std::size_t>(start - base);
        }
        probe = probeHit + 1;
    }
    return kNotFound;
}

// Starts in [from, last], each tested on its two rarest bytes first; with
// SSE2 sixteen starts at a time. A block may test starts past `last` (they are
// masked off) but never loads a byte past the page's end.
std::size_t Marker::FindByPair(std::string_view page, std::size_t from, std::size_t last) const {
    const char* base = page.data();
    std::size_t start = from;
#if defined(__SSE2__)
    // Broadcast through a 32-bit multiply: _mm_set1_epi8 goes through memory.
    const __m128i probes =
        _mm_set1_epi32(static_cast<int>(static_cast<unsigned char>(probe_) * 0x01010101u));
    const __m128i anchors =
        _mm_set1_epi32(static_cast<int>(static_cast<unsigned char>(anchor_) * 0x01010101u));
    const std::size_t farOffset = probeOffset_ > anchorOffset_ ? probeOffset_ : anchorOffset_;
    while (start <= last && start + farOffset + 16 <= page.size()) {
        __m128i atProbe =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + start + probeOffset_));
        __m128i atAnchor =
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + start + anchorOffset_));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_and_si128(_mm_cmpeq_epi8(atProbe, probes), _mm_cmpeq_epi8(atAnchor, anchors))));
        if (last - start < 15) {
            mask &= (2u << (last - start)) - 1;
        }
        while (mask != 0) {
            std::size_t candidate = start + static_cast<std::size_t>(__builtin_ctz(mask));
            if (MatchesAt(base + candidate)) {
                return candidate;
            }
            mask &= mask - 1;
        }
        start += 16;
    }
#endif
    for (; start <= last; ++start) {
        const char* at = base + start;
        if (at[probeOffset_] == probe_ && at[anchorOffset_] == anchor_ && MatchesAt(at)) {
            return start;
        }
    }
    return kNotFound;
}

}  // namespace heron
