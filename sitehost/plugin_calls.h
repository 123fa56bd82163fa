// Each export called with guarded buffers of the room its interface promises
// for these inputs; what comes back is read only when the plug-in kept to it.
// Every function throws HostFailure (kExitPlugin) naming the export when the
// plug-in wrote past an output, left one without a NUL or unset, or gave a
// verb that names no method.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "site_plugin.h"

namespace arvendel::sitehost {

// One request that a plug-in hands to the host; an empty url: nothing to
// fetch.
struct SiteRequest {
    std::string url;
    std::int32_t verb = 1;
    std::string headers;
    std::string body;
};

struct LyricsPage {
    bool found = false;
    std::string artist, album, title, lyrics;
    // The follow-up: one address, or an ItemList of addresses.
    SiteRequest followUp;
};

struct CoverPage {
    bool result = false;
    // ItemList of cover records.
    std::string coverList;
    SiteRequest nextPage;
    std::int32_t auxValue = 0;
};

struct ImagePage {
    bool found = false;
    SiteRequest image;
};

// The plug-in's host name, which every bound counts.
class PluginCalls {
  public:
    explicit PluginCalls(std::string host) : host_(std::move(host)) {}

    SiteRequest GetLyricsRequest(const LyricsExports& exports, std::string_view title,
                                 std::string_view artist) const;
    LyricsPage GetLyrics(const LyricsExports& exports, const std::string& page,
                         bool allowList) const;

    SiteRequest Login(const CoverExports& exports) const;
    SiteRequest Logout(const CoverExports& exports) const;
    SiteRequest GetListCoversRequest(const CoverExports& exports, std::string_view letter) const;
    SiteRequest GetSearchCoversRequest(const CoverExports& exports,
                                       std::string_view searchText) const;
    SiteRequest GetImageRequest(const CoverExports& exports, std::string_view coverId) const;
    // ListCovers, or SearchCovers when `search`.
    CoverPage ListCovers(const CoverExports& exports, bool search, const std::string& page,
                         std::string_view letter) const;
    ImagePage GetImageURL(const CoverExports& exports, const std::string& page) const;

  private:
    std::string host_;
};

}  // namespace arvendel::sitehost
