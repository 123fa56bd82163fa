// The line rule: turns a lyrics block of a page into lyrics text, the lines
// joined by the paragraph token "\par ".
#pragma once

#include <cstddef>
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
// The bulk of the block, 32 bytes at a time: each piece is stored into the
// output as it is and then searched for breaks; at a break the output goes
// back to the break's position, takes the token and the copy resumes after
// the dropped character. Each line costs a piece or two and no call. Stops
// where less than a whole piece of the block, or of the text before a
// break's last character, is left; `position` and the writer's length then
// say where the plain copy goes on.
//
// Every store lies within the output's length so far plus the block bytes
// not yet copied, since a break's 7 characters become 5 or fewer: the output
// never needs more room than the block (or the text the rule leaves).
inline void AppendLinePieces(std::string_view text, std::size_t& from, std::size_t end,
                             LineEnding ending, TextWriter& lyrics) noexcept {
    constexpr std::size_t kPiece = 32;
    constexpr Probes kProbes = ChooseProbes(kLineBreak);
    if (text.size() < kLineBreak.size()) {
        return;
    }
    // A break found in a piece begins below `stop` and ends inside the text.
    const std::size_t lastStart = text.size() - kLineBreak.size() + 1;
    const std::size_t stop = end < lastStart ? end : lastStart;
    const __m128i first = _mm_set1_epi8(kLineBreak[kProbes.first]);
    const __m128i second = _mm_set1_epi8(kLineBreak[kProbes.second]);
    const char* data = text.data();
    char* out = lyrics.data();
    std::size_t length = lyrics.length();
    std::size_t position = from;
    while (position < stop && stop - position >= kPiece) {
        const char* piece = data + position;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + length),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(piece)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + length + 16),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(piece + 16)));
        unsigned hits = Candidates16(piece, kProbes, first, second) |
                        Candidates16(piece + 16, kProbes, first, second) << 16;
        bool broken = false;
        while (hits != 0) {
            const std::size_t offset = static_cast<std::size_t>(__builtin_ctz(hits));
            hits &= hits - 1;
            if (!SameBytes(piece + offset, kLineBreak.data(), kLineBreak.size())) {
                continue;
            }
            std::size_t lineEnd = length + offset;
            if (ending == LineEnding::DropLastCharacter && lineEnd > 0) {
                --lineEnd;
            }
            std::memcpy(out + lineEnd, kParagraphToken.data(), kParagraphToken.size());
            length = lineEnd + kParagraphToken.size();
            position = Advance(text, position + offset, kLineBreakStep);
            broken = true;
            break;
        }
        if (!broken) {
            position += kPiece;
            length += kPiece;
        }
    }
    from = position;
    lyrics.EndBulkWrite(length);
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
