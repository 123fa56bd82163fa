// The exports of a lyrics plug-in (file names "wsl_*"), besides GetHost and
// GetLibVersion of plugin_abi.h. Sizes below use N = strlen(page) and
// H = strlen(GetHost()); every bound counts the NUL. Plug-ins: wsl_linnet,
// wsl_plover.
#pragma once

#include <cstdint>

#include "plugin_abi.h"

// GetLyricsRequest: writes the search request for a song (artist first in the
// address, both texts unescaped). url needs wsl_linnet 53 + H + strlen(artist)
// + strlen(title), wsl_plover 35 + H + strlen(artist) + strlen(title) bytes;
// verb: 1 (GET) for wsl_linnet, 0 (POST) for wsl_plover; headers and body: 1
// byte (always empty).
PLUGIN_API void PLUGIN_CALL GetLyricsRequest(const char* title, const char* artist, char* url,
                                             std::int32_t* verb, char* headers, char* body);

// GetLyrics: parses one fetched page (header block and body). True: the song,
// its fields in artist, album, title, lyrics (each at most N + 1 bytes, any of
// them may be empty), url empty. False: url empty (nothing found) or the
// follow-up address(es), fetched with verb 1 and no headers or body. allowList
// is read as one byte, nonzero meaning true. verb is always set to 1; headers
// and body get 1 byte (empty). url needs at most, with E = N / 50 + 1:
// wsl_linnet E * (N + H + 9) bytes; wsl_plover (E + 1) * (N + H + 19) bytes;
// when every link on the page is closed before the next one begins, at most
// N + E * (H + 9) + 1 (wsl_linnet) or 2 * N + (E + 1) * (H + 19) (wsl_plover).
PLUGIN_API bool PLUGIN_CALL GetLyrics(const char* page, char* artist, char* album, char* title,
                                      char* lyrics, char* url, std::uint8_t allowList,
                                      std::int32_t* verb, char* headers, char* body);

// The exports as the host binds them.
using GetLyricsRequestFunction = void(PLUGIN_CALL*)(const char*, const char*, char*, std::int32_t*,
                                                    char*, char*);
using GetLyricsFunction = bool(PLUGIN_CALL*)(const char*, char*, char*, char*, char*, char*,
                                             std::uint8_t, std::int32_t*, char*, char*);
