#include "list_rule.h"

#include <gtest/gtest.h>

#include <random>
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

// The rule as it reads, one std::string_view::find per entry and per close,
// to hold the bulk pass to.
struct ReferenceList {
    std::size_t entries = 0;
    std::size_t lastEntryBegin = kNotFound;
    std::string list;
};

ReferenceList ReadPlainly(std::string_view text, std::size_t from, const LinkEntry& entry) {
    ReferenceList result;
    std::size_t position = from;
    while (position <= text.size()) {
        const std::size_t begin = text.find(entry.marker, position);
        if (begin == std::string_view::npos) {
            break;
        }
        const std::size_t close = text.find(kTagClose, begin + FindTagCloseStart(entry).offset);
        if (close == std::string_view::npos) {
            break;
        }
        const std::size_t target = begin + entry.targetOffset;
        result.list += std::string(entry.baseAddress) +
                       std::string(close > target ? text.substr(target, close - target) : "") +
                       kItemSeparator;
        ++result.entries;
        result.lastEntryBegin = begin;
        if (text.size() - begin < kEntryStep) {
            break;
        }
        position = begin + kEntryStep;
    }
    return result;
}

// Long lists of links at random distances, some closer than the step, with
// targets short and long, closes near, far and missing, and near misses of
// the marker, each cut off at points near its end: the bulk pass and the
// plain rule that takes over from it agree with the rule as it reads, and
// no store reaches past the room the output may take.
TEST(AppendLinkEntriesTest, LongListsAgreeWithThePlainReading) {
    constexpr LinkEntry kLongEntry{"<td><a class=\"link\" href=\"list?id=", 30,
                                   "http://lists.example/"};
    std::mt19937 random(7);
    const auto count = [&](unsigned below) { return static_cast<std::size_t>(random() % below); };
    for (int page = 0; page < 60; ++page) {
        std::string text = std::string(count(90), 'x');
        bool closedBeforeNext = true;
        while (text.size() < 3000) {
            text += count(10) == 0 ? std::string(kLongEntry.marker.substr(0, count(30)))
                                   : std::string(kLongEntry.marker);
            text += count(8) == 0 ? std::string(count(150), 't') : std::string(count(12), 't');
            const bool closed = count(30) != 0;
            closedBeforeNext = closedBeforeNext && closed;
            text += closed ? "\">" : "\"";
            text += std::string(count(6) == 0 ? count(200) : count(70), '.');
        }
        for (std::size_t cut = text.size() - 300; cut <= text.size(); cut += 1 + count(7)) {
            const std::string_view whole = std::string_view(text).substr(0, cut);
            const testsupport::GuardedText guarded(whole);
            const std::string_view view(guarded.c_str(), guarded.size());
            const std::size_t from = count(3) == 0 ? count(100) : 0;
            const ReferenceList expected = ReadPlainly(view, from, kLongEntry);
            // The room of the plug-ins' contracts: per entry the base address
            // and the separator on top of the text, or of the whole text.
            const std::size_t n = view.size();
            const std::size_t perEntry = kLongEntry.baseAddress.size() + 1;
            const std::size_t most = n / kEntryStep + 1;
            const std::size_t room = closedBeforeNext ? n + most * perEntry : most * (n + perEntry);
            std::string buffer(room + 64, '~');
            TextWriter list(buffer.data());
            const ListScan scan = AppendLinkEntries(view, from, kLongEntry, list);
            ASSERT_EQ(std::string(buffer.c_str()), expected.list) << page << " " << cut;
            ASSERT_EQ(scan.entries, expected.entries) << page << " " << cut;
            ASSERT_EQ(scan.lastEntryBegin, expected.lastEntryBegin) << page << " " << cut;
            ASSERT_EQ(buffer.substr(room), std::string(64, '~')) << page << " " << cut;
        }
    }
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
