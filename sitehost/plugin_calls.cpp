/*
 * Calls the plug-in's C exports and turns their output buffers into the host's own structs. Each
 * method follows the same path: it makes guarded buffers of the size the interface states for
 * these inputs, passes their pointers to the export, and takes the contents out afterwards under
 * the export's name, so that a failure can say which call caused it. The buffers are locals of the
 * method, so a plug-in may use the pointers only during the call. The object adds just the host
 * text, whose length enters many of the sizes.
 */
#include "plugin_calls.h"

#include "cover_plugin_abi.h"
#include "exit_status.h"
#include "guarded_output.h"
#include "lyrics_plugin_abi.h"

namespace arvendel::sitehost {

namespace {

// The four request outputs of one call, guarded. Every room is the bound that
// the plug-in interface gives for the export.
struct RequestOutputs {
    // Only url and headers vary in size between the exports; body has room for an empty text and
    // nothing more.
    RequestOutputs(std::uint64_t urlRoom, std::uint64_t headersRoom)
        : url("url", urlRoom),
          headers("headers", headersRoom),
          body("body", PLUGIN_EMPTY_TEXT_SIZE) {}

    SiteRequest Take(std::string_view exportName) const {
        SiteRequest request;
        request.url = url.Take(exportName);
        request.verb = verb.Take(exportName);
        request.headers = headers.Take(exportName);
        request.body = body.Take(exportName);
        // Checked here for all exports alike, so that no request leaves this code with a verb that
        // cannot be turned into a method. It applies even when a parser reports that it found
        // nothing.
        if (HttpVerbMethod(request.verb) == nullptr) {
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
    // The url has to hold both texts, so its room is worked out from their lengths and the host's;
    // the headers get room for an empty text only.
    RequestOutputs out(LYRICS_REQUEST_URL_SIZE(host_.size(), title.size(), artist.size()),
                       PLUGIN_EMPTY_TEXT_SIZE);
    exports.getLyricsRequest(Text(title).c_str(), Text(artist).c_str(), out.url.data(),
                             out.verb.data(), out.headers.data(), out.body.data());
    return out.Take("GetLyricsRequest");
}

LyricsPage PluginCalls::GetLyrics(const LyricsExports& exports, const std::string& page,
                                  bool allowList) const {
    // One room serves all four fields, since each is bounded by the page's length.
    const std::uint64_t fieldRoom = LYRICS_FIELD_SIZE(page.size());
    GuardedText artist("artist", fieldRoom), album("album", fieldRoom), title("title", fieldRoom),
        lyrics("lyrics", fieldRoom);
    // This size is worked out from the page's content, not just its length, so it must be given
    // the same page as the call below.
    RequestOutputs out(LyricsUrlSize(page.c_str(), host_.size()), PLUGIN_EMPTY_TEXT_SIZE);
    LyricsPage result;
    // The allowList flag sits between url and verb in the export's parameter list, apart from the
    // inputs at the front.
    result.found = exports.getLyrics(page.c_str(), artist.data(), album.data(), title.data(),
                                     lyrics.data(), out.url.data(), allowList ? 1 : 0,
                                     out.verb.data(), out.headers.data(), out.body.data());
    constexpr std::string_view kExport = "GetLyrics";
    // The outputs are taken whatever the result says, because a page without lyrics can still give
    // a follow-up request.
    result.artist = artist.Take(kExport);
    result.album = album.Take(kExport);
    result.title = title.Take(kExport);
    result.lyrics = lyrics.Take(kExport);
    result.followUp = out.Take(kExport);
    return result;
}

SiteRequest PluginCalls::Login(const CoverExports& exports) const {
    // All three texts get room for an empty text only, so a login that writes an address does not
    // fit this interface.
    RequestOutputs out(PLUGIN_EMPTY_TEXT_SIZE, PLUGIN_EMPTY_TEXT_SIZE);
    exports.login(out.url.data(), out.verb.data(), out.headers.data(), out.body.data());
    return out.Take("Login");
}

SiteRequest PluginCalls::Logout(const CoverExports& exports) const {
    RequestOutputs out(PLUGIN_EMPTY_TEXT_SIZE, PLUGIN_EMPTY_TEXT_SIZE);
    // Unlike login, this export has a leading parameter before the outputs, and it is passed as
    // null.
    exports.logout(nullptr, out.url.data(), out.verb.data(), out.headers.data(), out.body.data());
    return out.Take("Logout");
}

SiteRequest PluginCalls::GetListCoversRequest(const CoverExports& exports,
                                              std::string_view letter) const {
    RequestOutputs out(GET_LIST_COVERS_REQUEST_URL_SIZE(host_.size()),
                       GET_LIST_COVERS_REQUEST_HEADERS_SIZE(host_.size()));
    exports.getListCoversRequest(Text(letter).c_str(), nullptr, out.url.data(), out.verb.data(),
                                 out.headers.data(), out.body.data());
    return out.Take("GetListCoversRequest");
}

SiteRequest PluginCalls::GetSearchCoversRequest(const CoverExports& exports,
                                                std::string_view searchText) const {
    // Here the search text counts towards the url's room, while the headers' room depends on the
    // host's length alone.
    RequestOutputs out(GET_SEARCH_COVERS_REQUEST_URL_SIZE(host_.size(), searchText.size()),
                       GET_SEARCH_COVERS_REQUEST_HEADERS_SIZE(host_.size()));
    exports.getSearchCoversRequest(Text(searchText).c_str(), nullptr, out.url.data(),
                                   out.verb.data(), out.headers.data(), out.body.data());
    return out.Take("GetSearchCoversRequest");
}

SiteRequest PluginCalls::GetImageRequest(const CoverExports& exports,
                                         std::string_view coverId) const {
    RequestOutputs out(GET_IMAGE_REQUEST_URL_SIZE(host_.size(), coverId.size()),
                       PLUGIN_EMPTY_TEXT_SIZE);
    exports.getImageRequest(Text(coverId).c_str(), nullptr, nullptr, out.url.data(),
                            out.verb.data(), out.headers.data(), out.body.data());
    return out.Take("GetImageRequest");
}

CoverPage PluginCalls::ListCovers(const CoverExports& exports, bool search, const std::string& page,
                                  std::string_view letter) const {
    GuardedText coverList("coverList", LIST_COVERS_COVER_LIST_SIZE(page.size()));
    RequestOutputs out(LIST_COVERS_URL_SIZE(host_.size()), PLUGIN_EMPTY_TEXT_SIZE);
    GuardedNumber auxValue("auxValue");
    // Both exports have the same signature, so one path serves them. The name used in the Take
    // calls must follow the same choice, or a failure would be blamed on the wrong export.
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
    // The url's room grows with the page, not with the host as in the request builders.
    RequestOutputs out(GET_IMAGE_URL_URL_SIZE(page.size()), PLUGIN_EMPTY_TEXT_SIZE);
    ImagePage result;
    result.found = exports.getImageURL(page.c_str(), out.url.data(), out.verb.data(),
                                       out.headers.data(), out.body.data());
    result.image = out.Take("GetImageURL");
    return result;
}

}  // namespace arvendel::sitehost
