// The line rule: turns a lyrics block of a page into lyrics text, the lines
// joined by the paragraph token "\par ".
#pragma once

#include <cstddef>
#include <string_view>

#include "field_rule.h"
#include "line_break.h"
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

// Writes the block [begin, end) of `text` into `lyrics`: every "<br />" that
// begins inside the block becomes the paragraph token, the character after it
// is dropped, and everything else is copied as it stands. The output is never
// longer than the block (a break that begins inside it and runs past its end
// would add the overrun, but no site's end marker can overlap a break). A
// break whose dropped character would lie past the end of the text ends the
// copy there.
inline void AppendLines(std::string_view text, std::size_t begin, std::size_t end,
                        LineEnding ending, TextWriter& lyrics) noexcept {
    std::size_t position = begin;
    for (std::size_t lineBreak = FindMarker(text, kLineBreak, position, end);
         lineBreak != kNotFound; lineBreak = FindMarker(text, kLineBreak, position, end)) {
        lyrics.Append(Slice(text, position, lineBreak));
        if (ending == LineEnding::DropLastCharacter) {
            lyrics.DropLast();
        }
        lyrics.Append(kParagraphToken);
        position = Advance(text, lineBreak, kLineBreakStep);
    }
    lyrics.Append(Slice(text, position, end));
}

// The lyrics block that begins at `begin` and ends at the first `endMarker`
// after it, written as AppendLines does. Returns the end marker's position;
// without one, kNotFound, and `lyrics` is left as it was.
inline std::size_t AppendLinesUntil(std::string_view text, std::size_t begin, Marker endMarker,
                                    LineEnding ending, TextWriter& lyrics) noexcept {
    const std::size_t end = FindMarker(text, endMarker, begin);
    if (end != kNotFound) {
        AppendLines(text, begin, end, ending, lyrics);
    }
    return end;
}

}  // namespace plugins
