// The checks that every lyrics plug-in's tests make of GetLyrics and
// GetLyricsRequest, each site supplying its own pages, addresses and bounds.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "guard_page.h"
#include "lyrics_outputs.h"

namespace plugins::testsupport {

// A plug-in's documented room for url on a page of n characters:
// E = n / 50 + 1 entries and `extraEntries` more, each of `perEntry` + H
// characters besides its target.
struct UrlRoom {
    std::size_t hostSize;
    std::size_t perEntry;
    std::size_t extraEntries;

    std::size_t Entries(std::size_t n) const { return n / 50 + 1 + extraEntries; }
    // For any page, links that run over the next one included.
    std::size_t AnyPage(std::size_t n) const { return Entries(n) * (n + hostSize + perEntry); }
    // For a page whose every link is closed before the next one begins.
    std::size_t ClosedLinks(std::size_t n) const { return n + Entries(n) * (hostSize + perEntry); }
};

// What every outcome shares: the follow-up request is a bare GET.
inline void ExpectBareGet(const LyricsResult& result) {
    EXPECT_EQ(result.verb, 1);
    EXPECT_EQ(result.headers, "");
    EXPECT_EQ(result.body, "");
}

// One row of a table of pages and what GetLyrics makes of them.
struct OutcomeCase {
    const char* name;
    std::string page;
    bool allowList;
    bool found;
    std::string artist{}, album{}, title{}, lyrics{}, url{};
};

// The result and every output, the follow-up request included.
inline void ExpectOutputs(const LyricsResult& result, bool found, const std::string& artist,
                          const std::string& album, const std::string& title,
                          const std::string& lyrics, const std::string& url) {
    EXPECT_EQ(result.found, found);
    EXPECT_EQ(result.artist, artist);
    EXPECT_EQ(result.album, album);
    EXPECT_EQ(result.title, title);
    EXPECT_EQ(result.lyrics, lyrics);
    EXPECT_EQ(result.url, url);
    ExpectBareGet(result);
}

inline void ExpectOutcome(const LyricsResult& result, const OutcomeCase& c) {
    ExpectOutputs(result, c.found, c.artist, c.album, c.title, c.lyrics, c.url);
}

// A page read as a list: no song, the list `url`, and no more than the room.
inline void ExpectList(const LyricsResult& result, const std::string& url, std::size_t pageSize,
                       const UrlRoom& room) {
    EXPECT_FALSE(result.found);
    EXPECT_EQ(result.url, url);
    ExpectBareGet(result);
    EXPECT_LE(result.url.size() + 1, room.AnyPage(pageSize));
}

// Every prefix of `page`, placed so that its NUL is the last readable byte, is
// parsed with and without lists allowed: a parser that looks one byte too far
// faults, and every output stays within its documented room.
template <typename Parse>
void ExpectEveryPrefixReadWithinItsNul(Parse parse, const std::string& page, const UrlRoom& room) {
    for (std::size_t length = 0; length <= page.size(); ++length) {
        const GuardedText prefix(std::string_view(page).substr(0, length));
        for (bool allowList : {false, true}) {
            const auto result = CallGetLyrics(parse, prefix.c_str(), allowList);
            ASSERT_LE(result.artist.size(), length) << length;
            ASSERT_LE(result.album.size(), length) << length;
            ASSERT_LE(result.title.size(), length) << length;
            ASSERT_LE(result.lyrics.size(), length) << length;
            ASSERT_LE(result.url.size() + 1, room.ClosedLinks(length)) << length;
            ASSERT_EQ(result.verb, 1);
        }
    }
}

// One search request: the texts and the address after the site's prefix.
struct RequestCase {
    const char* name;
    const char* title;
    const char* artist;
    const char* expectedQuery;
};

// How a site's requests look: the address up to the query, the verb, and the
// fixed part of the documented room for url (NUL included).
struct RequestForm {
    std::string addressPrefix;
    std::int32_t verb;
    std::size_t fixedRoom;
};

// The address, the verb, no headers and no body, and a url exactly as long as
// its documented room.
template <typename Request>
void ExpectRequest(Request request, const RequestForm& form, const RequestCase& c) {
    const auto result = CallGetLyricsRequest(request, c.title, c.artist);
    EXPECT_EQ(result.url, form.addressPrefix + c.expectedQuery);
    EXPECT_EQ(result.verb, form.verb);
    EXPECT_EQ(result.headers, "");
    EXPECT_EQ(result.body, "");
    EXPECT_EQ(result.url.size() + 1,
              form.fixedRoom + std::string(c.title).size() + std::string(c.artist).size());
}

}  // namespace plugins::testsupport
