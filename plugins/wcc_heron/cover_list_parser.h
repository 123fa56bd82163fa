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

#include "cover_requests.h"
#include "heron_site.h"
#include "list_rule.h"
#include "text_scan.h"
#include "text_writer.h"
#include "url_pattern.h"

namespace heron {

namespace detail {

using plugins::FindMarker;
using plugins::kItemSeparator;
using plugins::kNotFound;
using plugins::Slice;
using plugins::TextWriter;

// The next list page: the number between "page=" and the closing quote of the
// link that ends at the next-page marker. It stands in the kPageNumberWindow
// characters before that quote; a marker too near the start of the page, or
// without "page" in that stretch, leads nowhere.
template <typename Site>
void WriteNextPage(std::string_view page, const char* letter, char* url) {
    const std::size_t quote = plugins::FindMarker(page, kNextPageMarker, 0);
    if (quote == kNotFound || quote < kPageNumberWindow) {
        return;
    }
    const std::size_t key = FindMarker(page, kPageWord, quote - kPageNumberWindow, quote);
    // "page" directly before the quote has no "=" and no number after it.
    if (key == kNotFound || key + kPageKeyLength > quote) {
        return;
    }
    TextWriter address(url);
    const ListPattern pattern(letter);
    plugins::FormatPattern(Site::kNextPageAddress.view(),
                           {pattern.view(), Slice(page, key + kPageKeyLength, quote)}, address);
}

// One cover, from its table marker at `table` up to `end`, where the next one
// begins (or the page ends). Appends its title and, when the cover has all its
// pieces, its four scan fields; returns false when it lacks one, which ends
// the list.
template <typename Site>
bool ReadCover(std::string_view page, std::size_t table, std::size_t end, TextWriter& out) {
    const std::size_t title = FindMarker(page, kTitleStart, table, end);
    if (title == kNotFound) {
        return false;
    }
    const std::size_t titleEnd = FindMarker(page, kTitleEnd, title, end);
    if (titleEnd == kNotFound) {
        return false;
    }
    // One blank before "</strong>" is not part of the title.
    std::string_view text = Slice(page, title + kTitleStart.size(), titleEnd);
    if (text.ends_with(' ')) {
        text.remove_suffix(1);
    }
    out.Append(text);
    out.Append(kItemSeparator);

    // The scan cell must begin before the cover's table ends.
    const std::size_t tableEnd = FindMarker(page, kTableEnd, title, end);
    if (tableEnd == kNotFound) {
        return false;
    }
    const std::size_t cell = FindMarker(page, kScanCell, title + 1, tableEnd);
    if (cell == kNotFound) {
        return false;
    }
    const std::size_t cellEnd = FindMarker(page, kNextCell, cell, end);
    if (cellEnd == kNotFound) {
        return false;
    }
    // Each type word is looked for from the link of the scan before, so the
    // links must stand in the order of the words.
    std::size_t from = cell;
    for (const plugins::Marker& word : kScanTypeWords) {
        const std::size_t found = FindMarker(page, word, from, cellEnd);
        if (found != kNotFound) {
            // The link is looked for from a fixed distance before the word,
            // never from before the cover's table.
            const std::size_t start =
                found - table > Site::kViewLinkLookBack ? found - Site::kViewLinkLookBack : table;
            const std::size_t at = FindMarker(page, Site::kViewLink, start, end);
            if (at == kNotFound) {
                // No later scan of this cover can be found.
                from = end;
            } else {
                // The id stops one character before "category" (the "&" of the
                // link); with "category" right at the id's start there is
                // nothing to take.
                const std::size_t id = at + Site::kScanIdOffset;
                const std::size_t key = FindMarker(page, kCategoryWord, id, end);
                if (key != kNotFound && key > id) {
                    out.Append(Slice(page, id, key - 1));
                }
                from = at;
            }
        }
        out.Append(kItemSeparator);
    }
    return true;
}

// The covers from the first table marker on (one at the very first character
// does not begin a cover), up to the first cover that lacks a piece.
template <typename Site>
void ReadCovers(std::string_view page, char* coverList) {
    TextWriter out(coverList);
    std::size_t table = plugins::FindMarker(page, kTableMarker, 1);
    while (table != kNotFound) {
        const std::size_t next = plugins::FindMarker(page, kTableMarker, table + 1);
        if (!ReadCover<Site>(page, table, next == kNotFound ? page.size() : next, out)) {
            return;
        }
        table = next;
    }
}

}  // namespace detail

// `coverList` receives the records (title, then the Front, Inlay, Back and CD
// scan ids, each ended by 0x01; the last record may stop after its title),
// ended by NUL. The request outputs receive the next list page (empty url when
// there is none); `auxValue` is set to 0. Always true.
template <HostName Host>
bool ParseCoverList(const char* page, const char* letter, char* coverList, char* url,
                    std::int32_t* verb, char* headers, char* body, std::int32_t* auxValue) {
    using Site = HeronSite<Host>;
    plugins::ResetSiteRequest(url, verb, headers, body);
    *auxValue = 0;
    const std::string_view text(page);
    detail::WriteNextPage<Site>(text, letter, url);
    detail::ReadCovers<Site>(text, coverList);
    return true;
}

}  // namespace heron
