#include "cover_requests.h"

#include "heron_markup.h"
#include "letter_case.h"

namespace heron {

namespace {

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
