#include "image_url_parser.h"

#include <string_view>

#include "heron_markup.h"
#include "text_writer.h"

namespace heron {

namespace {

constexpr Marker kQuote{"\""};

}  // namespace

bool ParseImageUrl(const char* page, char* url, std::int32_t* verb, char* headers, char* body) {
    plugins::ResetSiteRequest(url, verb, headers, body);
    std::string_view text(page);
    std::size_t header = kEndHeader.Find(text, 0);
    if (header == kNotFound) {
        return false;
    }
    // The 12 characters after the marker are skipped unread, but they must be
    // there: a page that ends among them has no address.
    std::size_t start = header + kEndHeader.size() + kImageAddressSkip;
    if (start > text.size()) {
        return false;
    }
    std::size_t quote = kQuote.Find(text, start);
    if (quote == kNotFound) {
        return false;
    }
    plugins::TextWriter address(url);
    address.Append(text.substr(start, quote - start));
    return true;
}

}  // namespace heron
