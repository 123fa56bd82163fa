// Fuzz target: GetLyrics of wsl_plover on any page, with allowList false and
// true. Besides the bounds and the always-written outputs (lyrics_call.h) it
// checks the page kinds in their order: a redirect gives false and at most
// one address of the site, the same whatever allowList says; only a print
// page gives true or fields; only a results page with allowList true gives a
// list, of print addresses and at most one next-page address at its end.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lyrics_call.h"

namespace {

// The page markers, as the site's pages carry them.
constexpr std::string_view kRedirect = "302 Found";
constexpr std::string_view kPrintPage =
    "<link rel=\"stylesheet\" type=\"text/css\" href=\"print.css\">";
constexpr std::string_view kSearchResults = "Search results for \"<b>";
constexpr std::string_view kSongLink = "<a href=\"index.php?lyrics";
constexpr std::string_view kLinks[] = {kSongLink, "]&nbsp;&nbsp;<a href=\"index.php?search"};

bool Contains(std::string_view text, std::string_view marker) {
    return text.find(marker) != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::Page page(data, size);
    const std::size_t n = page.size();
    const std::size_t h = std::string_view(GetHost()).size();
    const std::size_t entries = fuzz::MaxEntries(page);
    const std::string_view text = page.view();
    const bool redirect = Contains(text, kRedirect);
    const bool printPage = !redirect && Contains(text, kPrintPage);
    const bool results = !redirect && !printPage && Contains(text, kSearchResults);
    // The bound of the header, the tighter one where it holds (and on a page
    // that gives no list): the buffer's end is where the sanitizer stops a
    // write.
    const bool linksClosed = !results || fuzz::LinksClosedBeforeNext(text, kLinks);
    const std::size_t urlBound =
        linksClosed ? n + (entries + 1) * (h + 19) : (entries + 1) * (n + h + 19);

    const fuzz::LyricsResult withoutList = fuzz::CallGetLyrics(page, 0, urlBound);
    const fuzz::LyricsResult withList = fuzz::CallGetLyrics(page, 1, urlBound);
    // Any nonzero byte means true, and nothing is kept between calls.
    FUZZ_CHECK(fuzz::CallGetLyrics(page, 0x80, urlBound) == withList);

    for (const fuzz::LyricsResult* result : {&withoutList, &withList}) {
        FUZZ_CHECK(!result->found || printPage);
        FUZZ_CHECK(printPage || result->FieldsEmpty());
    }
    FUZZ_CHECK(withoutList.SameFields(withList));

    const std::string root = std::string("http://") + GetHost() + "/";
    if (redirect) {
        FUZZ_CHECK(withoutList.url == withList.url);
        const std::string_view url = withList.url;
        FUZZ_CHECK(url.empty() || url.starts_with(root + "print.php?lyrics") ||
                   url.starts_with(root + "index.php?search="));
        // The target ends with its line.
        FUZZ_CHECK(url.find('\n') == std::string_view::npos);
    } else {
        FUZZ_CHECK(withoutList.url.empty());
        FUZZ_CHECK(results || withList.url.empty());
    }

    if (results && !withList.url.empty()) {
        const std::string_view url = withList.url;
        if (linksClosed) {
            FUZZ_CHECK(url.size() + 1 <= n + (entries + 1) * (h + 19));
        }
        // A page byte 0x01 inside a link target would split an entry; the
        // structure is only checked for pages without it.
        if (text.find(fuzz::kItemSeparator) == std::string_view::npos) {
            const std::string song = root + "print.php?lyrics";
            const std::string nextPage = root + "index.php?search";
            FUZZ_CHECK(url.back() != fuzz::kItemSeparator);
            FUZZ_CHECK(fuzz::CountEntries(url) <= fuzz::CountOccurrences(text, kSongLink) + 1);
            for (std::size_t begin = 0; begin <= url.size();) {
                std::size_t end = url.find(fuzz::kItemSeparator, begin);
                const bool last = end == std::string_view::npos;
                end = last ? url.size() : end;
                const std::string_view entry = url.substr(begin, end - begin);
                FUZZ_CHECK(entry.starts_with(song) || (last && entry.starts_with(nextPage)));
                begin = end + 1;
            }
        }
    }
    return 0;
}
