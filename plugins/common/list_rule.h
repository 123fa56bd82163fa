// The list rule: builds an ItemList of addresses from the repeated links of a
// page, one entry per link, entries separated by 0x01.
#pragma once

#include <cstddef>
#include <string_view>

#include "lyrics_plugin_abi.h"
#include "text_scan.h"
#include "text_writer.h"

namespace plugins {

inline constexpr char kItemSeparator = PLUGIN_ITEM_SEPARATOR;
// Ends a link's target and its opening tag.
inline constexpr Marker kTagClose = LYRICS_LIST_TAG_CLOSE;
// The next entry is searched this far after the beginning of the current one,
// whatever the marker's length: a link that begins closer is passed over.
inline constexpr std::size_t kEntryStep = LYRICS_LIST_ENTRY_STEP;

// One kind of link on a page and the address that each of them yields.
struct LinkEntry {
    Marker marker;                 // the link up to a fixed point of its target
    std::size_t targetOffset;      // where in the marker the copied target begins
    // Written before each target. Never empty: AppendEntry tells the first
    // entry by the list being empty, so an empty entry would lose the
    // separator before the next.
    std::string_view baseAddress;
};

// Whether the entry marker holds its target's start. Checked at compile time
// for every site's entries, so that the target never begins past the marker
// that was found.
constexpr bool TargetStartsInMarker(const LinkEntry& entry) {
    return entry.targetOffset <= entry.marker.size();
}

// Appends one entry: the separator unless the list is still empty, the base
// address, and the link target from `targetOffset` into the marker found at
// `markerBegin` up to the tag close at `tagClose` (empty if the close comes
// first).
inline void AppendEntry(std::string_view text, const LinkEntry& entry, std::size_t markerBegin,
                        std::size_t tagClose, TextWriter& list) noexcept {
    if (!list.empty()) {
        list.Append(kItemSeparator);
    }
    list.Append(entry.baseAddress);
    list.Append(Slice(text, markerBegin + entry.targetOffset, tagClose));
}

struct ListScan {
    std::size_t entries = 0;
    // The beginning of the entry marker of the last entry appended; kNotFound
    // when none was.
    std::size_t lastEntryBegin = kNotFound;
};

// Appends one entry per link found from `from` on. The list stops at the first
// entry marker without a tag close after it, or when the 50-character step
// lands past the end of the text. The result tells where the last entry began.
inline ListScan AppendLinkEntries(std::string_view text, std::size_t from, const LinkEntry& entry,
                                  TextWriter& list) noexcept {
    ListScan scan;
    // The first tag close at or after an entry marker is also the first at or
    // after a later one that begins before it: kept, it saves the search that
    // would otherwise read up to it again for every marker in between.
    std::size_t tagClose = kNotFound;
    for (std::size_t begin = FindMarker(text, entry.marker, from); begin != kNotFound;
         begin = FindMarker(text, entry.marker, begin + kEntryStep)) {
        if (tagClose == kNotFound || tagClose < begin) {
            tagClose = FindMarker(text, kTagClose, begin);
            if (tagClose == kNotFound) {
                break;
            }
        }
        AppendEntry(text, entry, begin, tagClose, list);
        ++scan.entries;
        scan.lastEntryBegin = begin;
        // A step past the end of the text ends the list.
        if (text.size() - begin < kEntryStep) {
            break;
        }
    }
    return scan;
}

// Appends one more entry: the target of the first link found from `from`.
// Returns false, appending nothing, when the marker or its tag close is
// missing.
inline bool AppendFinalLinkEntry(std::string_view text, std::size_t from, const LinkEntry& entry,
                                 TextWriter& list) noexcept {
    const std::size_t begin = FindMarker(text, entry.marker, from);
    if (begin == kNotFound) {
        return false;
    }
    const std::size_t tagClose = FindMarker(text, kTagClose, begin);
    if (tagClose == kNotFound) {
        return false;
    }
    AppendEntry(text, entry, begin, tagClose, list);
    return true;
}

}  // namespace plugins
