// Calls a lyrics parser or request builder with output buffers that start out
// full of garbage, and hands back what it wrote, so that a test sees whether
// every output was set.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "output_buffer.h"

namespace plugins::testsupport {

// What a GetLyrics call left in its outputs.
struct LyricsResult {
    bool found = false;
    std::string artist, album, title, lyrics, url, headers, body;
    std::int32_t verb = -1;
};

// What a GetLyricsRequest call left in its outputs.
struct RequestResult {
    std::string url, headers, body;
    std::int32_t verb = -1;
};

// `parse` has GetLyrics' parameter list; `allowList` goes in as it is.
template <typename Parse, typename Flag>
LyricsResult CallGetLyrics(Parse parse, const char* page, Flag allowList,
                           std::size_t bufferSize = 1 << 16) {
    OutputBuffer artist(bufferSize), album(bufferSize), title(bufferSize), lyrics(bufferSize),
        url(bufferSize), headers(bufferSize), body(bufferSize);
    LyricsResult result;
    result.found = parse(page, artist.data(), album.data(), title.data(), lyrics.data(), url.data(),
                         allowList, &result.verb, headers.data(), body.data());
    result.artist = artist.Text();
    result.album = album.Text();
    result.title = title.Text();
    result.lyrics = lyrics.Text();
    result.url = url.Text();
    result.headers = headers.Text();
    result.body = body.Text();
    return result;
}

// `request` has GetLyricsRequest's parameter list.
template <typename Request>
RequestResult CallGetLyricsRequest(Request request, const char* title, const char* artist,
                                   std::size_t bufferSize = 1 << 16) {
    OutputBuffer url(bufferSize), headers(bufferSize), body(bufferSize);
    RequestResult result;
    request(title, artist, url.data(), &result.verb, headers.data(), body.data());
    result.url = url.Text();
    result.headers = headers.Text();
    result.body = body.Text();
    return result;
}

}  // namespace plugins::testsupport
