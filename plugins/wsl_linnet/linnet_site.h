// The wsl_linnet site: its addresses and the markers of its pages.
#pragma once

#include <cstddef>
#include <string_view>

#include "list_rule.h"
#include "lyrics_plugin_abi.h"
#include "plugin_hosts.h"
#include "url_pattern.h"

namespace linnet {

inline constexpr const char* kHost = LINNET_HOST;
inline constexpr std::string_view kBaseAddress = "http://" LINNET_HOST "/";
inline constexpr std::string_view kSearchPattern =
    "http://" LINNET_HOST "/search.html?band=%s&album=&song=%s&match=perfect";

inline constexpr plugins::Marker kNothingFound = "<span class=\"redhead\">Nothing found.</span>";
// Stops after "1.." so that the counts that follow may vary, while "Page 2" does not match.
inline constexpr plugins::Marker kFirstListPage =
    "<span class=\"head\">&nbsp;&nbsp;&nbsp;&nbsp;Page 1, matches 1..";

// One match of a list: the target is copied from its "search.html?id=" on.
inline constexpr plugins::Marker kMatchMarker = "<td><a class=\"link\" href=\"search.html?id=";
// The offset is the marker's 41 characters less the 15 of "search.html?id=", so copying starts 26
// characters in and the target keeps that text. The base address goes before it to make a full
// link.
inline constexpr plugins::LinkEntry kMatchEntry{
    kMatchMarker, kMatchMarker.size() - std::string_view("search.html?id=").size(), kBaseAddress};
static_assert(plugins::TargetStartsInMarker(kMatchEntry));

// Within the bounds that the interface gives hosts.
inline constexpr std::size_t kHostLength = std::string_view(kHost).size();
// The fixed length leaves out the inserted texts, hence the two zeros; the 1 is for the NUL.
static_assert(plugins::PatternFixedLength(kSearchPattern) + 1 <=
              WSL_LINNET_REQUEST_URL_SIZE(kHostLength, 0, 0));
// Beyond its copied target, an entry needs the base address and one more character, for a
// separator or the closing NUL.
static_assert(kBaseAddress.size() + 1 <= WSL_LINNET_LIST_ENTRY_EXTRA(kHostLength));

inline constexpr plugins::Marker kArtistLink = "<a class=\"head\" href=\"search.html?band=";
// Begins with the "</a>" that closes the artist link, so reading the artist must not move past
// that tag.
inline constexpr plugins::Marker kTitleStart = "</a>, &quot;";
inline constexpr plugins::Marker kTitleEnd = "&quot;</span>";
inline constexpr plugins::Marker kAlbumLink = "<a class=\"link\" href=\"search.html?band=";
inline constexpr plugins::Marker kLinkEnd = "</a>";
inline constexpr plugins::Marker kLyricsStart = "<span class=\"text\"><br>";
inline constexpr plugins::Marker kLyricsEnd = "</span>";

}  // namespace linnet
