// Reads a scan's view page: the address of the image, which follows the end
// of the page header, as the request that fetches it.
#pragma once

#include <cstdint>

namespace heron {

// True with `url` holding the image address (a copy of the page text, at most
// the page's length); false with an empty `url` when the page has no header
// end, ends within the 12 characters after it, or has no closing quote.
bool ParseImageUrl(const char* page, char* url, std::int32_t* verb, char* headers, char* body);

}  // namespace heron
