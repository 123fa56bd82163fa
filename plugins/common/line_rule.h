// The line rule: turns a lyrics block of a page into lyrics text, the lines
// joined by the paragraph token "\par ".
#pragma once

#include <cstddef>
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

// Writes the block [begin, end) of `text` into `lyrics`: every "<br />" that
// begins inside the block becomes the paragraph token, the character after it
// is dropped, and everything else is copied as it stands. The output is never
// longer than the block (a break that begins inside it and runs past its end
// would add the overrun, but no site's end marker can overlap a break). A
// break whose dropped character would lie past the end of the text ends the
// copy there.
inline void AppendLines(std::string_view text, std::size_t begin, std::size_t end,
                        LineEnding ending, TextWriter& lyrics) noexcept {
    if (end > text.size()) {
        end = text.size();
    }
    std::size_t position = begin;
    // One pass over the block: a break after its end is not part of the lyrics.
    ForEachMarker(text, kLineBreak, begin, end, [&](std::size_t lineBreak) {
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
