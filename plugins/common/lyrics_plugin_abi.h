// The exports of a lyrics plug-in (file names "wsl_*": wsl_linnet,
// wsl_plover), besides GetHost and GetLibVersion of plugin_abi.h. Every bound
// below counts the NUL, and nothing is written after the NUL (plugin_abi.h);
// N = strlen(page), H = strlen(GetHost()),
// E = N / 50 + 1 (the most list entries a page can hold).
#ifndef ARVENDEL_LYRICS_PLUGIN_ABI_H
#define ARVENDEL_LYRICS_PLUGIN_ABI_H

#include "plugin_abi.h"

// GetLyricsRequest: writes the search request for a song, artist first in the
// address, both texts as given (nothing escaped). url: wsl_linnet 53 + H +
// strlen(title) + strlen(artist) bytes, wsl_plover 35 + H + strlen(title) +
// strlen(artist); verb: 1 (GET) for wsl_linnet, 0 (POST) for wsl_plover;
// headers, body: 1 byte (always empty).
PLUGIN_API void PLUGIN_CALL GetLyricsRequest(const char* title, const char* artist, char* url,
                                             int32_t* verb, char* headers, char* body);

// GetLyrics: parses one fetched page (header block and body). True: the song
// in artist, album, title, lyrics (any may be empty), url empty. False: url
// empty (nothing found), or the follow-up address or 0x01-separated list of
// addresses, each fetched with verb 1 and no headers or body. allowList is
// read as one byte, any nonzero value meaning true. artist, album, title,
// lyrics: N + 1 bytes each; verb: always 1; headers, body: 1 byte (always
// empty); url: wsl_linnet E * (N + H + 9) bytes, wsl_plover (E + 1) *
// (N + H + 19); on a page whose every link is closed before the next link
// begins, wsl_linnet N + E * (H + 9), wsl_plover N + (E + 1) * (H + 19).
PLUGIN_API bool PLUGIN_CALL GetLyrics(const char* page, char* artist, char* album, char* title,
                                      char* lyrics, char* url, uint8_t allowList, int32_t* verb,
                                      char* headers, char* body);

// The exports as the host binds them.
typedef void(PLUGIN_CALL* GetLyricsRequestFunction)(const char*, const char*, char*, int32_t*,
                                                    char*, char*);
typedef bool(PLUGIN_CALL* GetLyricsFunction)(const char*, char*, char*, char*, char*, char*,
                                             uint8_t, int32_t*, char*, char*);

#endif
