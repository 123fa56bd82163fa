#include "image_url_parser.h"

#include <string_view>

#include "heron_site.h"
#include "text_scan.h"
#include "text_writer.h"

namespace heron {

bool ParseImageUrl(const char* page, char* url, std::int32_t* verb, char* headers, char* body) {
    plugins::ResetSiteRequest(url, verb, headers, body);
    const std::string_view text(page);
    const std::size_t header = plugins::FindMarker(text, kEndHeader, 0);
    if (header == plugins::kNotFound) {
        return false;
    }
    // The 12 characters after the marker are skipped unread, but they must be
    // there: a page that ends among them has no address.
    const std::size_t start = header + kEndHeader.size() + kImageAddressSkip;
    if (start > text.size()) {
        return false;
    }
    const std::size_t quote = plugins::FindMarker(text, kQuote, start);
    if (quote == plugins::kNotFound) {
        return false;
    }
    plugins::TextWriter address(url);
    address.Append(plugins::Slice(text, start, quote));
    return true;
}

}  // namespace heron
