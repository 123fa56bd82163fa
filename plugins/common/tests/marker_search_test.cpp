#include "marker_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "guard_page.h"

namespace plugins {
namespace {

std::string RandomText(std::mt19937& random, std::size_t length, const std::string& alphabet) {
    std::string text(length, ' ');
    for (char& c : text) {
        c = alphabet[random() % alphabet.size()];
    }
    return text;
}

struct FindCase {
    const char* name;
    std::string_view page;
    std::size_t from;
    std::size_t limit;
    std::size_t expected;
};

TEST(MarkerSearchTest, HonoursStartLimitAndPageEnd) {
    const FindCase cases[] = {
        {"first of two", "xxabcxabc", 0, 9, 2},
        {"from skips the first", "xxabcxabc", 3, 9, 6},
        {"from right at a match", "xxabcxabc", 6, 9, 6},
        {"limit admits a start just before it", "xxabcxabc", 3, 7, 6},
        {"limit excludes a start at it", "xxabcxabc", 3, 6, kNotFound},
        {"match may run past the limit", "xxabc", 0, 3, 2},
        {"match cut off by the page end", "xxab", 0, 4, kNotFound},
        {"from past the page", "abc", 4, 9, kNotFound},
        {"from at the page end", "abc", 3, 9, kNotFound},
        {"empty page", "", 0, 0, kNotFound},
        {"from equal to limit", "abc", 0, 0, kNotFound},
        {"near misses before the match", "ababxabxabcab", 0, 13, 8},
        {"a gap breaks the marker", "ab c abc", 0, 8, 5},
    };
    for (const FindCase& c : cases) {
        EXPECT_EQ(FindMarker(c.page, "abc", c.from, c.limit), c.expected) << c.name;
    }
}

TEST(MarkerSearchTest, ProbeByteAnywhereInTheMarker) {
    // The rare byte stands first, last and in the middle: every offset of the
    // probe must give the marker's start.
    for (const std::string_view marker : {"Xyyy", "yyyX", "yyXyy"}) {
        const std::string page = "yyyyyyXyyyy";
        const std::size_t at = FindMarker(page, marker, 0);
        ASSERT_NE(at, kNotFound);
        EXPECT_EQ(std::string_view(page).substr(at, marker.size()), marker);
        EXPECT_EQ(FindMarker(page, marker, at + 1), kNotFound);
    }
}

// Over a small alphabet, so that the probe characters match often and the
// blockwise filter has to reject many near misses; long enough for several
// blocks of starts.
TEST(MarkerSearchTest, LimitedSearchAgreesWithTheDefinition) {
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
                ASSERT_EQ(FindMarker(text, Marker(marker), from, limit), expected)
                    << "text \"" << text << "\" marker \"" << marker << "\" from " << from
                    << " limit " << limit;
            }
        }
    }
}

// The first start in [from, limit) where the whole marker fits, found the
// slow way.
std::size_t NaiveFind(std::string_view page, std::string_view marker, std::size_t from,
                      std::size_t limit) {
    for (std::size_t start = from; start < limit && start + marker.size() <= page.size(); ++start) {
        if (page.substr(start, marker.size()) == marker) {
            return start;
        }
    }
    return kNotFound;
}

TEST(MarkerSearchTest, AgreesWithAPlainSearchForEveryKindOfProbe) {
    // Pages over a small alphabet, so that markers and near misses abound, of
    // lengths around the block size of the search; every kind of probe byte
    // (rare and common), probes at either end and in the middle.
    const std::string_view markers[] = {
        "a", "ab", "Ab", "b a", "<ab?a", "abaab", "a<a<a<a<a<a<a<a<a<b"};
    std::mt19937 random(20261218);
    const std::string alphabet = "ab <?A";
    for (int round = 0; round < 3000; ++round) {
        const std::string page = RandomText(random, random() % 90, alphabet);
        const std::size_t from = random() % (page.size() + 2);
        const std::size_t limit = from + random() % (page.size() + 3);
        for (const std::string_view marker : markers) {
            ASSERT_EQ(FindMarker(page, marker, from, limit), NaiveFind(page, marker, from, limit))
                << "page '" << page << "' marker '" << marker << "' from " << from << " limit "
                << limit;
        }
    }
}

TEST(MarkerSearchTest, FindsMatchesAtEveryOffsetOfABlock) {
    const std::string marker = "<br />";
    for (std::size_t at = 0; at < 140; ++at) {
        const std::string text = std::string(at, '<') + marker + std::string(80, '>');
        EXPECT_EQ(FindMarker(text, Marker(marker), 0), at);
        EXPECT_EQ(FindMarker(text, Marker(marker), at + 1), kNotFound);
        EXPECT_EQ(FindMarker(text, Marker(marker), 0, at), kNotFound);
    }
}

// The blockwise loads never reach past the text's NUL.
TEST(MarkerSearchTest, ReadsNothingPastTheText) {
    const std::string page = std::string(150, '<') + "<br /";
    for (std::size_t length = 0; length <= page.size(); ++length) {
        const testsupport::GuardedText guarded(std::string_view(page).substr(0, length));
        const std::string_view text(guarded.c_str(), guarded.size());
        EXPECT_EQ(FindMarker(text, "<br />", 0), kNotFound);
        EXPECT_EQ(FindMarker(text, "<<", 0), length >= 2 ? 0 : kNotFound);
        EXPECT_EQ(FindMarker(text, "</", 0), kNotFound);
    }
}

// A search bounded by a limit reads no further than an occurrence beginning
// before the limit could reach, however long the text goes on: the view here
// runs past the readable bytes, so any read beyond that point faults.
TEST(MarkerSearchTest, LimitedSearchReadsNothingPastItsLimit) {
    // A marker with common probes and one whose first probe is rare, which a
    // round looks for on its own.
    for (const std::string marker : {"<br />", "<!-- end -->"}) {
        for (std::size_t length = marker.size(); length <= 200; ++length) {
            const testsupport::GuardedText guarded(std::string(length, '<'));
            const std::string_view longerThanMemory(guarded.c_str(), guarded.size() + 4096);
            const std::size_t limit = length - marker.size() + 1;
            EXPECT_EQ(FindMarker(longerThanMemory, Marker(marker), 0, limit), kNotFound);
            EXPECT_EQ(FindMarker(longerThanMemory, Marker(marker), limit / 2, limit), kNotFound);
        }
    }
}

// Long texts, so that searches run through many blocks, with and without a
// rare probe character, the markers placed at every offset of a block and
// cut off at the text's end.
TEST(MarkerSearchTest, LongTextsAgreeWithTheDefinition) {
    std::mt19937 random(18122026);
    for (const std::string alphabet : {"<>bA\"/", "<>ab\"/ ", "Aa"}) {
        for (int round = 0; round < 40; ++round) {
            std::string text = RandomText(random, 600 + random() % 900, alphabet);
            const std::string marker = RandomText(random, 2 + random() % 12, alphabet + "Q");
            text.insert(random() % text.size(), marker);
            const testsupport::GuardedText page(text);
            const std::string_view view(page.c_str(), page.size());
            for (std::size_t from = 0; from < text.size(); from += 1 + random() % 97) {
                ASSERT_EQ(FindMarker(view, Marker(marker), from), view.find(marker, from))
                    << alphabet << " " << marker << " " << from;
            }
        }
    }
}

TEST(ChooseProbesTest, PrefersTheLeastCommonCharacters) {
    // A capital first, then the last of the equally rare digits and letters.
    constexpr auto redirect = detail::ChooseProbes("302 Found");
    static_assert(redirect.first == 4 && redirect.second == 6 && redirect.firstIsRare);
    // A capital, then a rare letter, over punctuation, markup and the rest.
    constexpr auto print = detail::ChooseProbes("<link href=\"Print.css\">");
    static_assert(print.first == 12 && print.second == 4);
    // Only markup: its last two characters.
    constexpr auto close = detail::ChooseProbes("\">");
    static_assert(close.first == 1 && close.second == 0 && !close.firstIsRare);
    // One byte: the same offset twice.
    constexpr auto quote = detail::ChooseProbes("\"");
    static_assert(quote.first == 0 && quote.second == 0);
    SUCCEED();
}

}  // namespace
}  // namespace plugins
