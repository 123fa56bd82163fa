#include "cover_list_parser.h"

#include "cover_requests.h"
#include "heron_markup.h"
#include "list_rule.h"
#include "text_scan.h"
#include "text_writer.h"

namespace heron {

namespace {

using plugins::FindMarker;
using plugins::kItemSeparator;
using plugins::kNotFound;
using plugins::Slice;
using plugins::TextWriter;

// The next list page: the number between "page=" and the closing quote of the
// link that ends at the next-page marker. It stands in the 10 characters before
// that quote; a marker too near the start of the page, or without "page" in
// that stretch, leads nowhere.
void WriteNextPage(std::string_view page, std::string_view host, const char* letter, char* url) {
    const std::size_t quote = plugins::FindMarker(page, kNextPageMarker, 0);
    if (quote == kNotFound || quote < kPageNumberWindow) {
        return;
    }
    const std::size_t key = FindMarker(page, kPageWord, quote - kPageNumberWindow, quote);
    // "page" directly before the quote has no "=" and no number after it.
    if (key == kNotFound || key + kPageNumberSkip > quote) {
        return;
    }
    TextWriter address(url);
    WriteListAddress(address, host, letter);
    address.Append(kPageKey);
    address.Append(Slice(page, key + kPageNumberSkip, quote));
}

// The first view link that begins in [from, limit): its head, then the host
// and its tail right after it.
std::size_t FindViewLink(std::string_view page, const ViewLink& link, std::size_t from,
                         std::size_t limit) {
    for (std::size_t at = FindMarker(page, ViewLink::kHead, from, limit); at != kNotFound;
         at = FindMarker(page, ViewLink::kHead, at + 1, limit)) {
        const std::string_view rest = Slice(page, at + ViewLink::kHead.size(), at + link.size);
        if (rest.size() == link.host.size() + ViewLink::kTail.size() &&
            rest.starts_with(link.host) && rest.ends_with(ViewLink::kTail)) {
            return at;
        }
    }
    return kNotFound;
}

// One cover, from its table marker at `table` up to `end`, where the next one
// begins (or the page ends). Appends its title and, when the cover has all its
// pieces, its four scan fields; returns false when it lacks one, which ends
// the list.
bool ReadCover(std::string_view page, const ViewLink& link, std::size_t table, std::size_t end,
               TextWriter& out) {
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
            const std::size_t start = found - table > link.lookBack ? found - link.lookBack : table;
            const std::size_t at = FindViewLink(page, link, start, end);
            if (at == kNotFound) {
                // No later scan of this cover can be found.
                from = end;
            } else {
                // The id stops one character before "category" (the "&" of the
                // link); with "category" right at the id's start there is
                // nothing to take.
                const std::size_t id = at + link.idOffset;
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
void ReadCovers(std::string_view page, std::string_view host, char* coverList) {
    TextWriter out(coverList);
    const ViewLink link(host);
    std::size_t table = plugins::FindMarker(page, kTableMarker, 1);
    while (table != kNotFound) {
        const std::size_t next = plugins::FindMarker(page, kTableMarker, table + 1);
        if (!ReadCover(page, link, table, next == kNotFound ? page.size() : next, out)) {
            return;
        }
        table = next;
    }
}

}  // namespace

bool ParseCoverList(std::string_view host, const char* page, const char* letter, char* coverList,
                    char* url, std::int32_t* verb, char* headers, char* body,
                    std::int32_t* auxValue) {
    plugins::ResetSiteRequest(url, verb, headers, body);
    *auxValue = 0;
    const std::string_view text(page);
    WriteNextPage(text, host, letter, url);
    ReadCovers(text, host, coverList);
    return true;
}

}  // namespace heron
