// The exports of the cover plug-in: the portable core built for the site's
// host name from the build settings. Nothing throws, so nothing has to be
// caught at the boundary.
#include "cover_list_parser.h"
#include "cover_plugin_abi.h"
#include "cover_requests.h"
#include "image_url_parser.h"
#include "plugin_hosts.h"

namespace {

// The same macro is the template argument of the builders and the list parser below, so the name
// reported to the program and the host in the requests cannot drift apart.
constexpr char kHost[] = HERON_HOST;

}  // namespace

// The pointer refers to a constant with static storage: the caller must not free it or write
// through it, and it is valid only while the plug-in stays loaded.
PLUGIN_API const char* PLUGIN_CALL GetHost() {
    return kHost;
}

PLUGIN_API std::int32_t PLUGIN_CALL GetLibVersion() {
    return 1;
}

// No account request is made: the four outputs are only reset. Logout does the same and ignores
// its first argument.
PLUGIN_API void PLUGIN_CALL Login(char* url, std::int32_t* verb, char* headers, char* body) {
    heron::BuildEmptyRequest(url, verb, headers, body);
}

PLUGIN_API void PLUGIN_CALL Logout(const void*, char* url, std::int32_t* verb, char* headers,
                                   char* body) {
    heron::BuildEmptyRequest(url, verb, headers, body);
}

// The buffers come without sizes, so the caller must allocate them by the size macros of the
// interface. The unnamed pointer is ignored.
PLUGIN_API void PLUGIN_CALL GetListCoversRequest(const char* letter, const void*, char* url,
                                                 std::int32_t* verb, char* headers, char* body) {
    heron::BuildListCoversRequest<HERON_HOST>(letter, url, verb, headers, body);
}

PLUGIN_API bool PLUGIN_CALL ListCovers(const char* page, const char* letter, char* coverList,
                                       char* url, std::int32_t* verb, char* headers, char* body,
                                       std::int32_t* auxValue) {
    return heron::ParseCoverList<HERON_HOST>(page, letter, coverList, url, verb, headers, body,
                                             auxValue);
}

PLUGIN_API void PLUGIN_CALL GetSearchCoversRequest(const char* searchText, const void*, char* url,
                                                   std::int32_t* verb, char* headers, char* body) {
    heron::BuildSearchCoversRequest<HERON_HOST>(searchText, url, verb, headers, body);
}

// A search page is read exactly like a list page.
PLUGIN_API bool PLUGIN_CALL SearchCovers(const char* page, const char* letter, char* coverList,
                                         char* url, std::int32_t* verb, char* headers, char* body,
                                         std::int32_t* auxValue) {
    // The call goes through the export above, so a change to how list pages are read changes
    // searches too.
    return ListCovers(page, letter, coverList, url, verb, headers, body, auxValue);
}

// Takes a scan id as the cover list holds it, the text between "uid=" and the "&" before
// "category" in a view link. Unlike the list and search requests, it adds no referer after the
// reset.
PLUGIN_API void PLUGIN_CALL GetImageRequest(const char* coverId, const void*, const void*,
                                            char* url, std::int32_t* verb, char* headers,
                                            char* body) {
    heron::BuildImageRequest<HERON_HOST>(coverId, url, verb, headers, body);
}

PLUGIN_API bool PLUGIN_CALL GetImageURL(const char* page, char* url, std::int32_t* verb,
                                        char* headers, char* body) {
    return heron::ParseImageUrl(page, url, verb, headers, body);
}
