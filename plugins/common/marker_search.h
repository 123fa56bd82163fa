// The substring search under every marker search. HTML is dense in the
// characters that begin and end most markers ('<', '>', '"'), so a scan for a
// marker's first character, or for its first and last, stops every few
// bytes. Where the processor has vector compares (SSE2; AVX2 for single
// searches where the processor has it), this search tests two probe
// characters of the marker, chosen as the least common in a page, at 32
// positions at a time, and compares the whole marker only where both match.
// Elsewhere it falls back to std::string_view::find. It never reads outside
// the text.
#pragma once

#include <cstddef>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__x86_64__)
#include <immintrin.h>
// 64-bit x86 processors without AVX2 are still about: its use is decided at
// run time.
#define PLUGINS_AVX2_SEARCH 1
#endif

namespace plugins {

namespace detail {

// How common a character is in a page: markup is everywhere; lower-case text,
// digits (ids, numbers) and the characters of addresses and entities are on
// every line; capitals, the rare letters and most punctuation are not.
constexpr int Commonness(char c) {
    switch (c) {
        case ' ':
        case '<':
        case '>':
        case '"':
        case '/':
        case '=':
        case '\n':
        case '\r':
        case '\t':
            return 3;
        case '.':
        case '&':
        case ';':
        case '?':
            return 2;
        case 'j':
        case 'k':
        case 'q':
        case 'v':
        case 'x':
        case 'z':
            return 1;
        default:
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ? 2 : 1;
    }
}

// The two positions of a marker (two characters or more) whose characters
// are tested first: the first and the last of its least common characters,
// or, when only one character is least common, that one and the least common
// of the rest.
struct Probes {
    std::size_t first;
    std::size_t second;
};

constexpr Probes ChooseProbes(std::string_view marker) {
    // One pass: the first and the last position of each degree of commonness.
    constexpr std::size_t kNone = std::string_view::npos;
    std::size_t firstOf[4] = {kNone, kNone, kNone, kNone};
    std::size_t lastOf[4] = {kNone, kNone, kNone, kNone};
    for (std::size_t k = 0; k < marker.size(); ++k) {
        const int degree = Commonness(marker[k]);
        firstOf[degree] = firstOf[degree] == kNone ? k : firstOf[degree];
        lastOf[degree] = k;
    }
    int best = 0;
    while (best < 4 && firstOf[best] == kNone) {
        ++best;
    }
    if (best == 4) {
        return {kNone, kNone};
    }
    const std::size_t first = firstOf[best];
    std::size_t second = lastOf[best];
    if (first == second) {
        // The first of the least common of the others.
        for (int degree = best + 1; degree < 4; ++degree) {
            if (firstOf[degree] != kNone) {
                second = firstOf[degree];
                break;
            }
        }
    }
    return first < second ? Probes{first, second} : Probes{second, first};
}

#if defined(__SSE2__)
// Whether the `size` bytes at `a` and `b` are equal, compared in line rather
// than by a call, so that the search loops keep their vectors in registers.
inline bool SameBytes(const char* a, const char* b, std::size_t size) noexcept {
    const auto equal16 = [](const char* x, const char* y) {
        const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x));
        const __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
        return _mm_movemask_epi8(_mm_cmpeq_epi8(left, right)) == 0xffff;
    };
    if (size < 16) {
        for (std::size_t k = 0; k < size; ++k) {
            if (a[k] != b[k]) {
                return false;
            }
        }
        return true;
    }
    // Whole 16-byte pieces, the last one overlapping its predecessor.
    for (std::size_t k = 0; k + 16 < size; k += 16) {
        if (!equal16(a + k, b + k)) {
            return false;
        }
    }
    return equal16(a + size - 16, b + size - 16);
}

// Bit k set where the marker's probe characters stand at position at + k,
// for the 16 positions from `at`.
inline unsigned Candidates16(const char* at, Probes probes, __m128i first,
                             __m128i second) noexcept {
    const auto* one = reinterpret_cast<const __m128i*>(at + probes.first);
    const auto* two = reinterpret_cast<const __m128i*>(at + probes.second);
    return static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(_mm_loadu_si128(one), first),
                                        _mm_cmpeq_epi8(_mm_loadu_si128(two), second))));
}
#endif

#if defined(PLUGINS_AVX2_SEARCH)
// Reads the processor description that the compiler's runtime fills in at
// load time; the plug-in itself keeps nothing.
inline bool HasAvx2() noexcept {
    return __builtin_cpu_supports("avx2");
}

// Byte k all ones where the probe characters `first` and `second` stand at
// position at + k, for the 32 positions from `at`.
__attribute__((target("avx2"))) inline __m256i CandidateBytes32(const char* at, Probes probes,
                                                                char first, char second) noexcept {
    const auto* one = reinterpret_cast<const __m256i*>(at + probes.first);
    const auto* two = reinterpret_cast<const __m256i*>(at + probes.second);
    return _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_loadu_si256(one), _mm256_set1_epi8(first)),
                            _mm256_cmpeq_epi8(_mm256_loadu_si256(two), _mm256_set1_epi8(second)));
}

// Byte k all ones where `byte` stands at position at + k.
__attribute__((target("avx2"))) inline __m256i EqualBytes32(const char* at, __m256i byte) noexcept {
    return _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), byte);
}

// The same as bits: bit k for position at + k.
__attribute__((target("avx2"))) inline unsigned Candidates32(const char* at, Probes probes,
                                                             char first, char second) noexcept {
    return static_cast<unsigned>(_mm256_movemask_epi8(CandidateBytes32(at, probes, first, second)));
}

// Whether the `size` bytes at `a` and `b` are equal, 32 at a time.
__attribute__((target("avx2"))) inline bool SameBytesAvx2(const char* a, const char* b,
                                                          std::size_t size) noexcept {
    if (size < 32) {
        return SameBytes(a, b, size);
    }
    const auto equal32 = [](const char* x, const char* y) __attribute__((target("avx2"))) {
        const __m256i left = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(x));
        const __m256i right = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y));
        return _mm256_movemask_epi8(_mm256_cmpeq_epi8(left, right)) == -1;
    };
    // Whole 32-byte pieces, the last one overlapping its predecessor.
    for (std::size_t k = 0; k + 32 < size; k += 32) {
        if (!equal32(a + k, b + k)) {
            return false;
        }
    }
    return equal32(a + size - 32, b + size - 32);
}

// The first of the candidates `hits` at `at` where the whole marker stands.
inline std::size_t FirstMatch(const char* data, std::size_t at, unsigned hits,
                              std::string_view marker) noexcept {
    while (hits != 0) {
        const std::size_t candidate = at + static_cast<std::size_t>(__builtin_ctz(hits));
        hits &= hits - 1;
        if (SameBytes(data + candidate, marker.data(), marker.size())) {
            return candidate;
        }
    }
    return std::string_view::npos;
}

// The search of one marker in rounds of 128 positions, the four 32-position
// blocks of a round tested together, so that a round without a candidate
// costs one branch. When one probe character is rare in a page (a capital, a
// rare letter, most punctuation), a round is first tested on that one alone,
// which halves its loads.
class MarkerRounds {
  public:
    __attribute__((target("avx2"), always_inline))
    MarkerRounds(std::string_view marker, Probes probes) noexcept
        : marker_(marker),
          probes_(probes),
          first_(marker[probes.first]),
          second_(marker[probes.second]) {
        rare_ = Commonness(first_) <= Commonness(second_) ? probes.first : probes.second;
        filterOnRare_ = Commonness(marker[rare_]) == 1;
        rareByte_ = _mm256_set1_epi8(marker[rare_]);
    }

    // The first occurrence that begins in the 128 positions from `position`;
    // the round reads up to the marker's size - 1 bytes past them.
    __attribute__((target("avx2"), always_inline)) std::size_t Search(
        const char* data, std::size_t position) const noexcept {
        const char* at = data + position;
        if (filterOnRare_) {
            const char* probe = at + rare_;
            const __m256i any =
                _mm256_or_si256(_mm256_or_si256(EqualBytes32(probe, rareByte_),
                                                EqualBytes32(probe + 32, rareByte_)),
                                _mm256_or_si256(EqualBytes32(probe + 64, rareByte_),
                                                EqualBytes32(probe + 96, rareByte_)));
            if (_mm256_testz_si256(any, any)) {
                return std::string_view::npos;
            }
        }
        const __m256i a = CandidateBytes32(at, probes_, first_, second_);
        const __m256i b = CandidateBytes32(at + 32, probes_, first_, second_);
        const __m256i c = CandidateBytes32(at + 64, probes_, first_, second_);
        const __m256i d = CandidateBytes32(at + 96, probes_, first_, second_);
        const __m256i any = _mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d));
        if (_mm256_testz_si256(any, any)) {
            return std::string_view::npos;
        }
        const __m256i blocks[] = {a, b, c, d};
        for (std::size_t k = 0; k < 4; ++k) {
            const std::size_t found =
                FirstMatch(data, position + 32 * k,
                           static_cast<unsigned>(_mm256_movemask_epi8(blocks[k])), marker_);
            if (found != std::string_view::npos) {
                return found;
            }
        }
        return std::string_view::npos;
    }

  private:
    std::string_view marker_;
    Probes probes_;
    char first_;
    char second_;
    std::size_t rare_ = 0;
    bool filterOnRare_ = false;
    __m256i rareByte_;
};

// The first occurrence of `marker` (two characters or more) that begins in a
// 32-position block from `position` on lying wholly below `end`, itself at
// most text size - marker size + 1. Returns npos when there is none, with
// `position` at the first position not yet searched.
__attribute__((target("avx2"))) inline std::size_t FindInBlocksAvx2(const char* data,
                                                                    std::string_view marker,
                                                                    Probes probes,
                                                                    std::size_t& position,
                                                                    std::size_t end) noexcept {
    const char first = marker[probes.first];
    const char second = marker[probes.second];
    // Most searches of a parser end close to where they begin: the first 64
    // positions are tested first, on their own.
    if (position < end && end - position >= 64) {
        const unsigned low = Candidates32(data + position, probes, first, second);
        const unsigned high = Candidates32(data + position + 32, probes, first, second);
        if ((low | high) != 0) {
            std::size_t found = FirstMatch(data, position, low, marker);
            if (found == std::string_view::npos) {
                found = FirstMatch(data, position + 32, high, marker);
            }
            if (found != std::string_view::npos) {
                return found;
            }
        }
        position += 64;
    }
    // Then four blocks a round while they fit.
    const MarkerRounds rounds(marker, probes);
    while (position < end && end - position >= 128) {
        const std::size_t found = rounds.Search(data, position);
        if (found != std::string_view::npos) {
            return found;
        }
        position += 128;
    }
    while (position < end && end - position >= 32) {
        const std::size_t found = FirstMatch(
            data, position, Candidates32(data + position, probes, first, second), marker);
        if (found != std::string_view::npos) {
            return found;
        }
        position += 32;
    }
    return std::string_view::npos;
}

// Visits the occurrences of `marker` (two characters or more) that begin in
// 32-position blocks from `position` on lying wholly below `end`, itself at
// most text size - marker size + 1, as ForEachMarker does. Returns true when
// the visitor stopped the scan; otherwise `position` is the first position
// not yet searched.
template <typename Visit>
__attribute__((target("avx2"))) bool VisitInBlocksAvx2(const char* data, std::string_view marker,
                                                       std::size_t& position, std::size_t end,
                                                       Visit& visit) noexcept {
    const Probes probes = ChooseProbes(marker);
    for (;;) {
        // Compiled into this function, so a new search after each visit
        // costs no call.
        const std::size_t at = FindInBlocksAvx2(data, marker, probes, position, end);
        if (at == std::string_view::npos) {
            return false;
        }
        const std::size_t resume = visit(at);
        if (resume == std::string_view::npos) {
            return true;
        }
        position = resume;
    }
}

// The first occurrence of `marker` (two characters or more) that begins in
// [from, end), end being at most text size - marker size + 1; or npos.
inline std::size_t FindBeforeAvx2(std::string_view text, std::string_view marker, Probes probes,
                                  std::size_t from, std::size_t end) noexcept {
    std::size_t position = from;
    const std::size_t found = FindInBlocksAvx2(text.data(), marker, probes, position, end);
    if (found != std::string_view::npos) {
        return found;
    }
    // The tail is searched only as far as an occurrence could begin before
    // `end`, so a bounded search that misses never reads on to the page's end.
    const std::size_t rest = text.substr(0, end + marker.size() - 1).find(marker, position);
    return rest < end ? rest : std::string_view::npos;
}
#endif

}  // namespace detail

inline constexpr std::size_t kStopScan = std::string_view::npos;

// Which search runs: the fastest that the processor has, or, for tests that
// prove each of them against the plain one, a particular one.
enum class SearchMethod {
    Fastest,
    Vector16,  // SSE2, where the build has it; else Plain
    Plain,     // std::string_view::find
};

// Visits, in order, the occurrences of `marker` (at least one character) that
// begin in [from, limit); an occurrence may run past `limit` but not past the
// text. `visit(position)` returns where the search goes on, after `position`,
// or kStopScan. A parser that handles every match of a marker in one pass
// uses this instead of one search per match, which saves the restart cost of
// each search.
template <typename Visit>
void ForEachMarker(std::string_view text, std::string_view marker, std::size_t from,
                   std::size_t limit, Visit visit,
                   [[maybe_unused]] SearchMethod method = SearchMethod::Fastest) noexcept {
    const std::size_t n = text.size();
    const std::size_t m = marker.size();
    if (m == 0 || m > n) {
        return;
    }
    // No occurrence begins after n - m.
    const std::size_t end = limit < n - m + 1 ? limit : n - m + 1;
    std::size_t position = from;
#if defined(PLUGINS_AVX2_SEARCH)
    if (m >= 2 && method == SearchMethod::Fastest && detail::HasAvx2()) {
        if (detail::VisitInBlocksAvx2(text.data(), marker, position, end, visit)) {
            return;
        }
    }
#endif
#if defined(__SSE2__)
    if (m >= 2 && method != SearchMethod::Plain) {
        const char* data = text.data();
        const detail::Probes probes = detail::ChooseProbes(marker);
        const __m128i first = _mm_set1_epi8(marker[probes.first]);
        const __m128i second = _mm_set1_epi8(marker[probes.second]);
        // A block of 32 positions below `end`: its last load ends at most at
        // position + 31 + m - 1 < n.
        while (position < end && end - position >= 32) {
            unsigned hits = detail::Candidates16(data + position, probes, first, second) |
                            detail::Candidates16(data + position + 16, probes, first, second) << 16;
            std::size_t next = position + 32;
            while (hits != 0) {
                const std::size_t at = position + static_cast<std::size_t>(__builtin_ctz(hits));
                hits &= hits - 1;
                if (!detail::SameBytes(data + at, marker.data(), m)) {
                    continue;
                }
                const std::size_t resume = visit(at);
                if (resume == kStopScan) {
                    return;
                }
                if (resume >= position + 32) {
                    next = resume;
                    break;
                }
                // Candidates before the resume point are passed over.
                hits &= ~0u << (resume - position);
            }
            position = next;
        }
    }
#endif
    // Only occurrences that begin before `end` count, so the plain search
    // reads no further than the last of them could reach.
    const std::string_view window = text.substr(0, end + m - 1);
    while (position < end) {
        const std::size_t at = window.find(marker, position);
        if (at == std::string_view::npos || at >= end) {
            return;
        }
        const std::size_t resume = visit(at);
        if (resume == kStopScan) {
            return;
        }
        position = resume;
    }
}

// Position of the first `marker` that begins in [from, limit), or npos;
// exactly what std::string_view::find gives when the limit is npos.
inline std::size_t FindMarkerBefore(
    std::string_view text, std::string_view marker, std::size_t from, std::size_t limit,
    [[maybe_unused]] SearchMethod method = SearchMethod::Fastest) noexcept {
    if (marker.empty()) {
        return from <= text.size() && from < limit ? from : std::string_view::npos;
    }
#if defined(PLUGINS_AVX2_SEARCH)
    if (marker.size() >= 2 && method == SearchMethod::Fastest && detail::HasAvx2()) {
        if (marker.size() > text.size()) {
            return std::string_view::npos;
        }
        const std::size_t lastStart = text.size() - marker.size() + 1;
        return detail::FindBeforeAvx2(text, marker, detail::ChooseProbes(marker), from,
                                      limit < lastStart ? limit : lastStart);
    }
#endif
    std::size_t found = std::string_view::npos;
    ForEachMarker(
        text, marker, from, limit,
        [&](std::size_t at) {
            found = at;
            return kStopScan;
        },
        method);
    return found;
}

// The first occurrences of two markers, each kNotFound where it is missing,
// found in one pass over the text: for a parser that looks at the whole page
// for both before it reads anything else.
struct MarkerPositions {
    std::size_t first = std::string_view::npos;
    std::size_t second = std::string_view::npos;
};

#if defined(PLUGINS_AVX2_SEARCH)
namespace detail {

// Searches both markers (two characters or more, neither longer than the
// text) round by round while neither is found; returns where the search of a
// marker still missing goes on.
__attribute__((target("avx2"))) inline std::size_t FindBothAvx2(std::string_view text,
                                                                std::string_view first,
                                                                std::string_view second,
                                                                MarkerPositions& found) noexcept {
    const MarkerRounds firstRounds(first, ChooseProbes(first));
    const MarkerRounds secondRounds(second, ChooseProbes(second));
    // A round's loads and compares reach a marker's size past it.
    const std::size_t span = 128 + (first.size() > second.size() ? first.size() : second.size());
    std::size_t position = 0;
    while (found.first == std::string_view::npos && found.second == std::string_view::npos &&
           text.size() - position >= span) {
        found.first = firstRounds.Search(text.data(), position);
        found.second = secondRounds.Search(text.data(), position);
        position += 128;
    }
    return position;
}

}  // namespace detail
#endif

inline MarkerPositions FindBoth(std::string_view text, std::string_view first,
                                std::string_view second) noexcept {
    MarkerPositions found;
    std::size_t position = 0;
#if defined(PLUGINS_AVX2_SEARCH)
    if (first.size() >= 2 && second.size() >= 2 && first.size() <= text.size() &&
        second.size() <= text.size() && detail::HasAvx2()) {
        position = detail::FindBothAvx2(text, first, second, found);
    }
#endif
    if (found.first == std::string_view::npos) {
        found.first = FindMarkerBefore(text, first, position, std::string_view::npos);
    }
    if (found.second == std::string_view::npos) {
        found.second = FindMarkerBefore(text, second, position, std::string_view::npos);
    }
    return found;
}

inline std::size_t FindMarker(std::string_view text, std::string_view marker,
                              std::size_t from) noexcept {
    return FindMarkerBefore(text, marker, from, std::string_view::npos);
}

}  // namespace plugins
