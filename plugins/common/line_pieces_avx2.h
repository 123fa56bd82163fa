// The bulk of the line rule on processors with AVX2: one pass over the block
// that finds the line breaks, and the block's end marker if it has one, 64
// positions at a time, and copies each line with whole 64-byte stores. Used
// by line_rule.h only; it leaves the block's last bytes to the plain rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "avx2_pieces.h"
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

// The masks of one 64-position piece: where a break may begin, and where the
// end marker may. Both are tested on the same two loads, the characters at
// offsets 1 and 2 of each position ('b' and 'r' of a break, the end marker's
// own second and third characters), so the end marker costs two compares.
struct PieceMasks {
    std::uint64_t breaks;
    bool mayEnd;
};

__attribute__((target("avx2"))) inline PieceMasks MaskPiece(const char* at, __m256i endSecond,
                                                            __m256i endThird) noexcept {
    static_assert(ChooseProbes(kLineBreak).first == 1 && ChooseProbes(kLineBreak).second == 2);
    const __m256i b = _mm256_set1_epi8(kLineBreak[1]);
    const __m256i r = _mm256_set1_epi8(kLineBreak[2]);
    const __m256i lowSecond = Load32(at + 1);
    const __m256i lowThird = Load32(at + 2);
    const __m256i highSecond = Load32(at + 33);
    const __m256i highThird = Load32(at + 34);
    const __m256i ends = _mm256_or_si256(BothEqual(lowSecond, lowThird, endSecond, endThird),
                                         BothEqual(highSecond, highThird, endSecond, endThird));
    const std::uint64_t low =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(BothEqual(lowSecond, lowThird, b, r)));
    const std::uint64_t high =
        static_cast<std::uint32_t>(_mm256_movemask_epi8(BothEqual(highSecond, highThird, b, r)));
    return {low | high << 32, _mm256_testz_si256(ends, ends) == 0};
}

// The first end marker that begins in the 64 positions from `position`, or
// npos.
__attribute__((target("avx2"))) inline std::size_t FindEndInPiece(const char* data,
                                                                  std::size_t position,
                                                                  std::string_view endMarker) {
    const Probes probes{1, 2};
    for (std::uint64_t ends = Candidates64(data + position, probes, endMarker[1], endMarker[2]);
         ends != 0; ends &= ends - 1) {
        const std::size_t at = position + static_cast<std::size_t>(__builtin_ctzll(ends));
        if (SameBytes(data + at, endMarker.data(), endMarker.size())) {
            return at;
        }
    }
    return std::string_view::npos;
}

// Appends to `lyrics` the lines of the block from `begin` up to `limit`, or up
// to the first `endMarker` (three characters or more; empty: none) before it,
// as the line rule says, for as long as 64-position pieces can be read and
// written whole. `limit` is at most the text size.
//
// Each line is copied as whole 64-byte pieces from where it begins; the copy
// may run past the line, and the next line's copy or the final NUL writes over
// the rest. A line's output never begins after its input does (each break
// shortens the text), so every store lies within the room of the block's
// input from `begin`, up to `limit`, which is all the output may take.
template <bool kDropLastCharacter>
__attribute__((target("avx2"))) LinePiecesResult AppendLinePiecesAvx2(std::string_view text,
                                                                      std::size_t begin,
                                                                      std::size_t limit,
                                                                      std::string_view endMarker,
                                                                      TextWriter& lyrics) noexcept {
    constexpr std::size_t kPiece = 64;
    const bool hasEnd = endMarker.size() >= 3;
    // Without an end marker, compares that never match.
    const __m256i endSecond = _mm256_set1_epi8(hasEnd ? endMarker[1] : kLineBreak[1]);
    const __m256i endThird = _mm256_set1_epi8(hasEnd ? endMarker[2] : '\0');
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
        PieceMasks piece = MaskPiece(data + position, endSecond, endThird);
        if (piece.mayEnd && hasEnd) {
            end = FindEndInPiece(data, position, endMarker);
            if (end != std::string_view::npos) {
                // Only breaks that begin before the end marker count.
                piece.breaks &= ~(~std::uint64_t{0} << (end - position));
            }
        }
        for (std::uint64_t breaks = piece.breaks; breaks != 0; breaks &= breaks - 1) {
            const std::size_t at = position + static_cast<unsigned>(__builtin_ctzll(breaks));
            // A break that begins in the character the last one dropped is
            // none.
            if (at < lineStart || !BreakAt(data + at)) {
                continue;
            }
            const std::size_t length = at - lineStart;
            Copy64(out, data + lineStart);
            for (std::size_t copied = kPiece; copied < length; copied += kPiece) {
                Copy64(out + copied, data + lineStart + copied);
            }
            out += length;
            if (kDropLastCharacter && out > output) {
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

// The pass for the line ending chosen at run time.
inline LinePiecesResult AppendLinePiecesAvx2(std::string_view text, std::size_t begin,
                                             std::size_t limit, std::string_view endMarker,
                                             bool dropLastCharacter, TextWriter& lyrics) noexcept {
    return dropLastCharacter ? AppendLinePiecesAvx2<true>(text, begin, limit, endMarker, lyrics)
                             : AppendLinePiecesAvx2<false>(text, begin, limit, endMarker, lyrics);
}

}  // namespace plugins::detail

#endif
