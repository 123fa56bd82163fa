#include "marker_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "guard_page.h"

namespace plugins {
namespace {

// Every method of search is proved against std::string_view::find.
class MarkerSearchTest : public ::testing::TestWithParam<SearchMethod> {};

std::string RandomText(std::mt19937& random, std::size_t length, const std::string& alphabet) {
    std::string text(length, ' ');
    for (char& c : text) {
        c = alphabet[random() % alphabet.size()];
    }
    return text;
}

// Over a small alphabet, so that the probe characters match often and the
// blockwise filter has to reject many near misses; long enough for several
// 64-position rounds.
TEST_P(MarkerSearchTest, LimitedSearchAgreesWithTheDefinition) {
    std::mt19937 random(20261218);
    const std::string alphabet = "<>bA\"/";
    for (int round = 0; round < 600; ++round) {
        const std::string text = RandomText(random, random() % 200, alphabet);
        const std::string marker = RandomText(random, random() % 7, alphabet);
        for (std::size_t from = 0; from <= text.size() + 1; from += 1 + random() % 5) {
            for (std::size_t limit : {text.size() + 1, std::string::npos, from, from + 1, from + 33,
                                      from + 70, text.size() - text.size() / 3}) {
                const std::size_t at = std::string_view(text).find(marker, from);
                const std::size_t expected = at < limit ? at : std::string_view::npos;
                ASSERT_EQ(FindMarkerBefore(text, marker, from, limit, GetParam()), expected)
                    << "text \"" << text << "\" marker \"" << marker << "\" from " << from
                    << " limit " << limit;
            }
        }
    }
}

TEST_P(MarkerSearchTest, FindsMatchesAtEveryOffsetOfABlock) {
    const std::string marker = "<br />";
    for (std::size_t at = 0; at < 140; ++at) {
        const std::string text = std::string(at, '<') + marker + std::string(80, '>');
        EXPECT_EQ(FindMarkerBefore(text, marker, 0, std::string::npos, GetParam()), at);
        EXPECT_EQ(FindMarkerBefore(text, marker, at + 1, std::string::npos, GetParam()),
                  std::string::npos);
        EXPECT_EQ(FindMarkerBefore(text, marker, 0, at, GetParam()), std::string::npos);
    }
}

// Every visit resumes where the visitor says: inside a block already tested,
// and beyond it.
TEST_P(MarkerSearchTest, VisitsResumeWhereTheVisitorSays) {
    std::mt19937 random(1812);
    for (int round = 0; round < 200; ++round) {
        const std::string text = RandomText(random, 300, "ab.");
        for (std::size_t step : {1u, 2u, 3u, 7u, 40u, 50u, 70u}) {
            std::vector<std::size_t> visited;
            ForEachMarker(
                text, "ab", 3, 250,
                [&](std::size_t at) {
                    visited.push_back(at);
                    return at + step;
                },
                GetParam());
            std::vector<std::size_t> expected;
            for (std::size_t at = text.find("ab", 3); at < 250; at = text.find("ab", at + step)) {
                expected.push_back(at);
            }
            ASSERT_EQ(visited, expected) << text << " step " << step;
        }
    }
}

TEST_P(MarkerSearchTest, StopsWhenTold) {
    const std::string text(200, 'a');
    int visits = 0;
    ForEachMarker(
        text, "aa", 0, std::string::npos,
        [&](std::size_t at) {
            ++visits;
            return at == 100 ? kStopScan : at + 1;
        },
        GetParam());
    EXPECT_EQ(visits, 101);
}

// The blockwise loads never reach past the text's NUL.
TEST_P(MarkerSearchTest, ReadsNothingPastTheText) {
    const std::string page = std::string(150, '<') + "<br /";
    for (std::size_t length = 0; length <= page.size(); ++length) {
        const testsupport::GuardedText guarded(std::string_view(page).substr(0, length));
        const std::string_view text(guarded.c_str(), guarded.size());
        EXPECT_EQ(FindMarkerBefore(text, "<br />", 0, std::string::npos, GetParam()),
                  std::string::npos);
        EXPECT_EQ(FindMarkerBefore(text, "<<", 0, std::string::npos, GetParam()),
                  length >= 2 ? 0 : std::string::npos);
        EXPECT_EQ(FindMarkerBefore(text, "</", 0, std::string::npos, GetParam()),
                  std::string::npos);
    }
}

// A search bounded by a limit reads no further than an occurrence beginning
// before the limit could reach, however long the text goes on: the view here
// runs past the readable bytes, so any read beyond that point faults.
TEST_P(MarkerSearchTest, LimitedSearchReadsNothingPastItsLimit) {
    const std::string marker = "<br />";
    for (std::size_t length = marker.size(); length <= 200; ++length) {
        const testsupport::GuardedText guarded(std::string(length, '<'));
        const std::string_view longerThanMemory(guarded.c_str(), guarded.size() + 4096);
        const std::size_t limit = length - marker.size() + 1;
        EXPECT_EQ(FindMarkerBefore(longerThanMemory, marker, 0, limit, GetParam()),
                  std::string::npos);
        EXPECT_EQ(FindMarkerBefore(longerThanMemory, marker, limit / 2, limit, GetParam()),
                  std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Methods, MarkerSearchTest,
                         ::testing::Values(SearchMethod::Fastest, SearchMethod::Vector16,
                                           SearchMethod::Plain),
                         [](const auto& info) {
                             switch (info.param) {
                                 case SearchMethod::Fastest:
                                     return "Fastest";
                                 case SearchMethod::Vector16:
                                     return "Vector16";
                                 default:
                                     return "Plain";
                             }
                         });

// Long texts, so that searches run through many 128-position rounds, with
// and without a rare probe character to filter on, the markers placed at
// every offset of a round and cut off at the text's end.
TEST(LongSearchTest, RoundsAgreeWithTheDefinition) {
    std::mt19937 random(18122026);
    for (const std::string alphabet : {"<>bA\"/", "<>ab\"/ ", "Aa"}) {
        for (int round = 0; round < 40; ++round) {
            std::string text = RandomText(random, 600 + random() % 900, alphabet);
            const std::string marker = RandomText(random, 2 + random() % 12, alphabet + "Q");
            text.insert(random() % text.size(), marker);
            const testsupport::GuardedText page(text);
            const std::string_view view(page.c_str(), page.size());
            for (std::size_t from = 0; from < text.size(); from += 1 + random() % 97) {
                ASSERT_EQ(FindMarker(view, marker, from), view.find(marker, from))
                    << alphabet << " " << marker << " " << from;
            }
        }
    }
}

// Both markers found in one pass: each where a search of its own finds it,
// whichever comes first, however far apart, and when either is missing.
TEST(FindBothTest, AgreesWithTwoSearches) {
    std::mt19937 random(1812);
    const std::string filler = "<a href=\"x\">ab</a> ";
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const std::size_t length = random() % 3000;
        while (text.size() < length) {
            text += filler;
        }
        const std::string first = round % 3 == 0 ? "302 Found" : "<b>x</b>";
        const std::string second = "<link rel=\"print\">";
        for (const std::string& marker : {first, second}) {
            if (random() % 4 != 0) {
                text.insert(random() % (text.size() + 1), marker);
            }
        }
        const testsupport::GuardedText page(text);
        const std::string_view view(page.c_str(), page.size());
        const MarkerPositions found = FindBoth(view, first, second);
        ASSERT_EQ(found.first, view.find(first)) << round;
        ASSERT_EQ(found.second, view.find(second)) << round;
    }
    EXPECT_EQ(FindBoth("", "ab", "cd").first, std::string_view::npos);
    EXPECT_EQ(FindBoth("ab", "abc", "b").second, 1u);
}

TEST(ChooseProbesTest, PrefersTheLeastCommonCharacters) {
    // Capitals and rare letters over markup, lower case, digits and the
    // characters of addresses.
    constexpr auto redirect = detail::ChooseProbes("302 Found");
    static_assert(redirect.first == 0 && redirect.second == 4);
    constexpr auto print = detail::ChooseProbes("<link href=\"Print.css\">");
    static_assert(print.first == 4 && print.second == 12);
    // Only markup: its first and last character.
    constexpr auto close = detail::ChooseProbes("\">");
    static_assert(close.first == 0 && close.second == 1);
    // One least common character and the least common of the rest.
    constexpr auto lineBreak = detail::ChooseProbes("<Br />");
    static_assert(lineBreak.first == 1 && lineBreak.second == 2);
    SUCCEED();
}

}  // namespace
}  // namespace plugins
