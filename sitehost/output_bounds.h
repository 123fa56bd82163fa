// The room that each plug-in output needs, NUL included, as the plug-in
// interface states it (plugins/common/*_abi.h), sized for the inputs and the
// page at hand. The host serves every plug-in of a kind, so where the lyrics
// plug-ins' bounds differ it takes the larger. H is the length of GetHost's
// text, N the length of the page.
#pragma once

#include <cstdint>
#include <string_view>

namespace arvendel::sitehost::bounds {

// headers and body of every request (always empty), and the outputs of
// Login and Logout.
inline constexpr std::uint64_t kEmptyText = 1;

// GetLyricsRequest's url.
std::uint64_t LyricsRequestUrl(std::uint64_t hostLength, std::string_view title,
                               std::string_view artist);
// Each of GetLyrics' artist, album, title and lyrics.
std::uint64_t LyricsField(std::string_view page);
// GetLyrics' url: the smaller of the interface's bound for any page and the
// most that the list rule can write on this page.
std::uint64_t LyricsUrl(std::string_view page, std::uint64_t hostLength);

std::uint64_t ListCoversRequestUrl(std::uint64_t hostLength);
std::uint64_t ListCoversRequestHeaders(std::uint64_t hostLength);
std::uint64_t SearchCoversRequestUrl(std::uint64_t hostLength, std::string_view searchText);
std::uint64_t SearchCoversRequestHeaders(std::uint64_t hostLength);
std::uint64_t ImageRequestUrl(std::uint64_t hostLength, std::string_view coverId);
// ListCovers and SearchCovers.
std::uint64_t CoverList(std::string_view page);
std::uint64_t NextPageUrl(std::uint64_t hostLength);
// GetImageURL.
std::uint64_t ImageUrl(std::string_view page);

}  // namespace arvendel::sitehost::bounds
