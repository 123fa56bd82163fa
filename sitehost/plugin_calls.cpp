#include "plugin_calls.h"

#include "exit_status.h"
#include "guarded_output.h"
#include "output_bounds.h"

namespace arvendel::sitehost {

namespace {

// The four request outputs of one call, guarded.
struct RequestOutputs {
    RequestOutputs(std::uint64_t urlRoom, std::uint64_t headersRoom)
        : url("url", urlRoom), headers("headers", headersRoom), body("body", bounds::kEmptyText) {}

    SiteRequest Take(std::string_view exportName) const {
        SiteRequest request;
        request.url = url.Take(exportName);
        request.verb = verb.Take(exportName);
        request.headers = headers.Take(exportName);
        request.body = body.Take(exportName);
        if (request.verb < 0 || request.verb > 6) {
            throw HostFailure(kExitPlugin, "the plug-in misbehaved: " + std::string(exportName) +
                                               " gave verb " + std::to_string(request.verb) +
                                               ", which names no method");
        }
        return request;
    }

    GuardedText url;
    GuardedNumber verb{"verb"};
    GuardedText headers;
    GuardedText body;
};

// Inputs are handed over as NUL-terminated copies of the caller's texts.
std::string Text(std::string_view text) {
    return std::string(text);
}

}  // namespace

SiteRequest PluginCalls::GetLyricsRequest(const LyricsExports& exports, std::string_view title,
                                          std::string_view artist) const {
    RequestOutputs out(bounds::LyricsRequestUrl(host_.size(), title, artist), bounds::kEmptyText);
    exports.getLyricsRequest(Text(title).c_str(), Text(artist).c_str(), out.url.data(),
                             out.verb.data(), out.headers.data(), out.body.data());
    return out.Take("GetLyricsRequest");
}

LyricsPage PluginCalls::GetLyrics(const LyricsExports& exports, const std::string& page,
                                  bool allowList) const {
    const std::uint64_t fieldRoom = bounds::LyricsField(page);
    GuardedText artist("artist", fieldRoom), album("album", fieldRoom), title("title", fieldRoom),
        lyrics("lyrics", fieldRoom);
    RequestOutputs out(bounds::LyricsUrl(page, host_.size()), bounds::kEmptyText);
    LyricsPage result;
    result.found = exports.getLyrics(page.c_str(), artist.data(), album.data(), title.data(),
                                     lyrics.data(), out.url.data(), allowList ? 1 : 0,
                                     out.verb.data(), out.headers.data(), out.body.data());
    constexpr std::string_view kExport = "GetLyrics";
    result.artist = artist.Take(kExport);
    result.album = album.Take(kExport);
    result.title = title.Take(kExport);
    result.lyrics = lyrics.Take(kExport);
    result.followUp = out.Take(kExport);
    return result;
}

SiteRequest PluginCalls::Login(const CoverExports& exports) const {
    RequestOutputs out(bounds::kEmptyText, bounds::kEmptyText);
    exports.login(out.url.data(), out.verb.data(), out.headers.data(), out.body.data());
    return out.Take("Login");
}

SiteRequest PluginCalls::Logout(const CoverExports& exports) const {
    RequestOutputs out(bounds::kEmptyText, bounds::kEmptyText);
    exports.logout(nullptr, out.url.data(), out.verb.data(), out.headers.data(), out.body.data());
    return out.Take("Logout");
}

SiteRequest PluginCalls::GetListCoversRequest(const CoverExports& exports,
                                              std::string_view letter) const {
    RequestOutputs out(bounds::ListCoversRequestUrl(host_.size()),
                       bounds::ListCoversRequestHeaders(host_.size()));
    exports.getListCoversRequest(Text(letter).c_str(), nullptr, out.url.data(), out.verb.data(),
                                 out.headers.data(), out.body.data());
    return out.Take("GetListCoversRequest");
}

SiteRequest PluginCalls::GetSearchCoversRequest(const CoverExports& exports,
                                                std::string_view searchText) const {
    RequestOutputs out(bounds::SearchCoversRequestUrl(host_.size(), searchText),
                       bounds::SearchCoversRequestHeaders(host_.size()));
    exports.getSearchCoversRequest(Text(searchText).c_str(), nullptr, out.url.data(),
                                   out.verb.data(), out.headers.data(), out.body.data());
    return out.Take("GetSearchCoversRequest");
}

SiteRequest PluginCalls::GetImageRequest(const CoverExports& exports,
                                         std::string_view coverId) const {
    RequestOutputs out(bounds::ImageRequestUrl(host_.size(), coverId), bounds::kEmptyText);
    exports.getImageRequest(Text(coverId).c_str(), nullptr, nullptr, out.url.data(),
                            out.verb.data(), out.headers.data(), out.body.data());
    return out.Take("GetImageRequest");
}

CoverPage PluginCalls::ListCovers(const CoverExports& exports, bool search, const std::string& page,
                                  std::string_view letter) const {
    GuardedText coverList("coverList", bounds::CoverList(page));
    RequestOutputs out(bounds::NextPageUrl(host_.size()), bounds::kEmptyText);
    GuardedNumber auxValue("auxValue");
    const ListCoversFunction parse = search ? exports.searchCovers : exports.listCovers;
    CoverPage result;
    result.result = parse(page.c_str(), Text(letter).c_str(), coverList.data(), out.url.data(),
                          out.verb.data(), out.headers.data(), out.body.data(), auxValue.data());
    const std::string_view exportName = search ? "SearchCovers" : "ListCovers";
    result.coverList = coverList.Take(exportName);
    result.nextPage = out.Take(exportName);
    result.auxValue = auxValue.Take(exportName);
    return result;
}

ImagePage PluginCalls::GetImageURL(const CoverExports& exports, const std::string& page) const {
    RequestOutputs out(bounds::ImageUrl(page), bounds::kEmptyText);
    ImagePage result;
    result.found = exports.getImageURL(page.c_str(), out.url.data(), out.verb.data(),
                                       out.headers.data(), out.body.data());
    result.image = out.Take("GetImageURL");
    return result;
}

}  // namespace arvendel::sitehost
