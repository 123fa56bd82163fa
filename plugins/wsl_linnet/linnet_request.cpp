/*
 * Builds the search request for a song: the outputs are reset first, then artist and title fill
 * the site's pattern directly in the caller's url buffer.
 */
#include "linnet_lyrics.h"
#include "linnet_site.h"
#include "text_writer.h"
#include "url_pattern.h"

namespace linnet {

void WriteLyricsRequest(const char* title, const char* artist, char* url, std::int32_t* verb,
                        char* headers, char* body) noexcept {
    plugins::ResetSiteRequest(url, verb, headers, body);
    plugins::TextWriter address(url);
    // The site's query names the band first.
    plugins::FormatPattern(kSearchPattern, {artist, title}, address);
}

}  // namespace linnet
