#include "output_bounds.h"

#include <algorithm>
#include <string_view>

#include "list_rule.h"

namespace arvendel::sitehost::bounds {

namespace {

// The list rule of the lyrics plug-ins: an entry begins at an entry marker,
// the next is looked for 50 characters after its beginning, and an entry
// copies its link target up to the first tag close at or after its beginning.
using plugins::kEntryStep;
using plugins::kTagClose;
// Characters of an entry besides its target: wsl_linnet's base address
// "http://" H "/" and the separator take H + 9, wsl_plover's print address
// "http://" H "/print.php?" and the separator H + 19.
constexpr std::uint64_t kEntryExtra = 19;

std::uint64_t Entries(std::string_view page) {
    return page.size() / kEntryStep + 1;
}

// The most that entries beginning in one stretch of `starts` positions, all
// of which end at the same tag close, can copy: entries at least 50 apart,
// each copying less than the distance to the close.
std::uint64_t StretchTargets(std::uint64_t starts) {
    const std::uint64_t entries = (starts + kEntryStep - 1) / kEntryStep;
    return entries * starts - kEntryStep * entries * (entries - 1) / 2;
}

}  // namespace

std::uint64_t LyricsRequestUrl(std::uint64_t hostLength, std::string_view title,
                               std::string_view artist) {
    // wsl_linnet 53 + H + both texts; wsl_plover 35 + H + both texts.
    return 53 + hostLength + title.size() + artist.size();
}

std::uint64_t LyricsField(std::string_view page) {
    return std::uint64_t{page.size()} + 1;
}

std::uint64_t LyricsUrl(std::string_view page, std::uint64_t hostLength) {
    const std::uint64_t entries = Entries(page);
    const std::uint64_t perEntry = hostLength + kEntryExtra;
    // The interface's bound for any page: wsl_plover's (E + 1) * (N + H + 19),
    // which covers wsl_linnet's E * (N + H + 9).
    const std::uint64_t anyPage = (entries + 1) * (page.size() + perEntry);

    // The same rule counted on this page's tag closes: every entry that ends
    // at one close begins after the close before it. wsl_plover's next-page
    // entry is not spaced from the others, so it is counted once more with
    // the longest stretch.
    std::uint64_t targets = 0;
    std::uint64_t longest = 0;
    std::size_t stretchBegin = 0;
    for (std::size_t close = page.find(kTagClose); close != std::string_view::npos;
         close = page.find(kTagClose, close + 1)) {
        const std::uint64_t starts = close + 1 - stretchBegin;
        targets += StretchTargets(starts);
        longest = std::max(longest, starts);
        stretchBegin = close + 1;
        if (targets >= anyPage) {
            return anyPage;
        }
    }
    const std::uint64_t thisPage = targets + longest + (entries + 1) * perEntry + 1;
    return std::min(anyPage, thisPage);
}

std::uint64_t ListCoversRequestUrl(std::uint64_t hostLength) {
    return hostLength + 42;
}

std::uint64_t ListCoversRequestHeaders(std::uint64_t hostLength) {
    return hostLength + 41;
}

std::uint64_t SearchCoversRequestUrl(std::uint64_t hostLength, std::string_view searchText) {
    return hostLength + searchText.size() + 55;
}

std::uint64_t SearchCoversRequestHeaders(std::uint64_t hostLength) {
    return hostLength + 30;
}

std::uint64_t ImageRequestUrl(std::uint64_t hostLength, std::string_view coverId) {
    return hostLength + coverId.size() + 37;
}

std::uint64_t CoverList(std::string_view page) {
    return 5 * std::uint64_t{page.size()} + 1;
}

std::uint64_t NextPageUrl(std::uint64_t hostLength) {
    return hostLength + 53;
}

std::uint64_t ImageUrl(std::string_view page) {
    return std::uint64_t{page.size()} + 1;
}

}  // namespace arvendel::sitehost::bounds
