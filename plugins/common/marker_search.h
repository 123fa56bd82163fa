// The one marker search of the plug-ins: the first place where a marker
// begins within given bounds. HTML is dense in the characters that begin and
// end most markers ('<', '>', '"'), so a scan for a marker's first character
// would stop every few bytes. This search tests two probe characters of the
// marker, the ones least common in a page, at 16 or 64 start positions at a
// time (SSE2, which every processor that runs the host has), and compares the
// whole marker only where both stand. The same code runs on every build.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plugins {

inline constexpr std::size_t kNotFound = std::string_view::npos;

namespace detail {

// How often a byte turns up in an HTML page, roughly: 0 is rare, 9 is on
// every line. Only the order matters.
constexpr int HtmlByteFrequency(char byte) {
    constexpr std::string_view kClasses[] = {
        "",                                                 // control bytes, 0x7F on
        "!?%#@$^`~|\\{}[]*+;()ABCDEFGHIJKLMNOPQRSTUVWXYZ",  // punctuation, capitals
        "zqjxkv",                                           // rare letters
        "&-_,:.",                                           // query and prose
        "bywf",                                             // letters, rarer to commoner
        "gpmu0123456789",                                   // and digits
        "cdhl",                                             //   ...
        "rsnioate",                                         // common letters
        "=/\"<>",                                           // tags and attributes
        " \n\r\t",                                          // white space
    };
    for (int frequency = 1; frequency < 10; ++frequency) {
        if (kClasses[frequency].find(byte) != std::string_view::npos) {
            return frequency;
        }
    }
    const auto code = static_cast<unsigned char>(byte);
    return code < 0x20 || code >= 0x7F ? 0 : 3;
}

// The offset of the marker's rarest byte other than the one at `skip`; of
// equally rare ones the last, as the end of a marker tends to be its own.
constexpr std::size_t RarestOffset(std::string_view marker, std::size_t skip) {
    std::size_t found = 0;
    int best = 10;
    for (std::size_t offset = 0; offset < marker.size(); ++offset) {
        const int frequency = HtmlByteFrequency(marker[offset]);
        if (offset != skip && frequency <= best) {
            best = frequency;
            found = offset;
        }
    }
    return found;
}

// The two offsets whose bytes are tested before the whole marker is (the
// same one twice for a marker of one byte), and whether the first is rare
// enough in a page (a capital, most punctuation, a rare letter) to be tested
// on its own first.
struct Probes {
    std::size_t first;
    std::size_t second;
    bool firstIsRare;
};

constexpr Probes ChooseProbes(std::string_view marker) {
    const std::size_t first = RarestOffset(marker, kNotFound);
    const std::size_t second = marker.size() > 1 ? RarestOffset(marker, first) : first;
    return {first, second, !marker.empty() && HtmlByteFrequency(marker[first]) <= 2};
}

}  // namespace detail

// A fixed piece of markup to look for, with its probes. The sites' markers are
// constants, so their probes are chosen when the plug-in is compiled, not at
// every search.
class Marker {
  public:
    constexpr Marker(std::string_view text) : text_(text), probes_(detail::ChooseProbes(text)) {}
    constexpr Marker(const char* text) : Marker(std::string_view(text)) {}

    constexpr operator std::string_view() const { return text_; }
    constexpr std::size_t size() const { return text_.size(); }
    constexpr const char* data() const { return text_.data(); }
    constexpr char operator[](std::size_t offset) const { return text_[offset]; }
    constexpr detail::Probes probes() const { return probes_; }

  private:
    std::string_view text_;
    detail::Probes probes_;
};

#if defined(__SSE2__)
namespace detail {

// Byte k all ones where both probes of a marker stand for the start at + k,
// for the 16 starts from `at`. When those all lie below the search's end, the
// loads read at most up to the last of them + the marker's size - 1, inside
// the bounds.
[[gnu::always_inline]] inline __m128i Candidates(const char* at, Probes probes, __m128i first,
                                                 __m128i second) noexcept {
    const __m128i atFirst = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + probes.first));
    const __m128i atSecond = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + probes.second));
    return _mm_and_si128(_mm_cmpeq_epi8(atFirst, first), _mm_cmpeq_epi8(atSecond, second));
}

// Whether `bytes` stands anywhere in the 64 bytes from `at`.
[[gnu::always_inline]] inline bool AnyInRound(const char* at, __m128i bytes) noexcept {
    const auto equal = [bytes](const char* block) {
        return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block)), bytes);
    };
    const __m128i any = _mm_or_si128(_mm_or_si128(equal(at), equal(at + 16)),
                                     _mm_or_si128(equal(at + 32), equal(at + 48)));
    return _mm_movemask_epi8(any) != 0;
}

// The first of the candidates `hits` for the 16 starts from `at` where the
// whole marker stands; kNotFound if none.
[[gnu::always_inline]] inline std::size_t FirstMatch(const char* data, std::size_t at, __m128i hits,
                                                     Marker marker) noexcept {
    for (auto bits = static_cast<unsigned>(_mm_movemask_epi8(hits)); bits != 0; bits &= bits - 1) {
        const std::size_t candidate = at + static_cast<std::size_t>(__builtin_ctz(bits));
        if (std::memcmp(data + candidate, marker.data(), marker.size()) == 0) {
            return candidate;
        }
    }
    return kNotFound;
}

}  // namespace detail
#endif

// Position of the first `marker` that begins in [from, limit) and lies wholly
// inside `text`; kNotFound if none. An empty marker is found at `from` when
// that lies inside the text (its end included) and before the limit. Reads
// nothing before `from` and nothing past the last byte that an occurrence
// beginning before `limit` would cover: a search that misses reads no further
// than its limit. Compiled into each caller, where the marker is a constant:
// its probes, offsets and length are then known, and the whole-marker compare
// is a few instructions, not a call.
[[gnu::always_inline]] inline std::size_t FindMarker(std::string_view text, Marker marker,
                                                     std::size_t from,
                                                     std::size_t limit = kNotFound) noexcept {
    const std::size_t m = marker.size();
    if (m == 0) {
        return from <= text.size() && from < limit ? from : kNotFound;
    }
    if (m > text.size()) {
        return kNotFound;
    }
    // Every start in [from, end) leaves room for the whole marker.
    const std::size_t end = limit < text.size() - m + 1 ? limit : text.size() - m + 1;
    if (from >= end) {
        return kNotFound;
    }
    const char* data = text.data();
    const detail::Probes probes = marker.probes();
    const char first = marker[probes.first];
    const char second = marker[probes.second];
    std::size_t start = from;
#if defined(__SSE2__)
    const __m128i firstBytes = _mm_set1_epi8(first);
    const __m128i secondBytes = _mm_set1_epi8(second);
    // Most searches of a parser end close to where they begin: the first 64
    // starts are tested 16 at a time. Then 64 starts a round while they fit,
    // so that a stretch without candidates costs one test per round; a rare
    // first probe is looked for alone before both are.
    for (int block = 0; block < 4 && end - start >= 16; ++block, start += 16) {
        const __m128i hits = detail::Candidates(data + start, probes, firstBytes, secondBytes);
        const std::size_t found = detail::FirstMatch(data, start, hits, marker);
        if (found != kNotFound) {
            return found;
        }
    }
    for (; end - start >= 64; start += 64) {
        const char* at = data + start;
        if (probes.firstIsRare && !detail::AnyInRound(at + probes.first, firstBytes)) {
            continue;
        }
        const __m128i a = detail::Candidates(at, probes, firstBytes, secondBytes);
        const __m128i b = detail::Candidates(at + 16, probes, firstBytes, secondBytes);
        const __m128i c = detail::Candidates(at + 32, probes, firstBytes, secondBytes);
        const __m128i d = detail::Candidates(at + 48, probes, firstBytes, secondBytes);
        if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) == 0) {
            continue;
        }
        std::size_t found = detail::FirstMatch(data, start, a, marker);
        found = found != kNotFound ? found : detail::FirstMatch(data, start + 16, b, marker);
        found = found != kNotFound ? found : detail::FirstMatch(data, start + 32, c, marker);
        found = found != kNotFound ? found : detail::FirstMatch(data, start + 48, d, marker);
        if (found != kNotFound) {
            return found;
        }
    }
    for (; end - start >= 16; start += 16) {
        const __m128i hits = detail::Candidates(data + start, probes, firstBytes, secondBytes);
        const std::size_t found = detail::FirstMatch(data, start, hits, marker);
        if (found != kNotFound) {
            return found;
        }
    }
#endif
    for (; start < end; ++start) {
        if (data[start + probes.first] == first && data[start + probes.second] == second &&
            std::memcmp(data + start, marker.data(), m) == 0) {
            return start;
        }
    }
    return kNotFound;
}

}  // namespace plugins
