// A lyrics plug-in for the tests that breaks the interface on request: its
// outputs run past the room the interface gives them, or are left without
// their NUL. Otherwise it behaves: its search request fetches a page, and a
// page without a request for misbehaviour gives a song.
#include <algorithm>
#include <cstring>

#include "lyrics_plugin_abi.h"

namespace {

constexpr const char* kHost = "overrun.example";
// The interface's room for GetLyricsRequest's url, and how far past it the
// overrunning request writes.
constexpr std::size_t kUrlFixedRoom = 53;
constexpr std::size_t kOverrun = 16;

void Fill(char* out, std::size_t count) {
    std::memset(out, 'x', count);
}

void Empty(char* out) {
    out[0] = '\0';
}

// `text`, cut to the room, as a well-behaved plug-in writes it.
void Put(char* out, const char* text, std::size_t room) {
    const std::size_t length = std::min(std::strlen(text), room - 1);
    std::memcpy(out, text, length);
    out[length] = '\0';
}

}  // namespace

PLUGIN_API const char* PLUGIN_CALL GetHost() {
    return kHost;
}

PLUGIN_API std::int32_t PLUGIN_CALL GetLibVersion() {
    return 1;
}

// An artist "overrun-url" writes the url past its room; any other gives
// "http://overrun.example/song".
PLUGIN_API void PLUGIN_CALL GetLyricsRequest(const char* title, const char* artist, char* url,
                                             std::int32_t* verb, char* headers, char* body) {
    *verb = 1;
    Empty(headers);
    Empty(body);
    if (std::strcmp(artist, "overrun-url") == 0) {
        const std::size_t room =
            kUrlFixedRoom + std::strlen(kHost) + std::strlen(title) + std::strlen(artist);
        Fill(url, room + kOverrun);
        url[room + kOverrun] = '\0';
        return;
    }
    Put(url, "http://overrun.example/song", kUrlFixedRoom + std::strlen(kHost));
}

// A page holding "overrun-lyrics" writes the lyrics one page length and more
// past their room of strlen(page) + 1; one holding "no-nul" fills the artist
// room whole with no NUL; any other page gives a song.
PLUGIN_API bool PLUGIN_CALL GetLyrics(const char* page, char* artist, char* album, char* title,
                                      char* lyrics, char* url, std::uint8_t, std::int32_t* verb,
                                      char* headers, char* body) {
    const std::size_t room = std::strlen(page) + 1;
    *verb = 1;
    Empty(url);
    Empty(headers);
    Empty(body);
    Put(album, "Album", room);
    Put(title, "Title", room);
    Put(artist, "Artist", room);
    Put(lyrics, "Line", room);
    if (std::strstr(page, "overrun-lyrics") != nullptr) {
        Fill(lyrics, room + kOverrun);
        lyrics[room + kOverrun] = '\0';
    } else if (std::strstr(page, "no-nul") != nullptr) {
        Fill(artist, room);
    }
    return true;
}
