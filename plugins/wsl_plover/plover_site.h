// The wsl_plover site: its addresses and the markers of its pages.
#pragma once

#include <cstddef>
#include <string_view>

#include "list_rule.h"
#include "lyrics_plugin_abi.h"
#include "plugin_hosts.h"
#include "url_pattern.h"

namespace plover {

inline constexpr const char* kHost = PLOVER_HOST;
inline constexpr std::string_view kSiteRoot = "http://" PLOVER_HOST "/";
inline constexpr std::string_view kPrintAddress = "http://" PLOVER_HOST "/print.php?";
inline constexpr std::string_view kIndexAddress = "http://" PLOVER_HOST "/index.php?";
inline constexpr std::string_view kSearchPattern =
    "http://" PLOVER_HOST "/index.php?search_string2=%s+%s";

// Redirects.
inline constexpr plugins::Marker kRedirect = "302 Found";
inline constexpr plugins::Marker kLocation = "Location: ";
inline constexpr plugins::Marker kLineFeed = "\n";
// A song's page is "index.php?lyrics..."; only these six characters after the
// first ten are looked at.
inline constexpr std::string_view kSongTargetWord = "lyrics";
inline constexpr std::size_t kSongTargetWordAt = 10;
inline constexpr std::string_view kSearchTarget = "index.php?search=";

// Print pages: a bold heading of three lines, then the lyrics.
inline constexpr plugins::Marker kPrintPage =
    "<link rel=\"stylesheet\" type=\"text/css\" href=\"print.css\">";
inline constexpr plugins::Marker kHeadingStart = "<b>";
inline constexpr plugins::Marker kHeadingLineEnd = "<br>";
inline constexpr plugins::Marker kHeadingEnd = "</b><br>";
inline constexpr plugins::Marker kLyricsStart = "<font class=\"capitalFont\">";
inline constexpr plugins::Marker kLyricsEnd = "</font>";

// Pages of search results.
inline constexpr plugins::Marker kSearchResults = "Search results for \"<b>";
inline constexpr plugins::Marker kSongMarker = "<a href=\"index.php?lyrics";
inline constexpr plugins::Marker kNextPageMarker = "]&nbsp;&nbsp;<a href=\"index.php?search";
// The song's target from its "lyrics" on, after "<a href=\"index.php?" (19).
inline constexpr plugins::LinkEntry kSongEntry{
    kSongMarker, kSongMarker.size() - std::string_view("lyrics").size(), kPrintAddress};
// The next page's target from its "search" on (32 characters in).
inline constexpr plugins::LinkEntry kNextPageEntry{
    kNextPageMarker, kNextPageMarker.size() - std::string_view("search").size(), kIndexAddress};
static_assert(kSongEntry.targetOffset == 19 && plugins::TargetStartsInMarker(kSongEntry));
static_assert(kNextPageEntry.targetOffset == 32 && plugins::TargetStartsInMarker(kNextPageEntry));

// Within the bounds that the interface gives hosts.
inline constexpr std::size_t kHostLength = std::string_view(kHost).size();
static_assert(plugins::PatternFixedLength(kSearchPattern) + 1 <=
              WSL_PLOVER_REQUEST_URL_SIZE(kHostLength, 0, 0));
static_assert(kSongEntry.baseAddress.size() + 1 <= WSL_PLOVER_LIST_ENTRY_EXTRA(kHostLength));
static_assert(kNextPageEntry.baseAddress.size() + 1 <= WSL_PLOVER_LIST_ENTRY_EXTRA(kHostLength));

}  // namespace plover
