// The cover site's fixed addresses and the pieces of its markup that the
// parsers look for. Everything that depends on the host name is built from it
// here, so no length of a host name is ever assumed.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "marker_search.h"

namespace heron {

inline constexpr std::string_view kScheme = "http://";

// Request addresses and header lines; each is "http://" + host + the path.
inline constexpr std::string_view kListPath = "/list.php?category=audio&pattern=";
inline constexpr std::string_view kListReferer = "/main.php?category=audio";
inline constexpr std::string_view kSearchPath = "//search.php?action=search&what=";
inline constexpr std::string_view kSearchTail = "&category=audio";
inline constexpr std::string_view kSearchReferer = "/index_ie.php";
inline constexpr std::string_view kViewPath = "/view.php?uid=";
inline constexpr std::string_view kViewTail = "&category=audio";
inline constexpr std::string_view kRefererField = "Referer: ";
inline constexpr std::string_view kPageKey = "&page=";

// List page markup.
inline constexpr plugins::Marker kNextPageMarker = "\">Weiter ></a><br><br>";
inline constexpr plugins::Marker kPageWord = "page";
inline constexpr plugins::Marker kTableMarker =
    "<table width=100%  align=center border=0 cellspacing=0 cellpadding=0 height=44>";
inline constexpr plugins::Marker kTitleStart = "<strong>";
inline constexpr plugins::Marker kTitleEnd = "</strong>";
inline constexpr plugins::Marker kTableEnd = "</table>";
inline constexpr plugins::Marker kScanCell = " height=20 colspan=2 align=left>";
inline constexpr plugins::Marker kNextCell = "<td width=120 height=23 align=right>";
inline constexpr plugins::Marker kCategoryWord = "category";
inline constexpr std::array<plugins::Marker, 4> kScanTypeWords{"Front", "Inlay", "Back", "CD"};

// The page number of a next-page link stands in the 10 characters before the
// link's closing quote, after "page" and one more character (the "=").
inline constexpr std::size_t kPageNumberWindow = 10;
inline constexpr std::size_t kPageNumberSkip = 5;

// View page markup: the image address begins 12 characters after the end of
// the marker, and ends at the next double quote.
inline constexpr plugins::Marker kEndHeader = "<!-- end header -->";
inline constexpr plugins::Marker kQuote = "\"";
inline constexpr std::size_t kImageAddressSkip = 12;

// The link to one scan's view page, "<a href=\"http://" + host + "/view.php?",
// kept as its pieces: nothing is built, so a list parse allocates nothing
// whatever the length of the host name. Its length fixes two distances: the
// scan id follows the link and "uid="; the link is looked for from 23
// characters more than its length before the scan's type word.
struct ViewLink {
    static constexpr plugins::Marker kHead = "<a href=\"http://";
    static constexpr std::string_view kTail = "/view.php?";

    constexpr explicit ViewLink(std::string_view siteHost)
        : host(siteHost),
          size(kHead.size() + host.size() + kTail.size()),
          idOffset(size + std::string_view("uid=").size()),
          lookBack(size + 23) {}

    std::string_view host;
    std::size_t size;
    std::size_t idOffset;
    std::size_t lookBack;
};

}  // namespace heron
