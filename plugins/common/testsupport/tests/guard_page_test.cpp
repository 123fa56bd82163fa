/*
 * Checks that a guarded text ends exactly at a page boundary, with its NUL as the last readable
 * byte, and that its bytes come back unchanged.
 */
#include "guard_page.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "memory_pages.h"

namespace plugins::testsupport {
namespace {

class GuardedTextTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(GuardedTextTest, NulIsTheLastReadableByte) {
    const std::string text(GetParam(), 'x');
    const GuardedText guarded(text);
    ASSERT_EQ(guarded.size(), text.size());
    EXPECT_EQ(std::string(guarded.c_str()), text);
    const char* nul = guarded.c_str() + text.size();
    EXPECT_EQ(*nul, '\0');
    EXPECT_TRUE(IsReadable(guarded.c_str()));
    EXPECT_TRUE(IsReadable(nul));
    EXPECT_FALSE(IsReadable(nul + 1));
    // With 4096-byte pages, 17 characters and their NUL would start at offset 4078 and end at
    // 4095, so the next byte opens a new page.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(nul + 1) % PageSize(), 0u);
}

// Empty, tiny, exactly one page with its NUL, and a text that spans pages.
INSTANTIATE_TEST_SUITE_P(Sizes, GuardedTextTest,
                         ::testing::Values(0, 1, 17, PageSize() - 1, PageSize(),
                                           3 * PageSize() + 5));

TEST(GuardedTextTest, KeepsEmbeddedBytesVerbatim) {
    // The explicit length takes in all six bytes, control characters and 0xff included.
    const std::string text("a\x01\xff\r\nb", 6);
    const GuardedText guarded(text);
    EXPECT_EQ(std::string(guarded.c_str(), guarded.size()), text);
}

}  // namespace
}  // namespace plugins::testsupport
