// The cover site's fixed addresses and the pieces of its markup that the
// parsers look for. Everything that depends on the host name is built from it
// here, so no length of a host name is ever assumed.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "marker.h"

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
inline constexpr Marker kNextPageMarker{"\">Weiter ></a><br><br>"};
inline constexpr Marker kPageWord{"page"};
inline constexpr Marker kTableMarker{
    "<table width=100%  align=center border=0 cellspacing=0 cellpadding=0 height=44>"};
inline constexpr Marker kTitleStart{"<strong>"};
inline constexpr Marker kTitleEnd{"</strong>"};
inline constexpr Marker kTableEnd{"</table>"};
inline constexpr Marker kScanCell{" height=20 colspan=2 align=left>"};
inline constexpr Marker kNextCell{"<td width=120 height=23 align=right>"};
inline constexpr Marker kCategoryWord{"category"};
inline constexpr std::array<Marker, 4> kScanTypeWords{Marker{"Front"}, Marker{"Inlay"},
                                                      Marker{"Back"}, Marker{"CD"}};

// The page number of a next-page link stands in the 10 characters before the
// link's closing quote, after "page" and one more character (the "=").
inline constexpr std::size_t kPageNumberWindow = 10;
inline constexpr std::size_t kPageNumberSkip = 5;

// View page markup: the image address begins 12 characters after the end of
// the marker, and ends at the next double quote.
inline constexpr Marker kEndHeader{"<!-- end header -->"};
inline constexpr std::size_t kImageAddressSkip = 12;

// The link to one scan's view page, "<a href=\"http://" + host + "/view.php?",
// kept as its three pieces: nothing is built, so a list parse allocates
// nothing whatever the length of the host name. A search tests the '?' that
// ends it, which hardly occurs elsewhere in a list page.
class ViewLinkMarker {
  public:
    static constexpr std::string_view kHead = "<a href=\"http://";
    static constexpr std::string_view kTail = "/view.php?";

    constexpr explicit ViewLinkMarker(std::string_view host) : host_(host) {}

    constexpr std::size_t size() const { return kHead.size() + host_.size() + kTail.size(); }
    constexpr std::string_view host() const { return host_; }

  private:
    std::string_view host_;
};

// The view link marker and the two distances that its length fixes: the scan
// id follows the marker and "uid="; the link is looked for from 23 characters
// more than the marker before the scan's type word.
struct ViewLink {
    constexpr explicit ViewLink(std::string_view host)
        : marker(host),
          idOffset(marker.size() + std::string_view("uid=").size()),
          lookBack(marker.size() + 23) {}

    ViewLinkMarker marker;
    std::size_t idOffset;
    std::size_t lookBack;
};

}  // namespace heron
