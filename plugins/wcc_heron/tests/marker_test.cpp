#include "marker.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace heron {
namespace {

struct FindCase {
    const char* name;
    std::string_view page;
    std::size_t from;
    std::size_t limit;
    std::size_t expected;
};

constexpr Marker kAbc{"abc"};

TEST(MarkerTest, FindHonoursStartLimitAndPageEnd) {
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
        EXPECT_EQ(kAbc.Find(c.page, c.from, c.limit), c.expected) << c.name;
    }
}

TEST(MarkerTest, ProbeByteAnywhereInTheMarker) {
    // The rare byte stands first, last and in the middle: every offset of the
    // probe must give the marker's start.
    const Marker markers[] = {Marker{"Xyyy"}, Marker{"yyyX"}, Marker{"yyXyy"}};
    for (const Marker& marker : markers) {
        std::string page = "yyyyyyXyyyy";
        std::size_t at = marker.Find(page, 0);
        ASSERT_NE(at, kNotFound);
        EXPECT_TRUE(marker.StandsAt(page, at));
        EXPECT_EQ(marker.Find(page, at + 1), kNotFound);
    }
}

TEST(MarkerTest, FirstOverlapIsTheFirstPlaceWhereTheNextMarkerFits) {
    struct OverlapCase {
        Marker standing;
        Marker next;
        std::size_t from;
        std::size_t expected;
    };
    const OverlapCase cases[] = {
        {Marker{"abab"}, Marker{"abab"}, 1, 2},  // its own second half
        {Marker{"abab"}, Marker{"bab"}, 0, 1},  {Marker{"abab"}, Marker{"b"}, 2, 3},
        {Marker{"abx"}, Marker{"abx"}, 1, 3},    // nowhere inside: right after it
        {Marker{"abc"}, Marker{"cde"}, 0, 2},    // running on past its end
        {Marker{"<ab>"}, Marker{"</a>"}, 0, 4},  // the same first byte is not enough
        {Marker{"ab"}, Marker{"ab"}, 5, 5},      // from past the end stays
    };
    for (const OverlapCase& c : cases) {
        EXPECT_EQ(c.standing.FirstOverlap(c.next, c.from), c.expected);
    }
}

TEST(MarkerTest, StandsAtNeverReadsPastThePage) {
    std::string_view page = "xxab";
    EXPECT_FALSE(kAbc.StandsAt(page, 2));
    EXPECT_FALSE(kAbc.StandsAt(page, 5));
    EXPECT_TRUE(kAbc.StandsAt("xxabc", 2));
}

// The first start in [from, limit) where the whole marker fits, found the
// slow way: the reference for the fast search.
std::size_t NaiveFind(std::string_view page, std::string_view marker, std::size_t from,
                      std::size_t limit) {
    for (std::size_t start = from; start < limit && start + marker.size() <= page.size(); ++start) {
        if (page.substr(start, marker.size()) == marker) {
            return start;
        }
    }
    return kNotFound;
}

TEST(MarkerTest, FindAgreesWithAPlainSearchOnRandomPages) {
    // Pages over a small alphabet, so that markers and near misses abound, of
    // lengths around the block sizes of the search; every kind of probe byte
    // (rare and common), probes at either end and in the middle.
    struct Probe {
        Marker marker;
        std::string text;
    };
    const Probe probes[] = {
        {Marker{"a"}, "a"},
        {Marker{"ab"}, "ab"},
        {Marker{"Ab"}, "Ab"},
        {Marker{"b a"}, "b a"},
        {Marker{"<ab?a"}, "<ab?a"},
        {Marker{"abaab"}, "abaab"},
        {Marker{"a<a<a<a<a<a<a<a<a<b"}, "a<a<a<a<a<a<a<a<a<b"},
    };
    std::mt19937 random(20261218);
    const std::string alphabet = "ab <?A";
    for (int round = 0; round < 3000; ++round) {
        std::size_t length = random() % 90;
        std::string page;
        for (std::size_t i = 0; i < length; ++i) {
            page += alphabet[random() % alphabet.size()];
        }
        std::size_t from = random() % (length + 2);
        std::size_t limit = from + random() % (length + 3);
        for (const Probe& probe : probes) {
            ASSERT_EQ(probe.marker.Find(page, from, limit),
                      NaiveFind(page, probe.text, from, limit))
                << "page '" << page << "' marker '" << probe.text << "' from " << from << " limit "
                << limit;
        }
    }
}

}  // namespace
}  // namespace heron
