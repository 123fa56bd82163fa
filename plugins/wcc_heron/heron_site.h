// The wcc_heron site: its addresses, the markers of its pages and the fixed
// distances of its rules. The host is fixed when the plug-in is compiled
// (HeronSite<HERON_HOST>; the tests build the core for hosts of other
// lengths), and everything that depends on it is made from it here, so no
// length of a host name is ever assumed.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "cover_plugin_abi.h"
#include "marker_search.h"
#include "url_pattern.h"

namespace heron {

// A host name as a template argument: its characters and the NUL.
template <std::size_t N>
struct HostName {
    char text[N]{};

    consteval HostName(const char (&name)[N]) {
        for (std::size_t i = 0; i < N; ++i) {
            text[i] = name[i];
        }
    }
    constexpr std::string_view view() const { return {text, N - 1}; }
};

// Texts joined when the plug-in is compiled, NUL-ended.
template <std::size_t N>
struct JoinedText {
    std::array<char, N> text{};
    constexpr std::string_view view() const { return {text.data(), N - 1}; }
};

template <std::size_t... Sizes>
consteval JoinedText<(Sizes + ...) - sizeof...(Sizes) + 1> Join(const char (&... parts)[Sizes]) {
    JoinedText<(Sizes + ...) - sizeof...(Sizes) + 1> joined;
    std::size_t at = 0;
    const auto append = [&](const char* part, std::size_t size) {
        for (std::size_t i = 0; i + 1 < size; ++i) {
            joined.text[at++] = part[i];
        }
    };
    (append(parts, Sizes), ...);
    return joined;
}

// List and search pages. A cover begins at a table marker; its title stands
// between the title markers, its scans in the scan cell, which ends at the
// next cell, each scan as a view link before its type word.
inline constexpr plugins::Marker kTableMarker =
    "<table width=100%  align=center border=0 cellspacing=0 cellpadding=0 height=44>";
inline constexpr plugins::Marker kTitleStart = "<strong>";
inline constexpr plugins::Marker kTitleEnd = "</strong>";
inline constexpr plugins::Marker kTableEnd = "</table>";
inline constexpr plugins::Marker kScanCell = " height=20 colspan=2 align=left>";
inline constexpr plugins::Marker kNextCell = "<td width=120 height=23 align=right>";
inline constexpr std::array<plugins::Marker, 4> kScanTypeWords{"Front", "Inlay", "Back", "CD"};
// A scan's id ends one character before this word (the "&" of the link).
inline constexpr plugins::Marker kCategoryWord = "category";
// The view link is looked for from this many characters more than its own
// length before the scan's type word.
inline constexpr std::size_t kViewLinkLookBackExtra = 23;

// The next list page: the link that ends at the next-page marker holds
// "page=" and the page number, of at most kPageNumberLength characters,
// right before its closing quote.
inline constexpr plugins::Marker kNextPageMarker = "\">Weiter ></a><br><br>";
inline constexpr plugins::Marker kPageWord = "page";
inline constexpr std::size_t kPageKeyLength = std::string_view("page=").size();
inline constexpr std::size_t kPageNumberLength = 5;
// "page" is looked for in this stretch before the quote.
inline constexpr std::size_t kPageNumberWindow = kPageKeyLength + kPageNumberLength;

// View pages: the image address begins kImageAddressSkip characters after
// the end of the header marker and ends at the next double quote.
inline constexpr plugins::Marker kEndHeader = "<!-- end header -->";
inline constexpr plugins::Marker kQuote = "\"";
inline constexpr std::size_t kImageAddressSkip = 12;

constexpr bool HasNoPercentSign(std::string_view text) {
    for (const char c : text) {
        if (c == '%') {
            return false;
        }
    }
    return true;
}

template <HostName Host>
struct HeronSite {
    static_assert(HasNoPercentSign(Host.view()),
                  "the addresses are patterns whose placeholders begin with %");
    static constexpr std::string_view kHost = Host.view();

    // Request addresses and header lines; each "%s" takes one text whole.
    static constexpr auto kListAddress =
        Join("http://", Host.text, "/list.php?category=audio&pattern=%s");
    static constexpr auto kNextPageAddress =
        Join("http://", Host.text, "/list.php?category=audio&pattern=%s&page=%s");
    static constexpr auto kListReferer =
        Join("Referer: http://", Host.text, "/main.php?category=audio");
    static constexpr auto kSearchAddress =
        Join("http://", Host.text, "//search.php?action=search&what=%s&category=audio");
    static constexpr auto kSearchReferer = Join("Referer: http://", Host.text, "/index_ie.php");
    static constexpr auto kViewAddress =
        Join("http://", Host.text, "/view.php?uid=%s&category=audio");

    // The link to one scan's view page; the scan id follows it and "uid=".
    static constexpr auto kViewLinkText = Join("<a href=\"http://", Host.text, "/view.php?");
    static constexpr plugins::Marker kViewLink{kViewLinkText.view()};
    static constexpr std::size_t kScanIdOffset = kViewLink.size() + std::string_view("uid=").size();
    static constexpr std::size_t kViewLinkLookBack = kViewLink.size() + kViewLinkLookBackExtra;

    // Within the bounds that the interface gives hosts: the list pattern
    // character is one byte, the page number at most kPageNumberLength.
    static_assert(plugins::PatternFixedLength(kListAddress.view()) + 1 + 1 <=
                  GET_LIST_COVERS_REQUEST_URL_SIZE(kHost.size()));
    static_assert(kListReferer.view().size() + 1 <=
                  GET_LIST_COVERS_REQUEST_HEADERS_SIZE(kHost.size()));
    static_assert(plugins::PatternFixedLength(kSearchAddress.view()) + 1 <=
                  GET_SEARCH_COVERS_REQUEST_URL_SIZE(kHost.size(), 0));
    static_assert(kSearchReferer.view().size() + 1 <=
                  GET_SEARCH_COVERS_REQUEST_HEADERS_SIZE(kHost.size()));
    static_assert(plugins::PatternFixedLength(kViewAddress.view()) + 1 <=
                  GET_IMAGE_REQUEST_URL_SIZE(kHost.size(), 0));
    static_assert(plugins::PatternFixedLength(kNextPageAddress.view()) + 1 + kPageNumberLength +
                      1 <=
                  LIST_COVERS_URL_SIZE(kHost.size()));
};

}  // namespace heron
