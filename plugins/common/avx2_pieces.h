// Small AVX2 building blocks of the bulk passes over a page: masks of 64
// positions, 32-byte loads and compares, 64-byte copies. Every function here
// runs only after the processor was found to have AVX2.
#pragma once

#include <cstdint>

#include "marker_search.h"

#if defined(PLUGINS_AVX2_SEARCH)

namespace plugins::detail {

// Bit k set where the probe characters stand at position at + k, for the 64
// positions from `at`.
__attribute__((target("avx2"))) inline std::uint64_t Candidates64(const char* at, Probes probes,
                                                                  char first,
                                                                  char second) noexcept {
    return Candidates32(at, probes, first, second) |
           std::uint64_t{Candidates32(at + 32, probes, first, second)} << 32;
}

__attribute__((target("avx2"))) inline void Copy64(char* to, const char* from) noexcept {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + 32),
                        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + 32)));
}

__attribute__((target("avx2"))) inline __m256i Load32(const char* at) noexcept {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

// Byte k all ones where x holds `cx` and y holds `cy` at k.
__attribute__((target("avx2"))) inline __m256i BothEqual(__m256i x, __m256i y, __m256i cx,
                                                         __m256i cy) noexcept {
    return _mm256_and_si256(_mm256_cmpeq_epi8(x, cx), _mm256_cmpeq_epi8(y, cy));
}

}  // namespace plugins::detail

#endif
