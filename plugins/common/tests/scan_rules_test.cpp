// The marker search, the field rule and the block search.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "field_rule.h"
#include "text_scan.h"
#include "text_writer.h"

namespace plugins {
namespace {

// The limit bounds where a match may begin, not where it ends: "abc" begins at 2 and ends at 5, so
// limit 3 admits it and limit 2 does not.
TEST(FindMarkerLimitTest, MatchMayRunPastTheLimitButNotBeginThere) {
    const std::string_view text = "xxabcxx";
    EXPECT_EQ(FindMarker(text, "abc", 0, 3), 2u);
    EXPECT_EQ(FindMarker(text, "abc", 0, 2), kNotFound);
    EXPECT_EQ(FindMarker(text, "abc", 3, 7), kNotFound);
    EXPECT_EQ(FindMarker(text, "abc", 0, 100), 2u);
    // A start beyond the 7-character text is a plain miss, so callers may pass one on unchecked.
    EXPECT_EQ(FindMarker(text, "abc", 9, 100), kNotFound);
}

// The sum is clamped to the text's size: 7 + 4 would be 11 and gives 10.
TEST(AdvanceTest, StopsAtTheEndOfTheText) {
    const std::string_view text = "0123456789";
    EXPECT_EQ(Advance(text, 2, 4), 6u);
    EXPECT_EQ(Advance(text, 6, 4), 10u);
    EXPECT_EQ(Advance(text, 7, 4), 10u);
    EXPECT_EQ(Advance(text, 10, 4), 10u);
    // A position already past the end is brought back to it.
    EXPECT_EQ(Advance(text, 12, 4), 10u);
    EXPECT_EQ(FindMarker(text, "9", Advance(text, 9, 4)), kNotFound);
}

// On success cursorAfter is the offset of the end marker itself, not the place behind it; on
// failure it equals cursor and field is empty.
struct FieldCase {
    const char* name;
    std::string text;
    std::size_t cursor;
    // At most two markers, since the test body passes no more than that on.
    std::vector<std::string_view> starts;
    std::string_view end;
    bool found;
    std::string field;
    std::size_t cursorAfter;
};

class ReadFieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(ReadFieldTest, FillsTheFieldAndMovesTheCursorOnlyWhenAllMarkersAreFound) {
    const FieldCase& c = GetParam();
    char buffer[256];
    TextWriter field(buffer);
    std::size_t cursor = c.cursor;
    bool found = false;
    // A braced list has its length fixed in the source, so each chain length needs its own call.
    switch (c.starts.size()) {
        case 0:
            found = ReadField(c.text, cursor, {}, c.end, field);
            break;
        case 1:
            found = ReadField(c.text, cursor, {c.starts[0]}, c.end, field);
            break;
        default:
            found = ReadField(c.text, cursor, {c.starts[0], c.starts[1]}, c.end, field);
            break;
    }
    EXPECT_EQ(found, c.found);
    // Readable even when nothing was found, because the writer puts a NUL in the buffer on
    // construction.
    EXPECT_EQ(std::string(buffer), c.field);
    EXPECT_EQ(cursor, c.cursorAfter);
}

// In Chain, "<a " ends at 3 and the next marker spans 10 to 12, so the field is 12 to 16 and the
// cursor stops at 16.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadFieldTest,
    ::testing::Values(
        FieldCase{"Chain", "<a href=\"x\">link</a>", 0, {"<a ", "\">"}, "</a>", true, "link", 16},
        FieldCase{"EmptyChainStartsAtTheCursor", "ab<br>cd<br>", 2, {}, "<br>", true, "", 2},
        FieldCase{"EmptyChainTextUpToTheEnd", "ab<br>cd<br>", 6, {}, "<br>", true, "cd", 8},
        FieldCase{"MissingFirstStart", "\">x</a>", 0, {"<a ", "\">"}, "</a>", false, "", 0},
        FieldCase{"MissingSecondStart", "<a x</a>", 0, {"<a ", "\">"}, "</a>", false, "", 0},
        FieldCase{"MissingEnd", "<a \">x", 3, {"<a ", "\">"}, "</a>", false, "", 3},
        FieldCase{"StartBeforeTheCursorIsNotSeen", "<a \">x</a>", 1, {"<a "}, "</a>", false, "", 1},
        // The end marker is searched after the start marker, never inside it.
        FieldCase{"EndDoesNotOverlapTheStart", "abXb", 0, {"ab"}, "b", true, "X", 3},
        FieldCase{"StartAtTheCursorCounts", "</a>, \"t\"", 0, {"</a>, \""}, "\"", true, "t", 8},
        FieldCase{"CursorAtTheEnd", "abc", 3, {}, "c", false, "", 3},
        FieldCase{"EmptyText", "", 0, {"a"}, "b", false, "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextWriterTest, KeepsItsTextTerminated) {
    char buffer[16];
    // The filler makes a missing NUL show up in the comparisons below.
    std::fill(std::begin(buffer), std::end(buffer), '~');
    TextWriter out(buffer);
    EXPECT_STREQ(buffer, "");
    // Dropping from an empty text must leave it empty.
    out.DropLast();
    EXPECT_STREQ(buffer, "");
    out.Append("abc");
    out.Append('d');
    EXPECT_STREQ(buffer, "abcd");
    out.DropLast();
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(out.last(), 'c');
}

}  // namespace
}  // namespace plugins
