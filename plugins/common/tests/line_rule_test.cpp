#include "line_rule.h"

#include <gtest/gtest.h>

#include <string>

namespace plugins {
namespace {

struct LineCase {
    const char* name;
    std::string text;  // the block is the whole text unless `end` says otherwise
    LineEnding ending;
    std::string lyrics;
    std::size_t end = std::string::npos;
};

class AppendLinesTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(AppendLinesTest, JoinsTheLinesWithTheToken) {
    const LineCase& c = GetParam();
    std::string buffer(c.text.size() + 1, '~');
    TextWriter lyrics(buffer.data());
    const std::size_t end = c.end == std::string::npos ? c.text.size() : c.end;
    AppendLines(c.text, 0, end, c.ending, lyrics);
    EXPECT_EQ(std::string(buffer.c_str()), c.lyrics);
    EXPECT_LE(lyrics.length(), c.text.size());
}

constexpr LineEnding kKeep = LineEnding::Keep;
constexpr LineEnding kDrop = LineEnding::DropLastCharacter;

INSTANTIATE_TEST_SUITE_P(
    Cases, AppendLinesTest,
    ::testing::Values(
        LineCase{"NoBreak", "one line", kKeep, "one line"},
        LineCase{"CharacterAfterTheBreakIsDropped", "a<br />\nb<br />Xc", kKeep, "a\\par b\\par c"},
        LineCase{"EmptyBlock", "", kKeep, ""}, LineCase{"OnlyABreak", "<br />", kKeep, "\\par "},
        // The dropped character would lie past the end of the text.
        LineCase{"BreakAtTheVeryEnd", "a<br />", kKeep, "a\\par "},
        LineCase{"BreakBeginningAtTheBlockEnd", "a<br />b", kKeep, "a", 1},
        LineCase{"BreakRunningPastTheBlockEnd", "a<br />b", kKeep, "a\\par ", 3},
        LineCase{"EndPastTheTextIsClamped", "a<br />bc", kKeep, "a\\par c", 100},
        LineCase{"DropTakesTheLastCharacter", "ab<br />\ncd", kDrop, "a\\par cd"},
        LineCase{"DropOnEmptyOutputDropsNothing", "<br />\ncd", kDrop, "\\par cd"},
        LineCase{"DropOnEmptyLineTakesTheTokensBlank", "a <br />\n<br />\nb", kDrop,
                 "a\\par\\par b"},
        LineCase{"DropKeepsTheLastLineWhole", "a <br />\nlast ", kDrop, "a\\par last "}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace plugins
