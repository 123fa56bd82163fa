// The bulk of the line rule on processors with AVX2: one pass over the block
// that finds the line breaks, and the block's end marker if it has one, 64
// positions at a time, and copies each line with whole 32-byte stores. Used
// by line_rule.h only; it leaves the block's last bytes to the plain rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "line_break.h"
#include "marker_search.h"
#include "text_writer.h"

#if defined(PLUGINS_AVX2_SEARCH)

namespace plugins::detail {

// Where the bulk pass stopped: the input up to `searched` is searched for
// breaks and the end marker, the output holds every line before `copyFrom`.
// `copyFrom` lies past `searched` when the last break's dropped character
// does.
struct LinePiecesResult {
    std::size_t end;  // the end marker's position, or npos if not yet found
    std::size_t searched;
    std::size_t copyFrom;
};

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

// The break's six bytes as the low bytes of a little-endian word.
constexpr std::uint64_t LineBreakWord() {
    std::uint64_t word = 0;
    for (std::size_t k = kLineBreak.size(); k-- > 0;) {
        word = word << 8 | static_cast<unsigned char>(kLineBreak[k]);
    }
    return word;
}
inline constexpr std::uint64_t kLineBreakWord = LineBreakWord();

// Whether a break begins at `at`: one 8-byte load, of which the low six bytes
// are compared (the processor is little-endian).
inline bool BreakAt(const char* at) noexcept {
    static_assert(kLineBreak.size() == 6);
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof word);
    return ((word ^ kLineBreakWord) & 0xffff'ffff'ffffu) == 0;
}

// Appends to `lyrics` the lines of the block from `begin` up to `limit`, or up
// to the first `endMarker` (two characters or more; empty: none) before it,
// as the line rule says, for as long as 64-position pieces can be read and
// written whole. `limit` is at most the text size.
//
// Each line is copied as whole 64-byte pieces from where it begins; the copy
// may run past the line, and the next line's copy or the final NUL writes over
// the rest. A line's output never begins after its input does (each break
// shortens the text), so every store lies within the room of the block's
// input from `begin`, up to `limit`, which is all the output may take.
__attribute__((target("avx2"))) inline LinePiecesResult AppendLinePiecesAvx2(
    std::string_view text, std::size_t begin, std::size_t limit, std::string_view endMarker,
    bool dropLastCharacter, TextWriter& lyrics) noexcept {
    constexpr std::size_t kPiece = 64;
    constexpr Probes kBreakProbes = ChooseProbes(kLineBreak);
    const bool hasEnd = !endMarker.empty();
    const Probes endProbes = hasEnd ? ChooseProbes(endMarker) : Probes{0, 0};
    // A piece reads up to `endMarker.size() - 1` (at least 7) bytes past its
    // end, and the line ending in it stores 64 bytes from its last break.
    const std::size_t reach = 2 * kPiece + (endMarker.size() > 8 ? endMarker.size() : 8);
    const char* data = text.data();
    char* const output = lyrics.data();
    char* out = output + lyrics.length();
    std::size_t lineStart = begin;
    std::size_t position = begin;
    std::size_t end = std::string_view::npos;
    while (position < limit && limit - position >= reach) {
        std::uint64_t breaks =
            Candidates64(data + position, kBreakProbes, kLineBreak[kBreakProbes.first],
                         kLineBreak[kBreakProbes.second]);
        if (hasEnd) {
            std::uint64_t ends =
                Candidates64(data + position, endProbes, endMarker[endProbes.first],
                             endMarker[endProbes.second]);
            for (; ends != 0; ends &= ends - 1) {
                const std::size_t at = position + static_cast<std::size_t>(__builtin_ctzll(ends));
                if (SameBytes(data + at, endMarker.data(), endMarker.size())) {
                    end = at;
                    // Only breaks that begin before the end marker count.
                    breaks &= ~(~std::uint64_t{0} << (at - position));
                    break;
                }
            }
        }
        for (; breaks != 0; breaks &= breaks - 1) {
            const std::size_t at = position + static_cast<std::size_t>(__builtin_ctzll(breaks));
            // A break that begins in the character the last one dropped is
            // none.
            if (at < lineStart || !BreakAt(data + at)) {
                continue;
            }
            const std::size_t length = at - lineStart;
            for (std::size_t copied = 0; copied < length; copied += kPiece) {
                Copy64(out + copied, data + lineStart + copied);
            }
            out += length;
            if (dropLastCharacter && out > output) {
                --out;
            }
            std::memcpy(out, kParagraphToken.data(), kParagraphToken.size());
            out += kParagraphToken.size();
            lineStart = at + kLineBreakStep;
        }
        if (end != std::string_view::npos) {
            position = end;
            break;
        }
        position += kPiece;
    }
    // The line under way is copied up to where the search stopped, or the
    // plain rule carries on from the break's dropped character.
    if (lineStart < position) {
        std::memcpy(out, data + lineStart, position - lineStart);
        out += position - lineStart;
        lineStart = position;
    }
    lyrics.EndBulkWrite(static_cast<std::size_t>(out - output));
    return {end, position, lineStart};
}

}  // namespace plugins::detail

#endif
