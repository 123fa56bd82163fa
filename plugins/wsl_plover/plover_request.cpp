#include "plover_lyrics.h"
#include "plover_site.h"
#include "plugin_abi.h"
#include "text_writer.h"
#include "url_pattern.h"

namespace plover {

void WriteLyricsRequest(const char* title, const char* artist, char* url, std::int32_t* verb,
                        char* headers, char* body) noexcept {
    plugins::ResetSiteRequest(url, verb, headers, body);
    // The site takes its search as a POST whose query stands in the address;
    // the body stays empty.
    *verb = HttpVerbPost;
    plugins::TextWriter address(url);
    plugins::FormatPattern(kSearchPattern, {artist, title}, address);
}

}  // namespace plover
