// Release numbers: their text and their order.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "release_number.h"

namespace arvendel::sequence::tests {
namespace {

// An empty `release` means that ParseRelease must refuse the text.
struct ReleaseCase {
    std::string text;
    std::optional<ReleaseNumber> release;
};

// Parts left out at the end count as zero, so "2.1" gives 2, 1, 0, 0. A part goes up to 65535:
// that value passes and 65536 is refused, in the first part or a later one. Leading zeros are read
// as decimal, so "007.00" is release 7. The last case passes its length of 2, because without it
// the string would stop at the NUL and be a plain "1".
TEST(ReleaseNumberTest, ParsesOneToFourPartsAndNothingElse) {
    const std::vector<ReleaseCase> cases{
        {"1", ReleaseNumber{{1, 0, 0, 0}}},
        {"2.1", ReleaseNumber{{2, 1, 0, 0}}},
        {"1.2.3", ReleaseNumber{{1, 2, 3, 0}}},
        {"1.2.3.4", ReleaseNumber{{1, 2, 3, 4}}},
        {"0.0.0.0", ReleaseNumber{}},
        {"65535.65535.65535.65535", ReleaseNumber{{65535, 65535, 65535, 65535}}},
        {"007.00", ReleaseNumber{{7, 0, 0, 0}}},
        {"1.2.3.4.5", std::nullopt},
        {"65536", std::nullopt},
        {"1.65536", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"1..2", std::nullopt},
        {"", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {"1.2a", std::nullopt},
        {"1.", std::nullopt},
        {".1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1.2\n", std::nullopt},
        {"0x10", std::nullopt},
        {std::string("1\0", 2), std::nullopt},
    };
    for (const ReleaseCase& testCase : cases) {
        EXPECT_EQ(ParseRelease(testCase.text), testCase.release) << '"' << testCase.text << '"';
    }
}

TEST(ReleaseNumberTest, WritesAllFourParts) {
    EXPECT_EQ(FormatRelease(ReleaseNumber{{2, 1, 0, 0}}), "2.1.0.0");
    EXPECT_EQ(FormatRelease(ReleaseNumber{}), "0.0.0.0");
    EXPECT_EQ(FormatRelease(ReleaseNumber{{65535, 0, 10, 65535}}), "65535.0.10.65535");
}

TEST(ReleaseNumberTest, ComparesPartByPartAsNumbers) {
    // value() throws for a text that does not parse, so a broken parser fails the test and cannot
    // pass by comparing two empty results.
    const auto release = [](std::string_view text) { return ParseRelease(text).value(); };
    EXPECT_LT(release("1.9"), release("1.10"));
    EXPECT_LT(release("1.2.3.4"), release("1.2.3.5"));
    EXPECT_LT(release("1.65535.65535.65535"), release("2"));
    EXPECT_LT(release("0.0.0.1"), release("0.0.1"));
    EXPECT_EQ(release("2.1"), release("2.1.0.0"));
    EXPECT_GT(release("10"), release("9.99.99.99"));
}

}  // namespace
}  // namespace arvendel::sequence::tests
