// Reads a list or search page of the cover site: the cover records, in the
// order of the page, and the request of the next list page.
//
// A cover begins at a table marker and reaches up to the next one (or the end
// of the page); each of its pieces is looked for inside that stretch only, so
// one cover never borrows a title, a cell or a scan from the next, every
// search is bounded, and the whole page is read in time proportional to its
// length. Every field is a copy of a part of its own cover, which bounds the
// cover list at five times the page's length plus its NUL.
#pragma once

#include <cstdint>
#include <string_view>

namespace heron {

// `coverList` receives the records (title, then the Front, Inlay, Back and CD
// scan ids, each ended by 0x01; the last record may stop after its title),
// ended by NUL. The request outputs receive the next list page (empty url when
// there is none); `auxValue` is set to 0. Always true.
bool ParseCoverList(std::string_view host, const char* page, const char* letter, char* coverList,
                    char* url, std::int32_t* verb, char* headers, char* body,
                    std::int32_t* auxValue);

}  // namespace heron
