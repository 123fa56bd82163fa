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

// Whether `buffer`, filled with '~' before the call, holds `length` bytes of
// text, its NUL, and nothing written after that.
bool OnlyTextWritten(const std::string& buffer, std::size_t length) {
    return buffer.size() > length && buffer[length] == '\0' &&
           buffer.find_first_not_of('~', length + 1) == std::string::npos;
}

struct ListCase {
    const char* name;
    std::string text;
    std::size_t from;
    std::size_t entries;
    std::size_t lastEntryBegin;
    std::string list;
};

class AppendLinkEntriesTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(AppendLinkEntriesTest, BuildsTheList) {
    const ListCase& c = GetParam();
    std::string buffer(4096, '~');
    TextWriter list(buffer.data());
    const ListScan scan = AppendLinkEntries(c.text, c.from, kEntry, list);
    EXPECT_EQ(scan.entries, c.entries);
    EXPECT_EQ(scan.lastEntryBegin, c.lastEntryBegin);
    EXPECT_EQ(std::string(buffer.c_str()), c.list);
    EXPECT_TRUE(OnlyTextWritten(buffer, c.list.size()));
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
        ListCase{"TargetIsTheMarkersTailAlone", "<a href=\"x\">", 0, 1, 0, "B/x"},
        // Lone quotes and '>' before the close are no close.
        ListCase{"NearMissesOfTheClose", "<a href=\"x1\"y>\"y\">", 0, 1, 0, "B/x1\"y>\"y"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AppendLinkEntriesTest, OneCloseServesEveryEntryBeforeIt) {
    const std::string text = "<a href=\"x1" + Pad(40) + "<a href=\"x2" + Pad(40) + "\">";
    std::string buffer(4096, '~');
    TextWriter list(buffer.data());
    const ListScan scan = AppendLinkEntries(text, 0, kEntry, list);
    EXPECT_EQ(scan.entries, 2u);
    EXPECT_EQ(std::string(buffer.c_str()),
              "B/x1" + Pad(40) + "<a href=\"x2" + Pad(40) + "\x01" + "B/x2" + Pad(40));
}

// The rule as it reads, one std::string_view::find per entry and per close,
// without the close kept for the markers before it.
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
        const std::size_t close = text.find(kTagClose, begin);
        if (close == std::string_view::npos) {
            break;
        }
        const std::size_t target = begin + entry.targetOffset;
        if (result.entries > 0) {
            result.list += kItemSeparator;
        }
        result.list += std::string(entry.baseAddress) +
                       std::string(close > target ? text.substr(target, close - target) : "");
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
// the marker, each cut off at points near its end: the list agrees with the
// rule as it reads, fits the room of the plug-ins' contracts, and nothing is
// written after its NUL.
TEST(AppendLinkEntriesTest, LongListsAgreeWithThePlainReading) {
    constexpr LinkEntry kLongEntry{"<td><a class=\"link\" href=\"list?id=", 30,
                                   "http://lists.example/"};
    std::mt19937 random(7);
    const auto count = [&](unsigned below) { return static_cast<std::size_t>(random() % below); };
    for (int page = 0; page < 60; ++page) {
        std::string text = std::string(count(90), 'x');
        bool closedBeforeNext = true;
        while (text.size() < 3000) {
            text += count(10) == 0
                        ? std::string(std::string_view(kLongEntry.marker).substr(0, count(30)))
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
            ASSERT_LE(expected.list.size() + 1, room) << page << " " << cut;
            ASSERT_TRUE(OnlyTextWritten(buffer, expected.list.size())) << page << " " << cut;
        }
    }
}

TEST(AppendFinalLinkEntryTest, AppendsAfterASeparator) {
    std::string buffer(256, '~');
    TextWriter list(buffer.data());
    list.Append("first");
    EXPECT_TRUE(AppendFinalLinkEntry("..<a href=\"xyz\">", 0, kEntry, list));
    EXPECT_EQ(std::string(buffer.c_str()),
              "first\x01"
              "B/xyz");
    EXPECT_FALSE(AppendFinalLinkEntry("..<a href=\"xyz", 0, kEntry, list));
    EXPECT_FALSE(AppendFinalLinkEntry("..<a href=\"xyz\">", 3, kEntry, list));
    EXPECT_EQ(std::string(buffer.c_str()),
              "first\x01"
              "B/xyz");
    EXPECT_TRUE(OnlyTextWritten(buffer, 11));
}

TEST(AppendFinalLinkEntryTest, AloneInAnEmptyList) {
    std::string buffer(256, '~');
    TextWriter list(buffer.data());
    EXPECT_TRUE(AppendFinalLinkEntry("<a href=\"xyz\">", 0, kEntry, list));
    EXPECT_EQ(std::string(buffer.c_str()), "B/xyz");
}

// The close after a marker at every distance, near and far, on texts that
// end at every point after it and right before a guard page: the target
// always ends at the first close that string_view::find sees.
TEST(AppendLinkEntriesTest, TheTargetEndsAtTheFirstCloseAtEveryDistance) {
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
            const std::size_t close = view.find(kTagClose, 2);
            std::string buffer(256, '~');
            TextWriter list(buffer.data());
            const ListScan scan = AppendLinkEntries(view, 0, kEntry, list);
            ASSERT_EQ(scan.entries, close == std::string_view::npos ? 0u : 1u)
                << distance << " " << length;
            if (scan.entries == 1) {
                ASSERT_EQ(std::string(buffer.c_str()),
                          "B/" + std::string(view.substr(11, close - 11)))
                    << distance << " " << length;
            }
        }
    }
}

// Where the markup of the marker itself holds the close, or its first
// character: the close is the first one from the marker's beginning on.
TEST(AppendLinkEntriesTest, ClosesThatTheMarkerHoldsOrBegins) {
    struct CloseCase {
        LinkEntry entry;
        std::string_view text;
        std::string_view list;
    } const cases[] = {
        // A close inside the marker ends the target there.
        {{"<a href=\"\">x", 3, "B/"}, "..<a href=\"\">x\">", "B/href=\""},
        // A marker ending in the close's first character: the close straddles it.
        {{"<a href=\"", 8, "B/"}, "<a href=\">", "B/"},
    };
    for (const CloseCase& c : cases) {
        std::string buffer(256, '~');
        TextWriter list(buffer.data());
        EXPECT_EQ(AppendLinkEntries(c.text, 0, c.entry, list).entries, 1u) << c.text;
        EXPECT_EQ(std::string(buffer.c_str()), c.list) << c.text;
    }
}

}  // namespace
}  // namespace plugins
