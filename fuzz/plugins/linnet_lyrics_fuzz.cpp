// Fuzz target: GetLyrics of wsl_linnet on any page, with allowList false and
// true. Besides the bounds and the always-written outputs (lyrics_call.h) it
// checks the page kinds: a no-match page and a list page give false with no
// field, every other page gives true with no address; an address appears only
// for a list page with allowList true, and each of its entries is a match
// address of the site.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lyrics_call.h"

namespace {

// The page markers, as the site's pages carry them.
constexpr std::string_view kNothingFound = "<span class=\"redhead\">Nothing found.</span>";
constexpr std::string_view kFirstListPage =
    "<span class=\"head\">&nbsp;&nbsp;&nbsp;&nbsp;Page 1, matches 1..";
constexpr std::string_view kMatchLinks[] = {"<td><a class=\"link\" href=\"search.html?id="};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Page page(data, size);
    const std::size_t n = page.size();
    const std::size_t h = std::string_view(GetHost()).size();
    const std::size_t entries = fuzz::MaxEntries(page);
    const bool noMatch = page.view().find(kNothingFound) != std::string_view::npos;
    const bool listPage = !noMatch && page.view().find(kFirstListPage) != std::string_view::npos;
    // The bound of the header, the tighter one where it holds (and on a page
    // that gives no list): the buffer's end is where the sanitizer stops a
    // write.
    const bool linksClosed = !listPage || fuzz::LinksClosedBeforeNext(page.view(), kMatchLinks);
    const std::size_t urlBound = linksClosed ? n + entries * (h + 9) : entries * (n + h + 9);

    const fuzz::LyricsResult withoutList = fuzz::CallGetLyrics(page, 0, urlBound);
    const fuzz::LyricsResult withList = fuzz::CallGetLyrics(page, 1, urlBound);
    // Any nonzero byte means true, and nothing is kept between calls.
    FUZZ_CHECK(fuzz::CallGetLyrics(page, 0xFF, urlBound) == withList);

    for (const fuzz::LyricsResult* result : {&withoutList, &withList}) {
        FUZZ_CHECK(result->found == (!noMatch && !listPage));
        FUZZ_CHECK(result->found || result->FieldsEmpty());
    }
    FUZZ_CHECK(withoutList.SameFields(withList));
    FUZZ_CHECK(withoutList.url.empty());
    FUZZ_CHECK(listPage || withList.url.empty());

    if (!withList.url.empty()) {
        std::string_view url = withList.url;
        if (linksClosed) {
            FUZZ_CHECK(url.size() + 1 <= n + entries * (h + 9));
        }
        // A page byte 0x01 inside a link target would split an entry; the
        // structure is only checked for pages without it.
        if (page.view().find(fuzz::kItemSeparator) == std::string_view::npos) {
            const std::string prefix = std::string("http://") + GetHost() + "/search.html?id=";
            FUZZ_CHECK(url.back() != fuzz::kItemSeparator);
            FUZZ_CHECK(fuzz::CountEntries(url) <=
                       fuzz::CountOccurrences(page.view(), kMatchLinks[0]));
            FUZZ_CHECK(fuzz::CountEntries(url) <= entries);
            for (std::size_t begin = 0; begin <= url.size();) {
                std::size_t end = url.find(fuzz::kItemSeparator, begin);
                end = end == std::string_view::npos ? url.size() : end;
                FUZZ_CHECK(url.substr(begin, end - begin).starts_with(prefix));
                begin = end + 1;
            }
        }
    }
    return 0;
}
