// The range plan: spans of entries, merging by the request cost, and the
// point past which the whole download is the better deal.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "range_plan.h"

namespace arvendel::sequence::tests {
namespace {

using testing::ElementsAre;

TEST(EntrySpans, EachRunsToTheNextLocalHeaderAboveItOrToTheCentralDirectory) {
    // Out of order in the directory, two entries sharing an offset, one
    // pointing past the data.
    const std::vector<ByteSpan> spans = EntrySpans({300, 0, 100, 100, 900}, 600);
    EXPECT_THAT(spans, ElementsAre(ByteSpan{300, 600}, ByteSpan{0, 100}, ByteSpan{100, 300},
                                   ByteSpan{100, 300}, ByteSpan{600, 600}));
    EXPECT_TRUE(EntrySpans({}, 0).empty());
}

struct PlanCase {
    std::string name;
    std::vector<std::size_t> needed;
    std::uint64_t requestCost;
    bool wholeDownload;
    std::vector<ByteSpan> ranges;
    std::vector<std::vector<std::size_t>> entries;
};

TEST(PlanRanges, MergesNeighboursWhoseGapCostsLessThanARequest) {
    // Ten entries of 1,000 bytes each, in order, in a package of 10,100.
    std::vector<std::uint64_t> offsets;
    for (std::uint64_t i = 0; i < 10; ++i) {
        offsets.push_back(i * 1000);
    }
    const std::vector<ByteSpan> spans = EntrySpans(offsets, 10000);
    const std::vector<PlanCase> cases{
        {"Nothing", {}, 500, false, {}, {}},
        {"One", {3}, 500, false, {{3000, 4000}}, {{3}}},
        {"Adjacent", {4, 3}, 500, false, {{3000, 5000}}, {{3, 4}}},
        {"GapBelowTheCost", {1, 3}, 1001, false, {{1000, 4000}}, {{1, 3}}},
        {"GapOfTheCost", {1, 3}, 1000, false, {{1000, 2000}, {3000, 4000}}, {{1}, {3}}},
        {"RepeatedOnce", {2, 2}, 500, false, {{2000, 3000}}, {{2}}},
        {"HalfIsStillADelta", {0, 2, 4, 6, 8}, 500, false,
         {{0, 1000}, {2000, 3000}, {4000, 5000}, {6000, 7000}, {8000, 9000}},
         {{0}, {2}, {4}, {6}, {8}}},
        // Three entries are less than half, but merged with their gaps they
        // make one range of 7,000 bytes.
        {"ApartIsADelta", {0, 3, 6}, 2000, false,
         {{0, 1000}, {3000, 4000}, {6000, 7000}}, {{0}, {3}, {6}}},
        {"MoreThanHalfWithTheGaps", {0, 3, 6}, 2001, true, {}, {}},
        {"MoreThanHalf", {0, 1, 2, 3, 4, 5}, 500, true, {}, {}},
    };
    for (const PlanCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const RangePlan plan = PlanRanges(spans, testCase.needed, 10100, testCase.requestCost);
        EXPECT_EQ(plan.wholeDownload, testCase.wholeDownload);
        std::vector<ByteSpan> ranges;
        std::vector<std::vector<std::size_t>> entries;
        std::uint64_t total = 0;
        for (const PlannedRange& range : plan.ranges) {
            ranges.push_back(range.span);
            entries.push_back(range.entries);
            total += range.span.Length();
        }
        EXPECT_EQ(ranges, testCase.ranges);
        EXPECT_EQ(entries, testCase.entries);
        if (!plan.wholeDownload) {
            EXPECT_EQ(plan.bytesToFetch, total);
        }
    }
}

TEST(PlanRanges, EntriesSharingBytesShareOneRange) {
    const std::vector<ByteSpan> spans = EntrySpans({0, 500, 500, 2000}, 100000);
    const RangePlan plan = PlanRanges(spans, {2, 1}, 100000, 0);
    ASSERT_EQ(plan.ranges.size(), 1u);
    EXPECT_EQ(plan.ranges[0].span, (ByteSpan{500, 2000}));
    EXPECT_THAT(plan.ranges[0].entries, ElementsAre(1, 2));
    EXPECT_EQ(plan.bytesToFetch, 1500u);
}

TEST(PlanRanges, TheDocumentedCostMergesSmallGapsOnly) {
    constexpr std::uint64_t c = kRequestCostBytes;
    // Entry 1 lies between 0 and 2; a gap one byte below the cost is fetched.
    const RangePlan merged =
        PlanRanges(EntrySpans({0, 100, c + 99, 3 * c}, 4 * c), {0, 2}, 100 * c);
    ASSERT_EQ(merged.ranges.size(), 1u);
    EXPECT_EQ(merged.ranges[0].span, (ByteSpan{0, 3 * c}));
    const RangePlan apart =
        PlanRanges(EntrySpans({0, 100, c + 100, 3 * c}, 4 * c), {0, 2}, 100 * c);
    ASSERT_EQ(apart.ranges.size(), 2u);
    EXPECT_EQ(apart.ranges[0].span, (ByteSpan{0, 100}));
    EXPECT_EQ(apart.ranges[1].span, (ByteSpan{c + 100, 3 * c}));
    EXPECT_EQ(apart.bytesToFetch, 2 * c);
}

}  // namespace
}  // namespace arvendel::sequence::tests
