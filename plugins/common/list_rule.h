// The list rule: builds an ItemList of addresses from the repeated links of a
// page, one entry per link, entries separated by 0x01.
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "list_pieces_avx2.h"
#include "marker_search.h"
#include "text_scan.h"
#include "text_writer.h"

namespace plugins {

inline constexpr char kItemSeparator = '\x01';
// Ends a link's target and its opening tag.
inline constexpr std::string_view kTagClose = "\">";
// The next entry is searched this far after the beginning of the current one,
// whatever the marker's length: a link that begins closer is passed over.
inline constexpr std::size_t kEntryStep = 50;

// One kind of link on a page and the address that each of them yields.
struct LinkEntry {
    std::string_view marker;       // the link up to a fixed point of its target
    std::size_t targetOffset;      // where in the marker the copied target begins
    std::string_view baseAddress;  // written before each target
};

// Whether the entry marker holds its target's start. Checked at compile time
// for every site's entries, so that the target never begins past the marker
// that was found.
constexpr bool TargetStartsInMarker(const LinkEntry& entry) {
    return entry.targetOffset <= entry.marker.size();
}

// The link target from `targetOffset` into the marker found at `markerBegin`
// up to the tag close at `tagClose`; empty if the close comes first.
inline std::string_view LinkTarget(std::string_view text, const LinkEntry& entry,
                                   std::size_t markerBegin, std::size_t tagClose) noexcept {
    return Slice(text, markerBegin + entry.targetOffset, tagClose);
}

struct ListScan {
    std::size_t entries = 0;
    // The beginning of the entry marker of the last entry appended; kNotFound
    // when none was.
    std::size_t lastEntryBegin = kNotFound;
};

// Where the first tag close after an entry marker can begin, counted from the
// marker's beginning: at a close inside the marker, if it holds one, else at
// its last character. Found once per list, as the marker's characters are
// those of every match.
struct TagCloseStart {
    std::size_t offset;
    bool inMarker;
};

inline TagCloseStart FindTagCloseStart(const LinkEntry& entry) noexcept {
    const std::size_t inMarker = entry.marker.find(kTagClose);
    if (inMarker != std::string_view::npos) {
        return {inMarker, true};
    }
    return {entry.marker.empty() ? 0 : entry.marker.size() - 1, false};
}

// The first tag close at or after the entry marker found at `markerBegin`.
// Most targets are short, so the characters from where a close can begin are
// looked at 16 at a time, with vector compares where the build has them,
// before a full search.
inline std::size_t FindTagClose(std::string_view text, TagCloseStart start,
                                std::size_t markerBegin) noexcept {
    const std::size_t from = markerBegin + start.offset;
    if (start.inMarker) {
        return from;
    }
    std::size_t position = from;
#if defined(__SSE2__)
    constexpr std::size_t kWindow = 16;
    constexpr detail::Probes kProbes{0, 1};
    const __m128i quote = _mm_set1_epi8(kTagClose[0]);
    const __m128i close = _mm_set1_epi8(kTagClose[1]);
    // Two windows; each reads up to its 17th character, inside the text.
    for (int window = 0; window < 2; ++window) {
        if (position >= text.size() || text.size() - position < kWindow + 1) {
            break;
        }
        const unsigned hits = detail::Candidates16(text.data() + position, kProbes, quote, close);
        if (hits != 0) {
            return position + static_cast<std::size_t>(__builtin_ctz(hits));
        }
        position += kWindow;
    }
#endif
    return FindFrom(text, kTagClose, position);
}

// Appends one entry per link found from `from` on, each as the base address,
// the link target and the separator. The list stops at the first entry marker
// without a tag close after it, or when the 50-character step lands past the
// end of the text. The result tells where the last entry began.
inline ListScan AppendLinkEntries(std::string_view text, std::size_t from, const LinkEntry& entry,
                                  TextWriter& list) noexcept {
    // The first tag close at or after a position is also the first at or after
    // any later position not beyond it: reusing it keeps the scan linear when
    // one close lies past several entry markers.
    detail::ListState state;
    state.searchFrom = from;
    const TagCloseStart closeStart = FindTagCloseStart(entry);
    const auto findClose = [&](std::size_t begin) { return FindTagClose(text, closeStart, begin); };
    // The entries are written in bulk, with one NUL at the end.
    char* out = list.data();
    std::size_t length = list.length();
#if defined(PLUGINS_AVX2_SEARCH)
    if (detail::HasAvx2()) {
        detail::AppendLinkPiecesAvx2(text, entry.marker, entry.targetOffset, entry.baseAddress,
                                     closeStart.offset, closeStart.inMarker, kEntryStep, findClose,
                                     kItemSeparator, state, out, length);
    }
#endif
    const auto append = [&](std::string_view piece) {
        // An empty view may carry a null pointer, which memcpy must not see.
        if (!piece.empty()) {
            std::memcpy(out + length, piece.data(), piece.size());
            length += piece.size();
        }
    };
    if (!state.stopped) {
        ForEachMarker(text, entry.marker, state.searchFrom, kNotFound, [&](std::size_t begin) {
            if (state.tagClose == kNotFound || state.tagClose < begin) {
                state.tagClose = findClose(begin);
                if (state.tagClose == kNotFound) {
                    return kStopScan;
                }
            }
            append(entry.baseAddress);
            append(LinkTarget(text, entry, begin, state.tagClose));
            out[length++] = kItemSeparator;
            ++state.entries;
            state.lastEntryBegin = begin;
            // A step past the end of the text ends the list.
            return text.size() - begin < kEntryStep ? kStopScan : begin + kEntryStep;
        });
    }
    list.EndBulkWrite(length);
    return {state.entries, state.lastEntryBegin};
}

// Ends a list built by AppendLinkEntries: the separator after the last entry
// goes. A list without entries stays the empty text.
inline void EndItemList(const ListScan& scan, TextWriter& list) noexcept {
    if (scan.entries > 0 && list.last() == kItemSeparator) {
        list.DropLast();
    }
}

// Appends one more entry without a separator after it: the base address and
// the target of the first link found from `from`. Returns false, appending
// nothing, when the marker or its tag close is missing.
inline bool AppendFinalLinkEntry(std::string_view text, std::size_t from, const LinkEntry& entry,
                                 TextWriter& list) noexcept {
    const std::size_t begin = FindFrom(text, entry.marker, from);
    if (begin == kNotFound) {
        return false;
    }
    const std::size_t tagClose = FindTagClose(text, FindTagCloseStart(entry), begin);
    if (tagClose == kNotFound) {
        return false;
    }
    list.Append(entry.baseAddress);
    list.Append(LinkTarget(text, entry, begin, tagClose));
    return true;
}

}  // namespace plugins
