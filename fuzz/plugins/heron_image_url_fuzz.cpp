// Fuzz target: GetImageURL of wcc_heron. The page's address is simple enough
// to state whole: it begins 31 characters after the first "<!-- end header
// -->" and ends before the first double quote from there; a page without
// either gives false and an empty url. Also checks the bound of
// cover_plugin_abi.h (url at most strlen(page) + 1) and the request outputs.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "cover_plugin_abi.h"
#include "fuzz_check.h"
#include "output_buffer.h"

namespace {

constexpr std::string_view kHeaderEnd = "<!-- end header -->";
constexpr std::size_t kAddressOffset = 31;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Page page(data, size);
    fuzz::OutputBuffer url(page.size());
    fuzz::OutputBuffer headers(0);
    fuzz::OutputBuffer body(0);
    std::int32_t verb = 0x5A5A5A5A;

    const bool found = GetImageURL(page.c_str(), url.data(), &verb, headers.data(), body.data());
    FUZZ_CHECK(verb == 1);
    FUZZ_CHECK(headers.Text().empty());
    FUZZ_CHECK(body.Text().empty());

    const std::string_view text = page.view();
    std::string_view expected;
    bool expectFound = false;
    std::size_t header = text.find(kHeaderEnd);
    if (header != std::string_view::npos && header + kAddressOffset <= text.size()) {
        std::size_t quote = text.find('"', header + kAddressOffset);
        if (quote != std::string_view::npos) {
            expectFound = true;
            expected = text.substr(header + kAddressOffset, quote - header - kAddressOffset);
        }
    }
    FUZZ_CHECK(found == expectFound);
    FUZZ_CHECK(url.Text() == expected);
    return 0;
}
