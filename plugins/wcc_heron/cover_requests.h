// The requests of the cover site: the list of covers under one initial
// character, a search, a scan's view page, and the account requests, which
// fetch nothing. Each is built from the site's address patterns.
#pragma once

#include <cstdint>
#include <string_view>

#include "heron_site.h"
#include "letter_case.h"
#include "text_writer.h"
#include "url_pattern.h"

namespace heron {

// The list pattern of `letter`: its pattern character, or nothing for an
// empty letter (a NUL would end the address early and hide what follows).
struct ListPattern {
    explicit constexpr ListPattern(const char* letter) : character(ListPatternCharacter(letter)) {}
    constexpr std::string_view view() const { return {&character, character == '\0' ? 0u : 1u}; }
    char character;
};

inline void BuildEmptyRequest(char* url, std::int32_t* verb, char* headers, char* body) {
    plugins::ResetSiteRequest(url, verb, headers, body);
}

template <HostName Host>
void BuildListCoversRequest(const char* letter, char* url, std::int32_t* verb, char* headers,
                            char* body) {
    using Site = HeronSite<Host>;
    plugins::ResetSiteRequest(url, verb, headers, body);
    plugins::TextWriter address(url);
    const ListPattern pattern(letter);
    plugins::FormatPattern(Site::kListAddress.view(), {pattern.view()}, address);
    plugins::TextWriter(headers).Append(Site::kListReferer.view());
}

template <HostName Host>
void BuildSearchCoversRequest(const char* searchText, char* url, std::int32_t* verb, char* headers,
                              char* body) {
    using Site = HeronSite<Host>;
    plugins::ResetSiteRequest(url, verb, headers, body);
    plugins::TextWriter address(url);
    plugins::FormatPattern(Site::kSearchAddress.view(), {searchText}, address);
    plugins::TextWriter(headers).Append(Site::kSearchReferer.view());
}

template <HostName Host>
void BuildImageRequest(const char* coverId, char* url, std::int32_t* verb, char* headers,
                       char* body) {
    using Site = HeronSite<Host>;
    plugins::ResetSiteRequest(url, verb, headers, body);
    plugins::TextWriter address(url);
    plugins::FormatPattern(Site::kViewAddress.view(), {coverId}, address);
}

}  // namespace heron
