// The hosts that the tests build the cover plug-in's core for: the site's own
// and hosts of other lengths and shapes (one letter, 70 and 300 letters, one
// that ends the way the view link begins, so that two links can overlap),
// which prove that no distance assumes a host's length. The core takes its
// host at compile time; ForHost picks the build for a host named at run time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "cover_list_parser.h"
#include "cover_requests.h"
#include "heron_site.h"

namespace heron::testing {

template <std::size_t N>
consteval HostName<N + 1> RepeatedHost(char letter) {
    char text[N + 1]{};
    for (std::size_t i = 0; i < N; ++i) {
        text[i] = letter;
    }
    return HostName<N + 1>(text);
}

inline constexpr HostName kOneLetterHost{"h"};
inline constexpr HostName kHost16{"covers.example.o"};
inline constexpr HostName kSiteHost{"www.heron-covers.example"};
inline constexpr HostName kHost30{"www.heron-covers-archive.co.uk"};
inline constexpr auto kHost70 = RepeatedHost<70>('w');
inline constexpr auto kOtherHost70 = RepeatedHost<70>('h');
inline constexpr auto kHost300 = RepeatedHost<300>('w');
inline constexpr HostName kSelfOverlappingHost{"x/view.php?<a href=\"http://x"};

// `visit.template operator()<Host>()` for the build of `host`; throws when the
// tests build none for it.
template <typename Visit>
decltype(auto) ForHost(std::string_view host, Visit&& visit) {
    if (host == kOneLetterHost.view()) {
        return visit.template operator()<kOneLetterHost>();
    }
    if (host == kHost16.view()) {
        return visit.template operator()<kHost16>();
    }
    if (host == kSiteHost.view()) {
        return visit.template operator()<kSiteHost>();
    }
    if (host == kHost30.view()) {
        return visit.template operator()<kHost30>();
    }
    if (host == kHost70.view()) {
        return visit.template operator()<kHost70>();
    }
    if (host == kOtherHost70.view()) {
        return visit.template operator()<kOtherHost70>();
    }
    if (host == kHost300.view()) {
        return visit.template operator()<kHost300>();
    }
    if (host == kSelfOverlappingHost.view()) {
        return visit.template operator()<kSelfOverlappingHost>();
    }
    throw std::logic_error("the tests build the core for no host \"" + std::string(host) + "\"");
}

// The core's functions for a host named at run time.
inline bool ParseCoverList(std::string_view host, const char* page, const char* letter,
                           char* coverList, char* url, std::int32_t* verb, char* headers,
                           char* body, std::int32_t* auxValue) {
    return ForHost(
        host, [&]<auto Host>() {
            return heron::ParseCoverList<Host>(page, letter, coverList, url, verb, headers, body,
                                               auxValue);
        });
}

inline void BuildListCoversRequest(std::string_view host, const char* letter, char* url,
                                   std::int32_t* verb, char* headers, char* body) {
    ForHost(
        host, [&]<auto Host>() {
            heron::BuildListCoversRequest<Host>(letter, url, verb, headers, body);
        });
}

inline void BuildSearchCoversRequest(std::string_view host, const char* searchText, char* url,
                                     std::int32_t* verb, char* headers, char* body) {
    ForHost(
        host, [&]<auto Host>() {
            heron::BuildSearchCoversRequest<Host>(searchText, url, verb, headers, body);
        });
}

inline void BuildImageRequest(std::string_view host, const char* coverId, char* url,
                              std::int32_t* verb, char* headers, char* body) {
    ForHost(
        host, [&]<auto Host>() {
            heron::BuildImageRequest<Host>(coverId, url, verb, headers, body);
        });
}

// How far before a scan's type word its view link is looked for.
inline std::size_t ViewLinkLookBack(std::string_view host) {
    return ForHost(
        host, []<auto Host>() { return HeronSite<Host>::kViewLinkLookBack; });
}

}  // namespace heron::testing
