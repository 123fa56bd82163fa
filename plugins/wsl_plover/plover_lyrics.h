// The work of wsl_plover's lyrics exports, with their parameter lists; the
// exports only forward here, so that tests can run the same code in process.
#pragma once

#include <cstdint>

namespace plover {

void WriteLyricsRequest(const char* title, const char* artist, char* url, std::int32_t* verb,
                        char* headers, char* body) noexcept;

bool ReadLyricsPage(const char* page, char* artist, char* album, char* title, char* lyrics,
                    char* url, bool allowList, std::int32_t* verb, char* headers,
                    char* body) noexcept;

}  // namespace plover
