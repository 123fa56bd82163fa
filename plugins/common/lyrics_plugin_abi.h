// The exports of a lyrics plug-in (file names "wsl_*": wsl_linnet,
// wsl_plover), besides GetHost and GetLibVersion of plugin_abi.h. Every bound
// below counts the NUL, and nothing is written after the NUL (plugin_abi.h);
// N = strlen(page), H = strlen(GetHost()),
// E = N / 50 + 1 (the most list entries a page can hold). Each bound is
// given for each plug-in and, named LYRICS_*, as the larger of the two, for a
// host that serves any of them.
#ifndef ARVENDEL_LYRICS_PLUGIN_ABI_H
#define ARVENDEL_LYRICS_PLUGIN_ABI_H

#include <string.h>

#include "plugin_abi.h"

// A list of addresses: an entry begins at a link of the page, the next one is
// looked for LYRICS_LIST_ENTRY_STEP characters after its beginning, and an
// entry's target ends at the first LYRICS_LIST_TAG_CLOSE at or after its
// beginning. Entries are separated by PLUGIN_ITEM_SEPARATOR.
#define LYRICS_LIST_ENTRY_STEP 50
#define LYRICS_LIST_TAG_CLOSE "\">"
// E: the most entries a page of `pageLength` characters can hold.
#define LYRICS_LIST_ENTRIES(pageLength) ((uint64_t)(pageLength) / LYRICS_LIST_ENTRY_STEP + 1)
// An entry's characters besides its target: its base address and separator.
#define WSL_LINNET_LIST_ENTRY_EXTRA(hostLength) ((uint64_t)(hostLength) + 9)
#define WSL_PLOVER_LIST_ENTRY_EXTRA(hostLength) ((uint64_t)(hostLength) + 19)
#define LYRICS_LIST_ENTRY_EXTRA(hostLength) WSL_PLOVER_LIST_ENTRY_EXTRA(hostLength)

// Marks a paragraph of the lyrics text, in place of the page's line break.
#define LYRICS_PARAGRAPH_TOKEN "\\par "

// GetLyricsRequest: writes the search request for a song, artist first in the
// address, both texts as given (nothing escaped). url: wsl_linnet 53 + H +
// strlen(title) + strlen(artist) bytes, wsl_plover 35 + H + strlen(title) +
// strlen(artist); verb: 1 (GET) for wsl_linnet, 0 (POST) for wsl_plover;
// headers, body: 1 byte (always empty).
PLUGIN_API void PLUGIN_CALL GetLyricsRequest(const char* title, const char* artist, char* url,
                                             int32_t* verb, char* headers, char* body);
#define WSL_LINNET_REQUEST_URL_SIZE(hostLength, titleLength, artistLength) \
    (53 + (uint64_t)(hostLength) + (uint64_t)(titleLength) + (uint64_t)(artistLength))
#define WSL_PLOVER_REQUEST_URL_SIZE(hostLength, titleLength, artistLength) \
    (35 + (uint64_t)(hostLength) + (uint64_t)(titleLength) + (uint64_t)(artistLength))
#define LYRICS_REQUEST_URL_SIZE(hostLength, titleLength, artistLength) \
    WSL_LINNET_REQUEST_URL_SIZE(hostLength, titleLength, artistLength)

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
#define LYRICS_FIELD_SIZE(pageLength) ((uint64_t)(pageLength) + 1)
#define WSL_LINNET_URL_SIZE(pageLength, hostLength) \
    (LYRICS_LIST_ENTRIES(pageLength) *              \
     ((uint64_t)(pageLength) + WSL_LINNET_LIST_ENTRY_EXTRA(hostLength)))
#define WSL_PLOVER_URL_SIZE(pageLength, hostLength) \
    ((LYRICS_LIST_ENTRIES(pageLength) + 1) *        \
     ((uint64_t)(pageLength) + WSL_PLOVER_LIST_ENTRY_EXTRA(hostLength)))
#define LYRICS_URL_SIZE(pageLength, hostLength) WSL_PLOVER_URL_SIZE(pageLength, hostLength)
#define WSL_LINNET_CLOSED_LINKS_URL_SIZE(pageLength, hostLength) \
    ((uint64_t)(pageLength) +                                    \
     LYRICS_LIST_ENTRIES(pageLength) * WSL_LINNET_LIST_ENTRY_EXTRA(hostLength))
#define WSL_PLOVER_CLOSED_LINKS_URL_SIZE(pageLength, hostLength) \
    ((uint64_t)(pageLength) +                                    \
     (LYRICS_LIST_ENTRIES(pageLength) + 1) * WSL_PLOVER_LIST_ENTRY_EXTRA(hostLength))

// LyricsUrlSize: GetLyrics' url bound for this very page, for any lyrics
// plug-in: LYRICS_URL_SIZE, or less where the page's tag closes allow less.
// Entries that end at the same tag close begin in the stretch after the close
// before it, LYRICS_LIST_ENTRY_STEP apart, each copying less than its
// distance to the close; wsl_plover's next-page entry is not spaced from the
// others and is counted once more with the longest stretch. Reads the page
// once.
static inline uint64_t LyricsUrlSize(const char* page, uint64_t hostLength) {
    const uint64_t pageLength = strlen(page);
    const uint64_t step = LYRICS_LIST_ENTRY_STEP;
    const uint64_t anyPage = LYRICS_URL_SIZE(pageLength, hostLength);
    uint64_t targets = 0;
    uint64_t longest = 0;
    uint64_t stretchBegin = 0;
    const char* tagClose;
    for (tagClose = strstr(page, LYRICS_LIST_TAG_CLOSE); tagClose != 0;
         tagClose = strstr(tagClose + 1, LYRICS_LIST_TAG_CLOSE)) {
        const uint64_t stretchEnd = (uint64_t)(tagClose - page) + 1;
        const uint64_t starts = stretchEnd - stretchBegin;
        const uint64_t entries = (starts + step - 1) / step;
        targets += entries * starts - step * entries * (entries - 1) / 2;
        longest = starts > longest ? starts : longest;
        stretchBegin = stretchEnd;
        if (targets >= anyPage) {
            return anyPage;
        }
    }
    {
        const uint64_t thisPage =
            targets + longest +
            (LYRICS_LIST_ENTRIES(pageLength) + 1) * LYRICS_LIST_ENTRY_EXTRA(hostLength) + 1;
        return thisPage < anyPage ? thisPage : anyPage;
    }
}

// The exports as the host binds them.
typedef void(PLUGIN_CALL* GetLyricsRequestFunction)(const char*, const char*, char*, int32_t*,
                                                    char*, char*);
typedef bool(PLUGIN_CALL* GetLyricsFunction)(const char*, char*, char*, char*, char*, char*,
                                             uint8_t, int32_t*, char*, char*);

#endif
