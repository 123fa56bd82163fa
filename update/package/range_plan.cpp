/*
 * Works out which parts of a package to fetch. EntrySpans gives each entry the bytes from its
 * local header to the next one, and PlanRanges joins the spans of the needed entries into ranges
 * or settles on the whole download.
 */
#include "range_plan.h"

#include <algorithm>
#include <numeric>

namespace arvendel::sequence {

std::vector<ByteSpan> EntrySpans(const std::vector<std::uint64_t>& localHeaderOffsets,
                                 std::uint64_t centralDirectoryOffset) {
    std::vector<std::uint64_t> starts;
    starts.reserve(localHeaderOffsets.size() + 1);
    for (const std::uint64_t offset : localHeaderOffsets) {
        if (offset < centralDirectoryOffset) {
            starts.push_back(offset);
        }
    }
    starts.push_back(centralDirectoryOffset);
    std::sort(starts.begin(), starts.end());
    std::vector<ByteSpan> spans;
    spans.reserve(localHeaderOffsets.size());
    for (const std::uint64_t offset : localHeaderOffsets) {
        if (offset >= centralDirectoryOffset) {
            // The empty span keeps the results in step with the input, since PlanRanges picks
            // spans by index.
            spans.push_back({centralDirectoryOffset, centralDirectoryOffset});
            continue;
        }
        // Finds the first start greater than the offset, so entries with equal offsets get equal
        // spans. The directory's offset is in the list, so there is a hit: with headers at 0, 100
        // and 250 and the directory at 400, 250 gives [250, 400).
        spans.push_back({offset, *std::upper_bound(starts.begin(), starts.end(), offset)});
    }
    return spans;
}

RangePlan PlanRanges(const std::vector<ByteSpan>& spans, std::vector<std::size_t> needed,
                     std::uint64_t packageSize, std::uint64_t requestCost) {
    // Equal starts are ordered by index, which puts duplicates side by side for unique.
    std::sort(needed.begin(), needed.end(), [&spans](std::size_t left, std::size_t right) {
        return spans.at(left).first != spans.at(right).first
                   ? spans[left].first < spans[right].first
                   : left < right;
    });
    needed.erase(std::unique(needed.begin(), needed.end()), needed.end());
    RangePlan plan;
    for (const std::size_t index : needed) {
        const ByteSpan& span = spans[index];
        if (!plan.ranges.empty()) {
            PlannedRange& last = plan.ranges.back();
            // Overlapping or near: one range, the gap fetched with it.
            if (span.first <= last.span.end || span.first - last.span.end < requestCost) {
                // The maximum keeps a span lying inside the range from shortening it. At a
                // requestCost of 50, [0, 100) and [140, 200) become [0, 200).
                last.span.end = std::max(last.span.end, span.end);
                last.entries.push_back(index);
                continue;
            }
        }
        plan.ranges.push_back({span, {index}});
    }
    plan.bytesToFetch = std::accumulate(
        plan.ranges.begin(), plan.ranges.end(), std::uint64_t{0},
        [](std::uint64_t sum, const PlannedRange& range) { return sum + range.span.Length(); });
    // Gaps count as well: of 1000 bytes, 500 are still fetched in ranges, 501 are not.
    if (plan.bytesToFetch > packageSize / 2) {
        plan.wholeDownload = true;
        plan.ranges.clear();
    }
    return plan;
}

}  // namespace arvendel::sequence
