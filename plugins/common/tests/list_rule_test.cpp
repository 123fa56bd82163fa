#include "list_rule.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "guard_page.h"

namespace plugins {
namespace {

// A 10-character marker whose target is copied from its last character on.
constexpr LinkEntry kEntry{"<a href=\"x", 9, "B/"};
static_assert(TargetStartsInMarker(kEntry));

std::string Pad(std::size_t count) {
    return std::string(count, '.');
}

struct ListCase {
    const char* name;
    std::string text;
    std::size_t from;
    std::size_t entries;
    std::size_t lastEntryBegin;
    std::string list;  // after EndItemList
};

class AppendLinkEntriesTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(AppendLinkEntriesTest, BuildsTheList) {
    const ListCase& c = GetParam();
    std::string buffer(4096, '~');
    TextWriter list(buffer.data());
    const ListScan scan = AppendLinkEntries(c.text, c.from, kEntry, list);
    EXPECT_EQ(scan.entries, c.entries);
    EXPECT_EQ(scan.lastEntryBegin, c.lastEntryBegin);
    EndItemList(scan, list);
    EXPECT_EQ(std::string(buffer.c_str()), c.list);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AppendLinkEntriesTest,
    ::testing::Values(
        ListCase{"None", "no links", 0, 0, kNotFound, ""},
        ListCase{"One", "<a href=\"x1\">", 0, 1, 0, "B/x1"},
        ListCase{"Two", "<a href=\"x1\">" + Pad(37) + "<a href=\"x2\">", 0, 2, 50,
                 "B/x1\x01"
                 "B/x2"},
        ListCase{"SecondPassedOver", "<a href=\"x1\">" + Pad(36) + "<a href=\"x2\">" + Pad(50), 0,
                 1, 0, "B/x1"},
        ListCase{"MissingCloseEndsTheList", "<a href=\"x1\">" + Pad(37) + "<a href=\"x2", 0, 1, 0,
                 "B/x1"},
        ListCase{"StartsAtFrom", "<a href=\"x1\">" + Pad(37) + "<a href=\"x2\">", 1, 1, 50, "B/x2"},
        // The step lands exactly on the end of the text.
        ListCase{"StepOntoTheEnd", "<a href=\"x1\">" + Pad(37), 0, 1, 0, "B/x1"},
        ListCase{"TargetIsTheMarkersTailAlone", "<a href=\"x\">", 0, 1, 0, "B/x"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AppendLinkEntriesTest, OneCloseServesEveryEntryBeforeIt) {
    const std::string text = "<a href=\"x1" + Pad(40) + "<a href=\"x2" + Pad(40) + "\">";
    std::string buffer(4096, '~');
    TextWriter list(buffer.data());
    const ListScan scan = AppendLinkEntries(text, 0, kEntry, list);
    EXPECT_EQ(scan.entries, 2u);
    EXPECT_EQ(std::string(buffer.c_str()),
              "B/x1" + Pad(40) + "<a href=\"x2" + Pad(40) + "\x01" + "B/x2" + Pad(40) + "\x01");
}

TEST(AppendFinalLinkEntryTest, AppendsWithoutSeparator) {
    std::string buffer(256, '~');
    TextWriter list(buffer.data());
    list.Append("first\x01");
    EXPECT_TRUE(AppendFinalLinkEntry("..<a href=\"xyz\">", 0, kEntry, list));
    EXPECT_EQ(std::string(buffer.c_str()),
              "first\x01"
              "B/xyz");
    EXPECT_FALSE(AppendFinalLinkEntry("..<a href=\"xyz", 0, kEntry, list));
    EXPECT_FALSE(AppendFinalLinkEntry("..<a href=\"xyz\">", 3, kEntry, list));
    EXPECT_EQ(std::string(buffer.c_str()),
              "first\x01"
              "B/xyz");
}

// The close after a marker at every distance, near and far, on texts that
// end at every point after it: always the first one string_view::find sees.
TEST(FindTagCloseTest, AgreesWithTheDefinitionAtEveryDistance) {
    const TagCloseStart start = FindTagCloseStart(kEntry);
    for (std::size_t distance = 0; distance <= 80; ++distance) {
        // A lone quote and a lone '>' before the close are no close.
        std::string text = "..<a href=\"x" + std::string(distance, 'y') + "\">z\">";
        if (distance >= 4) {
            text[12] = '"';
            text[14] = '>';
        }
        for (std::size_t length = 12; length <= text.size(); ++length) {
            const testsupport::GuardedText page(std::string_view(text).substr(0, length));
            const std::string_view view(page.c_str(), page.size());
            ASSERT_EQ(FindTagClose(view, start, 2), view.find(kTagClose, 2))
                << distance << " " << length;
        }
    }
}

TEST(FindTagCloseTest, ACloseInsideTheMarkerIsTheFirst) {
    constexpr LinkEntry entry{"<a href=\"\">x", 3, "B/"};
    const TagCloseStart start = FindTagCloseStart(entry);
    EXPECT_TRUE(start.inMarker);
    EXPECT_EQ(FindTagClose("..<a href=\"\">x\">", start, 2), 11u);
    // A marker ending in the close's first character: the close may straddle it.
    constexpr LinkEntry straddling{"<a href=\"", 8, "B/"};
    EXPECT_EQ(FindTagClose("<a href=\">", FindTagCloseStart(straddling), 0), 8u);
}

}  // namespace
}  // namespace plugins
