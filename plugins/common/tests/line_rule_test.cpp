#include "line_rule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "guard_page.h"

namespace plugins {
namespace {

// Whether `buffer`, filled with '~' before the call, holds `length` bytes of
// text, its NUL, and nothing written after that.
bool OnlyTextWritten(const std::string& buffer, std::size_t length) {
    return buffer.size() > length && buffer[length] == '\0' &&
           buffer.find_first_not_of('~', length + 1) == std::string::npos;
}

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
    EXPECT_TRUE(OnlyTextWritten(buffer, c.lyrics.size()));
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

// The rule as it reads, with std::string_view::find, to hold the writer to.
std::string ReferenceLines(std::string_view text, std::size_t begin, std::size_t end,
                           LineEnding ending) {
    end = std::min(end, text.size());
    std::string out;
    std::size_t position = begin;
    for (;;) {
        const std::size_t lineBreak = text.find(kLineBreak, position);
        if (lineBreak == std::string_view::npos || lineBreak >= end) {
            break;
        }
        out += text.substr(position, lineBreak - position);
        if (ending == LineEnding::DropLastCharacter && !out.empty()) {
            out.pop_back();
        }
        out += kParagraphToken;
        position = std::min(lineBreak + kLineBreakStep, text.size());
    }
    if (position < end) {
        out += text.substr(position, end - position);
    }
    return out;
}

// Lines of every length from 0 to 70, so that breaks begin at every offset
// of a block of starts, with near-breaks ("br", "<br /"), breaks that begin in a
// dropped character and a break at the very end of the text.
std::string LongLyrics() {
    std::string text;
    for (std::size_t length = 0; length <= 70; ++length) {
        std::string line(length, 'a' + static_cast<char>(length % 26));
        if (length % 7 == 3) {
            line.replace(0, 2, "br");
        }
        if (length % 11 == 5) {
            line.replace(0, 5, "<br /");
        }
        // A break that begins in the character a break drops is no break.
        const std::string breaks = length % 5 == 2 ? "<br /><br />" : "<br />";
        text += line + breaks + static_cast<char>('A' + length % 26);
    }
    return text + "tail<br /><br />";
}

class LongBlockTest : public ::testing::TestWithParam<LineEnding> {};

TEST_P(LongBlockTest, AgreesWithOneSearchPerLineForEveryBlockEnd) {
    const std::string text = LongLyrics();
    const testsupport::GuardedText page(text);
    const std::string_view view(page.c_str(), page.size());
    for (std::size_t begin : {std::size_t{0}, std::size_t{1}, std::size_t{40}}) {
        for (std::size_t end = begin; end <= text.size() + 1; ++end) {
            const std::string expected = ReferenceLines(text, begin, end, GetParam());
            // Room for the block or the output, whichever is longer, and more:
            // nothing may be written after the output's NUL.
            const std::size_t room = std::max(std::min(end, text.size()) - begin, expected.size());
            std::string buffer(room + 1 + 64, '~');
            TextWriter lyrics(buffer.data());
            AppendLines(view, begin, end, GetParam(), lyrics);
            ASSERT_EQ(std::string(buffer.c_str()), expected) << begin << ".." << end;
            ASSERT_EQ(lyrics.length(), expected.size());
            ASSERT_TRUE(OnlyTextWritten(buffer, expected.size())) << begin << ".." << end;
        }
    }
}

TEST_P(LongBlockTest, AppendsAfterWhatTheWriterHolds) {
    const std::string text = LongLyrics();
    std::string buffer(8 + text.size() + 1, '~');
    TextWriter lyrics(buffer.data());
    lyrics.Append("before");
    AppendLines(text, 0, text.size(), GetParam(), lyrics);
    std::string expected = "before";
    const std::string lines = ReferenceLines(text, 0, text.size(), GetParam());
    // A drop before the first break reaches back into the earlier text only
    // when the block's first line is empty, which it is.
    if (GetParam() == LineEnding::DropLastCharacter) {
        expected.pop_back();
    }
    EXPECT_EQ(std::string(buffer.c_str()), expected + lines);
}

// The block up to its end marker, found first and copied line by line.
struct UntilResult {
    std::size_t end;
    std::string lyrics;
};

UntilResult ReferenceUntil(std::string_view text, std::size_t begin, std::string_view endMarker,
                           LineEnding ending) {
    const std::size_t end = text.find(endMarker, begin);
    if (end == std::string_view::npos) {
        return {kNotFound, ""};
    }
    return {end, ReferenceLines(text, begin, end, ending)};
}

TEST(AppendLinesUntilTest, EndsAtTheFirstEndMarker) {
    struct UntilCase {
        std::string_view text;
        std::string_view lyrics;
        std::size_t end;
    } const cases[] = {
        {"a<br />\nb</e>c</e>", "a\\par b", 9},
        {"</e>", "", 0},
        // The end marker may begin in the character a break drops.
        {"a<br /></e>", "a\\par ", 7},
        // Breaks after the end marker are not part of the block.
        {"a</e><br />\n", "a", 1},
        {"a<br />\nb</", "", kNotFound},
    };
    for (const UntilCase& c : cases) {
        std::string buffer(c.text.size() + 8, '~');
        TextWriter lyrics(buffer.data());
        lyrics.Append("<");
        EXPECT_EQ(AppendLinesUntil(c.text, 0, "</e>", LineEnding::Keep, lyrics), c.end) << c.text;
        // Without an end marker the writer keeps what it held.
        const std::string expected = c.end == kNotFound ? "<" : "<" + std::string(c.lyrics);
        EXPECT_EQ(std::string(buffer.c_str()), expected) << c.text;
        EXPECT_EQ(lyrics.length(), expected.size()) << c.text;
        EXPECT_TRUE(OnlyTextWritten(buffer, expected.size())) << c.text;
    }
}

// Long lyrics with near-misses of the end marker, and the marker itself at
// every position from the block's beginning on: the search meets it at every
// offset of a block of starts and in every state of the line under way.
TEST_P(LongBlockTest, UntilAgreesWithFindingTheEndFirst) {
    constexpr std::string_view kEnd = "</span>";
    std::string lyrics = LongLyrics();
    for (std::size_t at = 100; at < lyrics.size(); at += 333) {
        lyrics.insert(at, at % 2 == 0 ? "</spa" : "</sp>");
    }
    constexpr std::size_t kBegin = 3;
    for (std::size_t at = kBegin; at <= lyrics.size() + 1; ++at) {
        std::string text = lyrics;
        // One past the last position: no end marker at all.
        if (at <= lyrics.size()) {
            text.insert(at, kEnd);
        }
        const testsupport::GuardedText page(text);
        const std::string_view view(page.c_str(), page.size());
        const UntilResult expected = ReferenceUntil(view, kBegin, kEnd, GetParam());
        // Room for the text from the block's beginning, and more: nothing may
        // be written after the output's NUL.
        const std::size_t room = text.size() - kBegin;
        std::string buffer(room + 1 + 64, '~');
        TextWriter out(buffer.data());
        ASSERT_EQ(AppendLinesUntil(view, kBegin, kEnd, GetParam(), out), expected.end) << at;
        ASSERT_EQ(std::string(buffer.c_str()), expected.lyrics) << at;
        ASSERT_EQ(out.length(), expected.lyrics.size()) << at;
        ASSERT_TRUE(OnlyTextWritten(buffer, expected.lyrics.size())) << at;
    }
}

INSTANTIATE_TEST_SUITE_P(Endings, LongBlockTest, ::testing::Values(kKeep, kDrop),
                         [](const auto& info) {
                             return std::string(info.param == kKeep ? "Keep" : "Drop");
                         });

}  // namespace
}  // namespace plugins
