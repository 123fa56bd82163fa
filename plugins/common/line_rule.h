// The line rule: turns a lyrics block of a page into lyrics text, the lines
// joined by the paragraph token "\par ".
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "field_rule.h"
#include "marker_search.h"
#include "text_scan.h"
#include "text_writer.h"

namespace plugins {

inline constexpr std::string_view kLineBreak = "<br />";
inline constexpr std::string_view kParagraphToken = "\\par ";
// A line break is the marker and the one character after it, which is dropped.
inline constexpr std::size_t kLineBreakStep = kLineBreak.size() + 1;

// What happens to the output's last character before each paragraph token.
enum class LineEnding {
    Keep,
    // One site puts a character before each line break that is not part of
    // the line: the last character written so far goes.
    DropLastCharacter,
};

namespace detail {

#if defined(__SSE2__)
// Copies `size` (a multiple of 16) bytes from `from` to `to`, 16 at a time.
inline void CopyPieces(char* to, const char* from, std::size_t size) noexcept {
    for (std::size_t k = 0; k < size; k += 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + k),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + k)));
    }
}

// The bulk of the block, in pieces of 64 bytes at fixed steps, so that no
// piece waits for the search of the one before: each piece is stored into
// the output where it belongs, then each break in it is handled in turn: the
// token goes where the break's line ends and the 64 bytes after the dropped
// character are stored again after the token. Stops where less than two
// pieces and a break's length of the block are left; `from` and the writer's
// length then say where the plain copy goes on.
//
// Output position = input position + `shift`, which only falls (by 2 or 3
// at each break). Every store therefore lies below the output's start plus
// the input bytes read so far, and no input past the block's end is read or
// stored: the output never needs more room than the block.
inline void AppendLinePieces(std::string_view text, std::size_t& from, std::size_t end,
                             LineEnding ending, TextWriter& lyrics) noexcept {
    constexpr std::size_t kPiece = 64;
    // A piece's last break may store 64 bytes from 70 bytes past the piece.
    constexpr std::size_t kReach = kPiece + kLineBreakStep + kPiece;
    constexpr Probes kProbes = ChooseProbes(kLineBreak);
    const __m128i first = _mm_set1_epi8(kLineBreak[kProbes.first]);
    const __m128i second = _mm_set1_epi8(kLineBreak[kProbes.second]);
    const char* data = text.data();
    char* out = lyrics.data();
    // Unsigned and wrapping: a position and the shift are added as numbers
    // first, giving a true output position, and only that forms a pointer.
    std::size_t shift = lyrics.length() - from;
    std::size_t position = from;
    // Input before this position belongs to a break already handled.
    std::size_t resume = from;
    while (position < end && end - position >= kReach) {
        const char* piece = data + position;
        std::uint64_t hits = 0;
        for (std::size_t k = 0; k < kPiece; k += 16) {
            hits |= std::uint64_t{Candidates16(piece + k, kProbes, first, second)} << k;
        }
        if (resume > position) {
            hits &= ~std::uint64_t{0} << (resume - position);
            // The piece's bytes from the resume point are already stored.
        } else {
            CopyPieces(out + (position + shift), piece, kPiece);
        }
        while (hits != 0) {
            const std::size_t offset = static_cast<std::size_t>(__builtin_ctzll(hits));
            hits &= hits - 1;
            // A fixed-size compare: two loads, no loop.
            if (std::memcmp(piece + offset, kLineBreak.data(), kLineBreak.size()) != 0) {
                continue;
            }
            const std::size_t lineBreak = position + offset;
            std::size_t lineEnd = lineBreak + shift;
            if (ending == LineEnding::DropLastCharacter && lineEnd > 0) {
                --lineEnd;
            }
            std::memcpy(out + lineEnd, kParagraphToken.data(), kParagraphToken.size());
            resume = lineBreak + kLineBreakStep;
            shift = lineEnd + kParagraphToken.size() - resume;
            CopyPieces(out + (resume + shift), data + resume, kPiece);
            // A break that begins in the dropped character is passed over.
            if (offset + kLineBreakStep >= kPiece) {
                break;
            }
            hits &= ~std::uint64_t{0} << (offset + kLineBreakStep);
        }
        position += kPiece;
    }
    if (resume > position) {
        position = resume;
    }
    from = position;
    lyrics.EndBulkWrite(position + shift);
}
#endif

}  // namespace detail

// Writes the block [begin, end) of `text` into `lyrics`: every "<br />" that
// begins inside the block becomes the paragraph token, the character after it
// is dropped, and everything else is copied as it stands. The output is never
// longer than the block (a break that begins inside it and runs past its end
// would add the overrun, but no site's end marker can overlap a break). A
// break whose dropped character would lie past the end of the text ends the
// copy there. Bytes after the output's NUL, up to the room the block would
// take, may be overwritten.
inline void AppendLines(std::string_view text, std::size_t begin, std::size_t end,
                        LineEnding ending, TextWriter& lyrics) noexcept {
    if (end > text.size()) {
        end = text.size();
    }
    std::size_t position = begin;
#if defined(__SSE2__)
    detail::AppendLinePieces(text, position, end, ending, lyrics);
#endif
    // The rest, or all on a processor without vector compares, in one pass
    // over the block: a break after its end is not part of the lyrics.
    ForEachMarker(text, kLineBreak, position, end, [&](std::size_t lineBreak) {
        lyrics.Append(Slice(text, position, lineBreak));
        if (ending == LineEnding::DropLastCharacter) {
            lyrics.DropLast();
        }
        lyrics.Append(kParagraphToken);
        position = Advance(text, lineBreak, kLineBreakStep);
        return position;
    });
    lyrics.Append(Slice(text, position, end));
}

}  // namespace plugins
