#include <string_view>

#include "field_rule.h"
#include "line_rule.h"
#include "linnet_lyrics.h"
#include "linnet_site.h"
#include "list_rule.h"
#include "lyrics_writers.h"
#include "text_scan.h"
#include "text_writer.h"

namespace linnet {

namespace {

using plugins::TextWriter;

void ReadSongPage(std::string_view page, TextWriter& artist, TextWriter& album, TextWriter& title,
                  TextWriter& lyrics) {
    // A missing field leaves the cursor, and the next field is still looked for.
    std::size_t cursor = 0;
    plugins::ReadField(page, cursor, {kArtistLink, plugins::kTagClose}, kLinkEnd, artist);
    // After the artist the cursor stands on the "</a>" that opens the title marker.
    plugins::ReadField(page, cursor, {kTitleStart}, kTitleEnd, title);
    plugins::ReadField(page, cursor, {kAlbumLink, plugins::kTagClose}, kLinkEnd, album);
    // Lyrics without their end marker stay empty.
    const std::size_t lyricsStart = plugins::FindMarker(page, kLyricsStart, cursor);
    if (lyricsStart != plugins::kNotFound) {
        plugins::AppendLinesUntil(page, lyricsStart + kLyricsStart.size(), kLyricsEnd,
                                  plugins::LineEnding::Keep, lyrics);
    }
}

}  // namespace

bool ReadLyricsPage(const char* page, char* artist, char* album, char* title, char* lyrics,
                    char* url, bool allowList, std::int32_t* verb, char* headers,
                    char* body) noexcept {
    plugins::LyricsWriters out(artist, album, title, lyrics, url, verb, headers, body);
    const std::string_view text(page);

    // Both markers count wherever they stand; "nothing found" comes first.
    if (plugins::FindMarker(text, kNothingFound, 0) != plugins::kNotFound) {
        return false;
    }
    if (plugins::FindMarker(text, kFirstListPage, 0) != plugins::kNotFound) {
        if (allowList) {
            plugins::AppendLinkEntries(text, 0, kMatchEntry, out.url);
        }
        return false;
    }
    ReadSongPage(text, out.artist, out.album, out.title, out.lyrics);
    return true;
}

}  // namespace linnet
