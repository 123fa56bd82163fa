// Reads the cover records of a list page, one cover after the other, over the
// window tests of `Lanes` (scan_lanes.h).
//
// A cover begins at a table marker and reaches up to the next one (or the end
// of the page); each of its pieces is looked for inside that stretch only, so
// one cover never borrows a title, a cell or a scan from the next, and every
// search is bounded. A list page asks for some twenty short searches per
// cover, most of which find their marker within a few dozen bytes: a search
// here is compiled in line for its marker, tests the first window of starts
// straight away and compares the whole marker in line, so that a search that
// ends close to where it begins costs a few instructions and no call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "heron_markup.h"
#include "marker.h"

namespace heron {

namespace cover_steps {

// How far past a marker that stands at a known place the next search may
// begin (see Marker::FirstOverlap): the searches then skip the markup that
// they have already matched.
inline constexpr std::size_t kTableToTable = kTableMarker.FirstOverlap(kTableMarker, 1);
inline constexpr std::size_t kTableToTitle = kTableMarker.FirstOverlap(kTitleStart);
inline constexpr std::size_t kTitleToTitleEnd = kTitleStart.FirstOverlap(kTitleEnd);
inline constexpr std::size_t kTitleToCell = kTitleStart.FirstOverlap(kScanCell, 1);
inline constexpr std::size_t kTitleToTableEnd = kTitleStart.FirstOverlap(kTableEnd);
inline constexpr std::size_t kCellToNextCell = kScanCell.FirstOverlap(kNextCell);
inline constexpr std::size_t kCellToTableEnd = kScanCell.FirstOverlap(kTableEnd);
inline constexpr std::size_t kNextCellToTableEnd = kNextCell.FirstOverlap(kTableEnd);

inline constexpr char kSeparator = '\x01';

}  // namespace cover_steps

template <class Lanes>
class CoverReader {
  public:
    CoverReader(std::string_view page, std::string_view host, char* coverList)
        : base_(page.data()), size_(page.size()), link_(host), out_(coverList) {
        for (std::size_t k = 0; k < kScanTypeWords.size(); ++k) {
            const Marker& word = kScanTypeWords[k];
            linkSkip_[k] =
                LinkOverlap([&word](std::size_t i) { return word.data()[i]; }, word.size(), 0);
        }
        linkToLink_ =
            LinkOverlap([this](std::size_t i) { return LinkCharacter(i); }, link_.marker.size(), 1);
    }

    // Writes the records of the covers from the first table marker on (one at
    // the very first character does not begin a cover), up to the first cover
    // that lacks a piece, and the NUL that ends the list.
    [[gnu::always_inline]] void Read() {
        std::size_t table = Find(kTableMarker, 1, size_);
        while (table != kNotFound) {
            table = ReadCover(table);
        }
        *out_ = '\0';
    }

  private:
    // The first start in [from, limit) where the marker of `length` bytes
    // stands wholly inside the page, by `matches`; kNotFound if none. Every
    // start is tested on the probe byte at `probeOffset` and, unless the probe
    // is rare enough on its own, on the anchor byte at `anchorOffset`, a
    // window of starts at a time while the window's bytes lie inside the page,
    // then one start at a time. Nothing outside the page is read.
    template <class Matches>
    [[gnu::always_inline]] std::size_t Search(std::size_t from, std::size_t limit,
                                              std::size_t length, std::size_t probeOffset,
                                              char probe, std::size_t anchorOffset, char anchor,
                                              bool probeAlone, Matches matches) const {
        // Every limit lies within the page, so from here on `start` does too.
        if (from >= limit) {
            return kNotFound;
        }
        // A window of starts reads less than kWidth + length bytes from its
        // first start, its candidates' compares included.
        const std::size_t span = Lanes::kWidth + length;
        std::size_t start = from;
        while (size_ - start >= span) {
            const char* at = base_ + start;
            auto hits = Lanes::Equal(at + probeOffset, probe);
            if (!probeAlone) {
                hits &= Lanes::Equal(at + anchorOffset, anchor);
            }
            for (; hits != 0; hits &= hits - 1) {
                const std::size_t candidate =
                    start + static_cast<std::size_t>(__builtin_ctzll(hits));
                // The hits come in order: none after this one can do better.
                if (candidate >= limit) {
                    return kNotFound;
                }
                if (matches(base_ + candidate)) {
                    return candidate;
                }
            }
            start += Lanes::kWidth;
            if (start >= limit) {
                return kNotFound;
            }
        }
        for (; start < limit && size_ - start >= length; ++start) {
            const char* at = base_ + start;
            if (at[probeOffset] == probe && at[anchorOffset] == anchor && matches(at)) {
                return start;
            }
        }
        return kNotFound;
    }

    [[gnu::always_inline]] std::size_t Find(const Marker& marker, std::size_t from,
                                            std::size_t limit) const {
        return Search(
            from, limit, marker.size(), marker.probeOffset(), marker.probe(), marker.anchorOffset(),
            marker.anchor(), marker.probeIsSparse(),
            [&marker](const char* at) { return Lanes::Same(at, marker.data(), marker.size()); });
    }

    // The same search from `from`, made from `early` instead: a start that is
    // known before `from` is, so that the search need not wait for the one
    // that gives `from`. Only when `early` lies past `from`, or the marker
    // stands in [early, from), is the search made again from `from`.
    [[gnu::always_inline]] std::size_t FindFrom(const Marker& marker, std::size_t early,
                                                std::size_t from, std::size_t limit) const {
        const std::size_t found = Find(marker, early, limit);
        if (__builtin_expect(early <= from && (found == kNotFound || found >= from), 1)) {
            return found;
        }
        return Find(marker, from, limit);
    }

    // The same for a marker whose probe byte is rare in a page (a capital,
    // '%') and that may stand far ahead: the C library's memchr runs through
    // the page faster than windows of ours, and its few false hits cost less.
    [[gnu::always_inline]] std::size_t FindRare(const Marker& marker, std::size_t from,
                                                std::size_t limit) const {
        const std::size_t length = marker.size();
        if (from >= limit || size_ - from < length) {
            return kNotFound;
        }
        // The last start that leaves room for the whole marker, within the limit.
        const std::size_t last = size_ - length < limit - 1 ? size_ - length : limit - 1;
        const std::size_t offset = marker.probeOffset();
        const char* probe = base_ + from + offset;
        const char* probeEnd = base_ + last + offset + 1;
        while (probe < probeEnd) {
            const void* hit =
                std::memchr(probe, marker.probe(), static_cast<std::size_t>(probeEnd - probe));
            if (hit == nullptr) {
                return kNotFound;
            }
            const char* start = static_cast<const char*>(hit) - offset;
            if (Lanes::Same(start, marker.data(), length)) {
                return static_cast<std::size_t>(start - base_);
            }
            probe = static_cast<const char*>(hit) + 1;
        }
        return kNotFound;
    }

    // The view link marker, tested on its closing '?' and compared piece by
    // piece.
    [[gnu::always_inline]] std::size_t FindLink(std::size_t from, std::size_t limit) const {
        const std::string_view host = link_.marker.host();
        const std::size_t length = link_.marker.size();
        return Search(from, limit, length, length - 1, kTail.back(), 0, kHead.front(), true,
                      [host](const char* at) {
                          return Lanes::Same(at, kHead.data(), kHead.size()) &&
                                 Lanes::Same(at + kHead.size(), host.data(), host.size()) &&
                                 Lanes::Same(at + kHead.size() + host.size(), kTail.data(),
                                             kTail.size());
                      });
    }

    // Copies `length` bytes, kPiece <= length <= 2 * kPiece, as a first and a
    // last piece of kPiece bytes that overlap; both are read before either is
    // written.
    template <std::size_t kPiece>
    [[gnu::always_inline]] static void CopyOverlapping(char* to, const char* from,
                                                       std::size_t length) {
        char head[kPiece];
        char tail[kPiece];
        std::memcpy(head, from, kPiece);
        std::memcpy(tail, from + length - kPiece, kPiece);
        std::memcpy(to, head, kPiece);
        std::memcpy(to + length - kPiece, tail, kPiece);
    }

    // The page's bytes in [begin, end), nothing when that is empty or reversed.
    // Short fields (titles, scan ids) are copied as two overlapping pieces,
    // with no call.
    [[gnu::always_inline]] void Append(std::size_t begin, std::size_t end) {
        if (begin >= end || end > size_) {
            return;
        }
        const char* from = base_ + begin;
        const std::size_t length = end - begin;
        if (length > 16 && length <= 32) {
            CopyOverlapping<16>(out_, from, length);
        } else if (length >= 8 && length <= 16) {
            CopyOverlapping<8>(out_, from, length);
        } else if (length >= 4 && length < 8) {
            CopyOverlapping<4>(out_, from, length);
        } else {
            std::memcpy(out_, from, length);
        }
        out_ += length;
    }
    [[gnu::always_inline]] void AppendSeparator() { *out_++ = cover_steps::kSeparator; }

    // One cover; the position of the next cover's table marker, or kNotFound
    // when the list ends here.
    [[gnu::always_inline]] std::size_t ReadCover(std::size_t table) {
        using namespace cover_steps;
        const std::size_t next = FindRare(kTableMarker, table + kTableToTable, size_);
        const std::size_t end = next == kNotFound ? size_ : next;
        const std::size_t titleStart = Find(kTitleStart, table + kTableToTitle, end);
        if (titleStart == kNotFound) {
            return kNotFound;
        }
        // What follows the title is looked for from where the title could
        // first begin, not from where it was found (see FindFrom).
        const std::size_t titleEarly = table + kTableToTitle;
        const std::size_t titleEnd =
            FindFrom(kTitleEnd, titleEarly + kTitleToTitleEnd, titleStart + kTitleToTitleEnd, end);
        if (titleEnd == kNotFound) {
            return kNotFound;
        }
        const std::size_t textStart = titleStart + kTitleStart.size();
        std::size_t textEnd = titleEnd;
        if (textEnd > textStart && base_[textEnd - 1] == ' ') {
            --textEnd;
        }
        Append(textStart, textEnd);
        AppendSeparator();

        // The scan cell must lie inside the cover's table: no "</table>" from
        // the title up to the cell, and one after it. The cell's own end is
        // sought first, so that the usual "</table>" right behind it is
        // found without reading the cell twice.
        const std::size_t cell =
            FindFrom(kScanCell, titleEarly + kTitleToCell, titleStart + kTitleToCell, end);
        if (cell == kNotFound || FindFrom(kTableEnd, titleEarly + kTitleToTableEnd,
                                          titleStart + kTitleToTableEnd, cell) != kNotFound) {
            return kNotFound;
        }
        const std::size_t cellEnd = Find(kNextCell, cell + kCellToNextCell, end);
        if (cellEnd == kNotFound) {
            // Still the same outcome whether or not the table ends.
            return kNotFound;
        }
        if (Find(kTableEnd, cellEnd + kNextCellToTableEnd, end) == kNotFound &&
            Find(kTableEnd, cell + kCellToTableEnd, cellEnd) == kNotFound) {
            return kNotFound;
        }
        // Each type word is named on its own rather than by a loop over them,
        // so that every search is compiled for a constant marker.
        ScanPoint from{cell, false, cell};
        from = ReadScan<0>(from, table, cellEnd, end);
        from = ReadScan<1>(from, table, cellEnd, end);
        from = ReadScan<2>(from, table, cellEnd, end);
        ReadScan<3>(from, table, cellEnd, end);
        return next;
    }

    // Where the next type word is looked for: the scan cell marker, a view
    // link, or the end of the cover. The search skips the part of the marker
    // that the word cannot begin in. It is made from `early` (the cell marker,
    // or just past the type word before), which is known before the link that
    // gives `at` is (see FindFrom).
    struct ScanPoint {
        std::size_t at;
        bool atLink;
        std::size_t early;
    };

    // One scan field: the id after type word `k` found in [from, cellEnd), or
    // nothing, and its 0x01. Returns where the next type word is looked for.
    template <std::size_t k>
    [[gnu::always_inline]] ScanPoint ReadScan(ScanPoint from, std::size_t table,
                                              std::size_t cellEnd, std::size_t end) {
        constexpr std::size_t kCellSkip = kScanCell.FirstOverlap(kScanTypeWords[k]);
        const std::size_t start = from.at + (from.atLink ? linkSkip_[k] : kCellSkip);
        const std::size_t found = FindFrom(kScanTypeWords[k], from.early, start, cellEnd);
        if (found != kNotFound) {
            const std::size_t link = ReadScanId(found, table, end, from);
            from =
                link == kNotFound ? ScanPoint{end, false, end} : ScanPoint{link, true, found + 1};
        }
        AppendSeparator();
        return from;
    }

    // Appends the id of the first view link from the look-back point before the
    // type word at `word`; the point never lies before the cover's own table.
    // Returns the link, where the next type word is looked for, or kNotFound
    // when there is none: then the next words are looked for from the end of
    // the cover, so that no later scan is found.
    //
    // When the point falls inside the link of the scan before (`previous`),
    // the search begins where another link could first begin after that one:
    // none can begin inside it where the marker disagrees with itself.
    [[gnu::always_inline]] std::size_t ReadScanId(std::size_t word, std::size_t table,
                                                  std::size_t end, ScanPoint previous) {
        std::size_t from = word - table > link_.lookBack ? word - link_.lookBack : table;
        if (previous.atLink && from > previous.at && from - previous.at < linkToLink_) {
            from = previous.at + linkToLink_;
        }
        const std::size_t link = FindLink(from, end);
        if (link == kNotFound) {
            return kNotFound;
        }
        const std::size_t idStart = link + link_.idOffset;
        const std::size_t key = Find(kCategoryWord, idStart, end);
        // The id stops one character before "category" (the "&" of the link);
        // with "category" right at the id's start there is nothing to take.
        if (key != kNotFound && key > idStart) {
            Append(idStart, key - 1);
        }
        return link;
    }

    // The view link marker's character at `offset`.
    char LinkCharacter(std::size_t offset) const {
        const std::string_view host = link_.marker.host();
        if (offset < kHead.size()) {
            return kHead[offset];
        }
        offset -= kHead.size();
        return offset < host.size() ? host[offset] : kTail[offset - host.size()];
    }
    // Where a marker of `nextSize` characters (`next(i)` its character at i)
    // can first begin, counted from the start of a view link marker that
    // stands there, at `from` or later: as Marker::FirstOverlap, for a marker
    // built at run time.
    template <class Character>
    std::size_t LinkOverlap(Character next, std::size_t nextSize, std::size_t from) const {
        const std::size_t length = link_.marker.size();
        for (std::size_t offset = from; offset < length; ++offset) {
            bool agree = true;
            for (std::size_t k = 0; agree && k < nextSize && offset + k < length; ++k) {
                agree = LinkCharacter(offset + k) == next(k);
            }
            if (agree) {
                return offset;
            }
        }
        return length;
    }

    static constexpr std::string_view kHead = ViewLinkMarker::kHead;
    static constexpr std::string_view kTail = ViewLinkMarker::kTail;

    const char* base_;
    std::size_t size_;
    ViewLink link_;
    char* out_;
    // Per type word, how far past a view link its search may begin.
    std::size_t linkSkip_[kScanTypeWords.size()] = {};
    // How far past a view link the next view link can first begin.
    std::size_t linkToLink_ = 0;
};

}  // namespace heron
