#include "cover_requests.h"

#include "cover_plugin_abi.h"
#include "heron_markup.h"
#include "letter_case.h"

namespace heron {

namespace {

// What each request writes besides the host and the caller's text, NUL
// included, within the bounds that the interface gives hosts (host length 0).
static_assert(kScheme.size() + kListPath.size() + 1 + 1 <= GET_LIST_COVERS_REQUEST_URL_SIZE(0));
static_assert(kRefererField.size() + kScheme.size() + kListReferer.size() + 1 <=
              GET_LIST_COVERS_REQUEST_HEADERS_SIZE(0));
static_assert(kScheme.size() + kSearchPath.size() + kSearchTail.size() + 1 <=
              GET_SEARCH_COVERS_REQUEST_URL_SIZE(0, 0));
static_assert(kRefererField.size() + kScheme.size() + kSearchReferer.size() + 1 <=
              GET_SEARCH_COVERS_REQUEST_HEADERS_SIZE(0));
static_assert(kScheme.size() + kViewPath.size() + kViewTail.size() + 1 <=
              GET_IMAGE_REQUEST_URL_SIZE(0, 0));
// The next list page: the list address, the page key and a page number of at
// most the window less the skip.
static_assert(kScheme.size() + kListPath.size() + 1 + kPageKey.size() +
                  (kPageNumberWindow - kPageNumberSkip) + 1 <=
              LIST_COVERS_URL_SIZE(0));

void WriteReferer(char* headers, std::string_view host, std::string_view path) {
    plugins::TextWriter line(headers);
    line.Append(kRefererField);
    line.Append(kScheme);
    line.Append(host);
    line.Append(path);
}

}  // namespace

void WriteListAddress(plugins::TextWriter& url, std::string_view host, const char* letter) {
    url.Append(kScheme);
    url.Append(host);
    url.Append(kListPath);
    // A NUL here would end the address early and hide what follows it.
    if (char pattern = ListPatternCharacter(letter); pattern != '\0') {
        url.Append(pattern);
    }
}

void BuildEmptyRequest(char* url, std::int32_t* verb, char* headers, char* body) {
    plugins::ResetSiteRequest(url, verb, headers, body);
}

void BuildListCoversRequest(std::string_view host, const char* letter, char* url,
                            std::int32_t* verb, char* headers, char* body) {
    plugins::ResetSiteRequest(url, verb, headers, body);
    plugins::TextWriter address(url);
    WriteListAddress(address, host, letter);
    WriteReferer(headers, host, kListReferer);
}

void BuildSearchCoversRequest(std::string_view host, const char* searchText, char* url,
                              std::int32_t* verb, char* headers, char* body) {
    plugins::ResetSiteRequest(url, verb, headers, body);
    plugins::TextWriter address(url);
    address.Append(kScheme);
    address.Append(host);
    address.Append(kSearchPath);
    address.Append(searchText);
    address.Append(kSearchTail);
    WriteReferer(headers, host, kSearchReferer);
}

void BuildImageRequest(std::string_view host, const char* coverId, char* url, std::int32_t* verb,
                       char* headers, char* body) {
    plugins::ResetSiteRequest(url, verb, headers, body);
    plugins::TextWriter address(url);
    address.Append(kScheme);
    address.Append(host);
    address.Append(kViewPath);
    address.Append(coverId);
    address.Append(kViewTail);
}

}  // namespace heron
