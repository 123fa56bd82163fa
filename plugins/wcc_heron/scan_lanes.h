// The window tests under the list reader's searches: for kWidth consecutive
// start positions at once, which of them have a given byte at a given offset
// (bit k for the start at + k), and whether two runs of bytes are equal. One
// set per instruction width: bytes one at a time (every build), SSE2 (the
// x86-64 baseline), and AVX2 and AVX-512 (decided at run time, see
// cover_list_parser.cpp).
//
// A window reads kWidth bytes from where it is pointed; the caller keeps
// every window inside the page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__SSE2__) && defined(__x86_64__)
#include <immintrin.h>
#define HERON_AVX2_LANES 1
#define HERON_AVX512_LANES 1
#endif

namespace heron {

// Whether the `size` bytes at `a` and `b` are equal. A marker shorter than a
// vector has a constant length wherever it is compared, and the compiler
// expands a compare of a constant length in line.
[[gnu::always_inline]] inline bool SameShort(const char* a, const char* b, std::size_t size) {
    return std::memcmp(a, b, size) == 0;
}

struct ScalarLanes {
    static constexpr std::size_t kWidth = 8;

    [[gnu::always_inline]] static std::uint32_t Equal(const char* at, char byte) {
        std::uint32_t bits = 0;
        for (std::size_t k = 0; k < kWidth; ++k) {
            bits |= static_cast<std::uint32_t>(at[k] == byte) << k;
        }
        return bits;
    }
    [[gnu::always_inline]] static bool Same(const char* a, const char* b, std::size_t size) {
        return SameShort(a, b, size);
    }
};

#if defined(__SSE2__)
struct Sse2Lanes {
    static constexpr std::size_t kWidth = 32;

    [[gnu::always_inline]] static std::uint32_t Equal(const char* at, char byte) {
        const __m128i bytes = _mm_set1_epi8(byte);
        const auto* low = reinterpret_cast<const __m128i*>(at);
        const auto* high = reinterpret_cast<const __m128i*>(at + 16);
        return static_cast<std::uint32_t>(
                   _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(low), bytes))) |
               static_cast<std::uint32_t>(
                   _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(high), bytes)))
                   << 16;
    }
    // 16 bytes a step, the last step ending at the end of the run.
    [[gnu::always_inline]] static bool Same(const char* a, const char* b, std::size_t size) {
        if (size < 16) {
            return SameShort(a, b, size);
        }
        for (std::size_t offset = 0;; offset += 16) {
            if (offset > size - 16) {
                offset = size - 16;
            }
            const __m128i left = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + offset));
            const __m128i right = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + offset));
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(left, right)) != 0xFFFF) {
                return false;
            }
            if (offset == size - 16) {
                return true;
            }
        }
    }
};
#endif

#if defined(HERON_AVX2_LANES)
// Only ever called from code that runs after the processor was found to have
// AVX2. Not forced in line: a function without AVX2 may not take them in,
// and the AVX2 reader takes in everything it calls anyway.
struct Avx2Lanes {
    static constexpr std::size_t kWidth = 64;

    __attribute__((target("avx2"))) static std::uint64_t Equal(const char* at, char byte) {
        const __m256i bytes = _mm256_set1_epi8(byte);
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32));
        return static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(low, bytes))) |
               static_cast<std::uint64_t>(
                   static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(high, bytes))))
                   << 32;
    }
    // 32 bytes a step, the last step ending at the end of the run; a run
    // shorter than that as SSE2 does it.
    __attribute__((target("avx2"))) static bool Same(const char* a, const char* b,
                                                     std::size_t size) {
        if (size < 32) {
            return Sse2Lanes::Same(a, b, size);
        }
        for (std::size_t offset = 0;; offset += 32) {
            if (offset > size - 32) {
                offset = size - 32;
            }
            const __m256i left = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + offset));
            const __m256i right = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + offset));
            if (_mm256_movemask_epi8(_mm256_cmpeq_epi8(left, right)) != -1) {
                return false;
            }
            if (offset == size - 32) {
                return true;
            }
        }
    }
};
#endif

#if defined(HERON_AVX512_LANES)
// The same rules as Avx2Lanes: called only after the processor was found to
// have AVX-512 (F and BW). One compare gives the 64 bits of a window. Runs of
// up to 64 bytes are compared as AVX2 does it: plain loads that overlap cost
// less than masked ones.
#define HERON_AVX512_TARGET __attribute__((target("avx512f,avx512bw,avx2")))
struct Avx512Lanes {
    static constexpr std::size_t kWidth = 64;

    HERON_AVX512_TARGET static std::uint64_t Equal(const char* at, char byte) {
        return _mm512_cmpeq_epi8_mask(_mm512_loadu_si512(at), _mm512_set1_epi8(byte));
    }
    // 64 bytes a step, the last step ending at the end of the run.
    HERON_AVX512_TARGET static bool Same(const char* a, const char* b, std::size_t size) {
        if (size <= 64) {
            return Avx2Lanes::Same(a, b, size);
        }
        for (std::size_t offset = 0;; offset += 64) {
            if (offset > size - 64) {
                offset = size - 64;
            }
            if (_mm512_cmpneq_epi8_mask(_mm512_loadu_si512(a + offset),
                                        _mm512_loadu_si512(b + offset)) != 0) {
                return false;
            }
            if (offset == size - 64) {
                return true;
            }
        }
    }
};
#endif

}  // namespace heron
