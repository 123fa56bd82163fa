// One call of a lyrics plug-in's GetLyrics, linked in, with every output
// buffer sized to the bound of lyrics_plugin_abi.h and pre-filled with a
// sentinel; the call's checks common to both lyrics plug-ins are made here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "lyrics_plugin_abi.h"
#include "output_buffer.h"

namespace fuzz {

inline constexpr std::int32_t kVerbSentinel = 0x5A5A5A5A;
inline constexpr char kItemSeparator = '\x01';
inline constexpr std::string_view kTagClose = "\">";

struct LyricsResult {
    bool found = false;
    std::string artist;
    std::string album;
    std::string title;
    std::string lyrics;
    std::string url;

    bool FieldsEmpty() const {
        return artist.empty() && album.empty() && title.empty() && lyrics.empty();
    }
    bool SameFields(const LyricsResult& other) const {
        return found == other.found && artist == other.artist && album == other.album &&
               title == other.title && lyrics == other.lyrics;
    }
    bool operator==(const LyricsResult& other) const {
        return SameFields(other) && url == other.url;
    }
};

// `urlBound` counts the NUL, as the header does.
inline LyricsResult CallGetLyrics(const Page& page, std::uint8_t allowList, std::size_t urlBound) {
    // Each field: at most N + 1 bytes.
    OutputBuffer artist(page.size());
    OutputBuffer album(page.size());
    OutputBuffer title(page.size());
    OutputBuffer lyrics(page.size());
    OutputBuffer url(urlBound - 1);
    OutputBuffer headers(0);
    OutputBuffer body(0);
    std::int32_t verb = kVerbSentinel;

    LyricsResult result;
    result.found = GetLyrics(page.c_str(), artist.data(), album.data(), title.data(), lyrics.data(),
                             url.data(), allowList, &verb, headers.data(), body.data());
    result.artist = artist.Text();
    result.album = album.Text();
    result.title = title.Text();
    result.lyrics = lyrics.Text();
    result.url = url.Text();

    // The follow-up request is always GET with no headers or body.
    FUZZ_CHECK(verb == 1);
    FUZZ_CHECK(headers.Text().empty());
    FUZZ_CHECK(body.Text().empty());
    // A song never comes with an address.
    FUZZ_CHECK(!result.found || result.url.empty());
    // Artist, album and title are stretches of the page, copied unchanged.
    for (const std::string* field : {&result.artist, &result.album, &result.title}) {
        FUZZ_CHECK(page.view().find(*field) != std::string_view::npos);
    }
    return result;
}

// E of the header: the 50-character step allows at most this many entries.
inline std::size_t MaxEntries(const Page& page) {
    return page.size() / 50 + 1;
}

// Whether every link that begins with one of `markers` has its tag close
// before the next such link begins: the case of the header's tighter bound.
template <std::size_t Count>
bool LinksClosedBeforeNext(std::string_view page, const std::string_view (&markers)[Count]) {
    std::size_t previousClose = 0;
    bool any = false;
    std::size_t from = 0;
    while (true) {
        std::size_t begin = std::string_view::npos;
        for (std::string_view marker : markers) {
            std::size_t at = page.find(marker, from);
            if (at < begin) {
                begin = at;
            }
        }
        if (begin == std::string_view::npos) {
            return true;
        }
        if (any && begin < previousClose) {
            return false;
        }
        std::size_t close = page.find(kTagClose, begin);
        if (close == std::string_view::npos) {
            return true;  // no entry is made from here on
        }
        previousClose = close;
        any = true;
        from = begin + 1;
    }
}

// The entries of an ItemList without a separator after the last one.
inline std::size_t CountEntries(std::string_view list) {
    if (list.empty()) {
        return 0;
    }
    std::size_t count = 1;
    for (char c : list) {
        count += c == kItemSeparator;
    }
    return count;
}

}  // namespace fuzz
