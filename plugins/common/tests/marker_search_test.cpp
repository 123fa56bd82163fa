#include "marker_search.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "guard_page.h"

namespace plugins {
namespace {

// Over a small alphabet, so that first and last characters match often and
// the blockwise filter has to reject many near misses.
TEST(FindMarkerTest, AgreesWithStringFindEverywhere) {
    std::mt19937 random(20261218);
    const std::string alphabet = "<>ab\"/";
    for (int round = 0; round < 3000; ++round) {
        std::string text(random() % 80, ' ');
        for (char& c : text) {
            c = alphabet[random() % alphabet.size()];
        }
        std::string marker(random() % 6, ' ');
        for (char& c : marker) {
            c = alphabet[random() % alphabet.size()];
        }
        for (std::size_t from = 0; from <= text.size() + 1; ++from) {
            ASSERT_EQ(FindMarker(text, marker, from), std::string_view(text).find(marker, from))
                << "text \"" << text << "\" marker \"" << marker << "\" from " << from;
        }
    }
}

TEST(FindMarkerTest, FindsMatchesAtEveryOffsetOfABlock) {
    const std::string marker = "<br />";
    for (std::size_t at = 0; at < 40; ++at) {
        const std::string text = std::string(at, '<') + marker + std::string(40, '>');
        EXPECT_EQ(FindMarker(text, marker, 0), at);
        EXPECT_EQ(FindMarker(text, marker, at + 1), std::string::npos);
    }
}

// The blockwise loads never reach past the text's NUL.
TEST(FindMarkerTest, ReadsNothingPastTheText) {
    const std::string page = std::string(100, '<') + "<br /";
    for (std::size_t length = 0; length <= page.size(); ++length) {
        const testsupport::GuardedText text(std::string_view(page).substr(0, length));
        EXPECT_EQ(FindMarker({text.c_str(), text.size()}, "<br />", 0), std::string::npos);
        EXPECT_EQ(FindMarker({text.c_str(), text.size()}, "<<", 0),
                  length >= 2 ? 0 : std::string::npos);
    }
}

}  // namespace
}  // namespace plugins
