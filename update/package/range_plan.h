// Which bytes of a package a delta update fetches: from where each entry's
// local header and data lie, and which entries are needed, a few single
// ranges (object stores refuse several ranges in one request), and whether
// fetching them is worth it at all. Pure arithmetic, no I/O.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace arvendel::sequence {

// What one more request costs, counted in bytes of body it could have carried
// instead: its request and answer header blocks (about 1 KiB together) and a
// round trip, which at 8 MB/s and a few milliseconds is some 30 KB. Two needed
// entries with a smaller gap between them are fetched as one range, the gap
// with them.
inline constexpr std::uint64_t kRequestCostBytes = 32 * 1024;

// Bytes [first, end) of the package.
struct ByteSpan {
    std::uint64_t first = 0;
    std::uint64_t end = 0;
    std::uint64_t Length() const { return end - first; }
    bool operator==(const ByteSpan&) const = default;
};

// Where each entry's local header, data and data descriptor lie: from its
// local header offset up to the next local header above it, or to the
// central directory for the last. `localHeaderOffsets` in the central
// directory's order; the spans come back in that order. An offset at or past
// the central directory gives an empty span (the entry then fails its check).
std::vector<ByteSpan> EntrySpans(const std::vector<std::uint64_t>& localHeaderOffsets,
                                 std::uint64_t centralDirectoryOffset);

struct PlannedRange {
    ByteSpan span;
    // The entries (indices into the spans) whose bytes lie in it.
    std::vector<std::size_t> entries;
};

struct RangePlan {
    // Fetching the ranges would cost more than half of the package: the
    // whole download is the better deal, and `ranges` is empty.
    bool wholeDownload = false;
    // Ascending and apart, each at least one needed entry's span.
    std::vector<PlannedRange> ranges;
    // The sum of the ranges' lengths.
    std::uint64_t bytesToFetch = 0;
};

// The ranges that fetch the entries `needed` (indices into `spans`, in any
// order, repeats allowed) of a package of `packageSize` bytes. Neighbours are
// merged when the gap between them is smaller than `requestCost`; entries
// sharing bytes share a range. Nothing needed: no ranges.
RangePlan PlanRanges(const std::vector<ByteSpan>& spans, std::vector<std::size_t> needed,
                     std::uint64_t packageSize, std::uint64_t requestCost = kRequestCostBytes);

}  // namespace arvendel::sequence
