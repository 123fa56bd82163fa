#include "cover_list_parser.h"

#include "cover_requests.h"
#include "heron_markup.h"
#include "text_writer.h"

namespace heron {

namespace {

constexpr char kSeparator = '\x01';

// How far past a marker that stands at a known place the next search may
// begin (see Marker::FirstOverlap): the searches then skip the markup that
// they have already matched.
constexpr std::size_t kTableToTable = kTableMarker.FirstOverlap(kTableMarker, 1);
constexpr std::size_t kTableToTitle = kTableMarker.FirstOverlap(kTitleStart);
constexpr std::size_t kTitleToTitleEnd = kTitleStart.FirstOverlap(kTitleEnd);
constexpr std::size_t kTitleToCell = kTitleStart.FirstOverlap(kScanCell, 1);
constexpr std::size_t kTitleToTableEnd = kTitleStart.FirstOverlap(kTableEnd);
constexpr std::size_t kCellToNextCell = kScanCell.FirstOverlap(kNextCell);
constexpr std::size_t kCellToTableEnd = kScanCell.FirstOverlap(kTableEnd);
constexpr std::size_t kNextCellToTableEnd = kNextCell.FirstOverlap(kTableEnd);

// The text in [begin, end); empty when the stretch is empty or reversed.
std::string_view Stretch(std::string_view page, std::size_t begin, std::size_t end) {
    if (begin >= end || end > page.size()) {
        return {};
    }
    return page.substr(begin, end - begin);
}

// The next list page: the number between "page=" and the closing quote of the
// link that ends at the next-page marker. It stands in the 10 characters before
// that quote; a marker too near the start of the page, or without "page" in
// that stretch, leads nowhere.
void WriteNextPage(std::string_view page, std::string_view host, const char* letter, char* url) {
    std::size_t quote = kNextPageMarker.Find(page, 0);
    if (quote == kNotFound || quote < kPageNumberWindow) {
        return;
    }
    std::size_t key = kPageWord.Find(page, quote - kPageNumberWindow, quote);
    // "page" directly before the quote has no "=" and no number after it.
    if (key == kNotFound || key + kPageNumberSkip > quote) {
        return;
    }
    plugins::TextWriter address(url);
    WriteListAddress(address, host, letter);
    address.Append(kPageKey);
    address.Append(Stretch(page, key + kPageNumberSkip, quote));
}

class CoverReader {
  public:
    CoverReader(std::string_view page, std::string_view host, char* coverList)
        : page_(page), viewLink_(host), list_(coverList) {}

    // Appends the records of the covers from the table marker at `table` on,
    // up to the first cover that lacks a piece.
    void ReadFrom(std::size_t table) {
        while (table != kNotFound) {
            table = ReadCover(table);
        }
    }

  private:
    // One cover; the position of the next cover's table marker, or kNotFound
    // when the list ends here.
    std::size_t ReadCover(std::size_t table) {
        std::size_t next = kTableMarker.Find(page_, table + kTableToTable);
        std::size_t end = next == kNotFound ? page_.size() : next;
        std::size_t titleStart = kTitleStart.Find(page_, table + kTableToTitle, end);
        if (titleStart == kNotFound) {
            return kNotFound;
        }

        std::size_t titleEnd = kTitleEnd.Find(page_, titleStart + kTitleToTitleEnd, end);
        if (titleEnd == kNotFound) {
            return kNotFound;
        }
        std::size_t textStart = titleStart + kTitleStart.size();
        std::size_t textEnd = titleEnd;
        if (textEnd > textStart && page_[textEnd - 1] == ' ') {
            --textEnd;
        }
        list_.Append(Stretch(page_, textStart, textEnd));
        list_.Append(kSeparator);

        // The scan cell must lie inside the cover's table: no "</table>" from
        // the title up to the cell, and one after it. The cell's own end is
        // sought first, so that the usual "</table>" right behind it is
        // found without reading the cell twice.
        std::size_t cell = kScanCell.Find(page_, titleStart + kTitleToCell, end);
        if (cell == kNotFound ||
            kTableEnd.Find(page_, titleStart + kTitleToTableEnd, cell) != kNotFound) {
            return kNotFound;
        }
        std::size_t cellEnd = kNextCell.Find(page_, cell + kCellToNextCell, end);
        if (cellEnd == kNotFound) {
            // Still the same outcome whether or not the table ends.
            return kNotFound;
        }
        if (kTableEnd.Find(page_, cellEnd + kNextCellToTableEnd, end) == kNotFound &&
            kTableEnd.Find(page_, cell + kCellToTableEnd, cellEnd) == kNotFound) {
            return kNotFound;
        }
        ReadScans(table, cell, cellEnd, end);
        return next;
    }

    // The four scan fields. A type word counts only inside the scan cell
    // [cell, cellEnd); its link and the link's id only inside the cover. Each
    // word is named on its own rather than by a loop over them, so that every
    // search is made for a constant marker.
    void ReadScans(std::size_t table, std::size_t cell, std::size_t cellEnd, std::size_t end) {
        std::size_t from = cell;
        from = ReadScan(kScanTypeWords[0], from, table, cellEnd, end);
        from = ReadScan(kScanTypeWords[1], from, table, cellEnd, end);
        from = ReadScan(kScanTypeWords[2], from, table, cellEnd, end);
        ReadScan(kScanTypeWords[3], from, table, cellEnd, end);
    }

    // One scan field: the id after the type word `word` found from `from`,
    // or nothing. Returns where the next type word is looked for.
    [[gnu::always_inline]] std::size_t ReadScan(const Marker& word, std::size_t from,
                                                std::size_t table, std::size_t cellEnd,
                                                std::size_t end) {
        std::size_t found = word.Find(page_, from, cellEnd);
        if (found != kNotFound) {
            from = ReadScanId(found, table, end);
        }
        list_.Append(kSeparator);
        return from;
    }

    // Appends the id of the first view link from the look-back point before the
    // type word at `word`; the point never lies before the cover's own table.
    // Returns where the next type word is looked for: the link, or the end of
    // the cover when there is none, so that no later scan is found.
    std::size_t ReadScanId(std::size_t word, std::size_t table, std::size_t end) {
        std::size_t from = word - table > viewLink_.lookBack ? word - viewLink_.lookBack : table;
        std::size_t link = viewLink_.marker.Find(page_, from, end);
        if (link == kNotFound) {
            return end;
        }
        std::size_t idStart = link + viewLink_.idOffset;
        std::size_t key = kCategoryWord.Find(page_, idStart, end);
        // The id stops one character before "category" (the "&" of the link);
        // with "category" right at the id's start there is nothing to take.
        if (key != kNotFound && key > idStart) {
            list_.Append(Stretch(page_, idStart, key - 1));
        }
        return link;
    }

    std::string_view page_;
    ViewLink viewLink_;
    plugins::TextWriter list_;
};

}  // namespace

bool ParseCoverList(std::string_view host, const char* page, const char* letter, char* coverList,
                    char* url, std::int32_t* verb, char* headers, char* body,
                    std::int32_t* auxValue) {
    plugins::ResetSiteRequest(url, verb, headers, body);
    *auxValue = 0;
    std::string_view text(page);
    WriteNextPage(text, host, letter, url);

    CoverReader reader(text, host, coverList);
    // A table marker at the very first character does not begin a cover.
    reader.ReadFrom(kTableMarker.Find(text, 1));
    return true;
}

}  // namespace heron
