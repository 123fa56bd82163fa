// The outputs of one GetLyrics call as writers. Every text is empty and the
// follow-up request a bare GET from construction on, so a parser that returns
// early leaves every output set.
#pragma once

#include <cstdint>

#include "text_writer.h"

namespace plugins {

struct LyricsWriters {
    LyricsWriters(char* artistBuffer, char* albumBuffer, char* titleBuffer, char* lyricsBuffer,
                  char* urlBuffer, std::int32_t* verb, char* headers, char* body)
        : artist(artistBuffer),
          album(albumBuffer),
          title(titleBuffer),
          lyrics(lyricsBuffer),
          url(urlBuffer) {
        ResetSiteRequest(urlBuffer, verb, headers, body);
    }

    TextWriter artist, album, title, lyrics, url;
};

}  // namespace plugins
