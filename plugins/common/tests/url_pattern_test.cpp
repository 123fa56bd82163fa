/*
 * Checks how FormatPattern fills %s placeholders through a TextWriter, and that PatternFixedLength
 * counts a pattern without them.
 */
#include "url_pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace plugins {
namespace {

std::string Format(std::string_view pattern, std::initializer_list<std::string_view> texts) {
    std::string buffer(256, '~');
    TextWriter out(buffer.data());
    FormatPattern(pattern, texts, out);
    // Nothing is written after the text's NUL.
    EXPECT_EQ(buffer.find_first_not_of('~', out.length() + 1), std::string::npos);
    return buffer.c_str();
}

TEST(FormatPatternTest, FillsThePlaceholdersInOrder) {
    // The second text holds %s itself and comes out unchanged: inserted text is not scanned for
    // placeholders.
    EXPECT_EQ(Format("http://h/?a=%s&b=%s", {"1 2", "&%s"}), "http://h/?a=1 2&b=&%s");
    EXPECT_EQ(Format("%s%s", {"a", "b"}), "ab");
    EXPECT_EQ(Format("no placeholder", {"a"}), "no placeholder");
    // A placeholder without a text becomes empty.
    EXPECT_EQ(Format("x=%s&y=%s", {"1"}), "x=1&y=");
    EXPECT_EQ(Format("%d stays %", {}), "%d stays %");
}

TEST(FormatPatternTest, FixedLengthLeavesOutThePlaceholders) {
    static_assert(PatternFixedLength("http://h/?a=%s&b=%s") == 15);
    static_assert(PatternFixedLength("%s%s") == 0);
    static_assert(PatternFixedLength("abc") == 3);
    EXPECT_EQ(Format("http://h/?a=%s&b=%s", {"", ""}).size(), 15u);
}

}  // namespace
}  // namespace plugins
