// The line rule: turns a lyrics block of a page into lyrics text, the lines
// joined by the paragraph token "\par ".
#pragma once

#include <cstddef>
#include <string_view>

#include "field_rule.h"
#include "line_break.h"
#include "line_pieces_avx2.h"
#include "marker_search.h"
#include "text_scan.h"
#include "text_writer.h"

namespace plugins {

// What happens to the output's last character before each paragraph token.
enum class LineEnding {
    Keep,
    // One site puts a character before each line break that is not part of
    // the line: the last character written so far goes.
    DropLastCharacter,
};

namespace detail {

// Copies the lines of [begin, limit) one search per break: the rule as it
// reads, for the block's last bytes and for processors without AVX2.
inline void AppendLinesPlain(std::string_view text, std::size_t begin, std::size_t limit,
                             LineEnding ending, TextWriter& lyrics) noexcept {
    std::size_t position = begin;
    ForEachMarker(text, kLineBreak, position, limit, [&](std::size_t lineBreak) {
        lyrics.Append(Slice(text, position, lineBreak));
        if (ending == LineEnding::DropLastCharacter) {
            lyrics.DropLast();
        }
        lyrics.Append(kParagraphToken);
        position = Advance(text, lineBreak, kLineBreakStep);
        return position;
    });
    lyrics.Append(Slice(text, position, limit));
}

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
#if defined(PLUGINS_AVX2_SEARCH)
    if (detail::HasAvx2()) {
        position = detail::AppendLinePiecesAvx2(text, begin, end, {},
                                                ending == LineEnding::DropLastCharacter, lyrics)
                       .copyFrom;
    }
#endif
    detail::AppendLinesPlain(text, position, end, ending, lyrics);
}

// The lyrics block that begins at `begin` and ends at the first `endMarker`
// after it, written as AppendLines does, in one pass where the processor
// allows. Returns the end marker's position; without one, kNotFound, and
// `lyrics` holds what it held before. Bytes after the output's NUL, up to the
// room the text from `begin` would take, may be overwritten.
inline std::size_t AppendLinesUntil(std::string_view text, std::size_t begin,
                                    std::string_view endMarker, LineEnding ending,
                                    TextWriter& lyrics) noexcept {
    const std::size_t before = lyrics.length();
    // The end marker is searched from `searched`, the lines copied from
    // `copyFrom`, which is later when the last break's dropped character is.
    std::size_t searched = begin;
    std::size_t copyFrom = begin;
#if defined(PLUGINS_AVX2_SEARCH)
    if (endMarker.size() >= 3 && detail::HasAvx2()) {
        const detail::LinePiecesResult bulk = detail::AppendLinePiecesAvx2(
            text, begin, text.size(), endMarker, ending == LineEnding::DropLastCharacter, lyrics);
        if (bulk.end != kNotFound) {
            return bulk.end;
        }
        searched = bulk.searched;
        copyFrom = bulk.copyFrom;
    }
#endif
    const std::size_t end = FindFrom(text, endMarker, searched);
    if (end == kNotFound) {
        lyrics.Truncate(before);
        return kNotFound;
    }
    detail::AppendLinesPlain(text, copyFrom, end, ending, lyrics);
    return end;
}

}  // namespace plugins
