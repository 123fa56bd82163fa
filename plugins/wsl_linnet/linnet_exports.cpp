// The exports of wsl_linnet.
#include "linnet_lyrics.h"
#include "linnet_site.h"
#include "lyrics_plugin_abi.h"

// The pointer is to a string constant in the library: the caller must not free it, nor use it once
// the library is unloaded.
PLUGIN_API const char* PLUGIN_CALL GetHost() {
    return linnet::kHost;
}

PLUGIN_API std::int32_t PLUGIN_CALL GetLibVersion() {
    return 1;
}

PLUGIN_API void PLUGIN_CALL GetLyricsRequest(const char* title, const char* artist, char* url,
                                             std::int32_t* verb, char* headers, char* body) {
    linnet::WriteLyricsRequest(title, artist, url, verb, headers, body);
}

// The host passes allowList as a byte, and any value other than 0 counts as true. The result is
// true for a page read as a song page, even if no field was found.
PLUGIN_API bool PLUGIN_CALL GetLyrics(const char* page, char* artist, char* album, char* title,
                                      char* lyrics, char* url, std::uint8_t allowList,
                                      std::int32_t* verb, char* headers, char* body) {
    return linnet::ReadLyricsPage(page, artist, album, title, lyrics, url, allowList != 0, verb,
                                  headers, body);
}
