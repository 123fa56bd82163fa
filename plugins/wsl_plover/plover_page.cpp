#include <string_view>

#include "field_rule.h"
#include "line_rule.h"
#include "list_rule.h"
#include "lyrics_writers.h"
#include "plover_lyrics.h"
#include "plover_site.h"
#include "text_scan.h"
#include "text_writer.h"

namespace plover {

namespace {

using plugins::kNotFound;
using plugins::TextWriter;

// The redirect's target becomes the follow-up address: a song's page becomes
// its print page, a page of results is fetched as it is; any other target
// yields nothing.
void ReadRedirect(std::string_view page, TextWriter& url) {
    const std::size_t location = plugins::FindMarker(page, kLocation, 0);
    if (location == kNotFound) {
        return;
    }
    const std::size_t begin = location + kLocation.size();
    // The target line ends in CR LF: the character before the LF is left out.
    // A line without LF is cut off by the end of the page and taken for a
    // target of no known form.
    const std::size_t lineFeed = plugins::FindMarker(page, kLineFeed, begin);
    if (lineFeed == kNotFound) {
        return;
    }
    const std::string_view target =
        plugins::Slice(page, begin, lineFeed > begin ? lineFeed - 1 : begin);
    // A target too short to hold the word is no song's page.
    if (target.size() >= kSongTargetWordAt + kSongTargetWord.size() &&
        plugins::Slice(target, kSongTargetWordAt, kSongTargetWordAt + kSongTargetWord.size()) ==
            kSongTargetWord) {
        url.Append(kPrintAddress);
        url.Append(plugins::Slice(target, kSongTargetWordAt, target.size()));
    } else if (target.starts_with(kSearchTarget)) {
        url.Append(kSiteRoot);
        url.Append(target);
    }
}

// Returns the parse result of a print page.
bool ReadPrintPage(std::string_view page, TextWriter& artist, TextWriter& album, TextWriter& title,
                   TextWriter& lyrics) {
    if (plugins::FindMarker(page, kHeadingStart, 0) == kNotFound) {
        return false;
    }
    // Each heading line that is missing leaves the cursor; the step past its
    // "<br>" is taken either way.
    std::size_t cursor = 0;
    plugins::ReadField(page, cursor, {kHeadingStart}, kHeadingLineEnd, artist);
    cursor = plugins::Advance(page, cursor, kHeadingLineEnd.size());
    plugins::ReadField(page, cursor, {}, kHeadingLineEnd, album);
    cursor = plugins::Advance(page, cursor, kHeadingLineEnd.size());
    plugins::ReadField(page, cursor, {}, kHeadingEnd, title);

    // No lyrics is a page without them; lyrics without their end marker, a
    // page cut short.
    const std::size_t lyricsStart = plugins::FindMarker(page, kLyricsStart, cursor);
    if (lyricsStart == kNotFound) {
        return true;
    }
    return plugins::AppendLinesUntil(page, lyricsStart + kLyricsStart.size(), kLyricsEnd,
                                     plugins::LineEnding::DropLastCharacter, lyrics) != kNotFound;
}

// The songs' print pages, then the next page of results, if it is linked.
void ReadSearchResults(std::string_view page, std::size_t results, TextWriter& url) {
    const plugins::ListScan songs = plugins::AppendLinkEntries(page, results, kSongEntry, url);
    // The next-page link stands after the last song read.
    const std::size_t from = songs.entries > 0 ? songs.lastEntryBegin : results;
    plugins::AppendFinalLinkEntry(page, from, kNextPageEntry, url);
}

}  // namespace

bool ReadLyricsPage(const char* page, char* artist, char* album, char* title, char* lyrics,
                    char* url, bool allowList, std::int32_t* verb, char* headers,
                    char* body) noexcept {
    plugins::LyricsWriters out(artist, album, title, lyrics, url, verb, headers, body);
    const std::string_view text(page);

    // Both markers count wherever they stand; a redirect comes first.
    if (plugins::FindMarker(text, kRedirect, 0) != plugins::kNotFound) {
        ReadRedirect(text, out.url);
        return false;
    }
    if (plugins::FindMarker(text, kPrintPage, 0) != plugins::kNotFound) {
        return ReadPrintPage(text, out.artist, out.album, out.title, out.lyrics);
    }
    const std::size_t results = plugins::FindMarker(text, kSearchResults, 0);
    if (results != plugins::kNotFound && allowList) {
        ReadSearchResults(text, results, out.url);
    }
    return false;
}

}  // namespace plover
