#include <gtest/gtest.h>

#include <string>

#include "lyrics_outputs.h"
#include "plover_lyrics.h"
#include "plover_site.h"
#include "plugin_hosts.h"
#include "url_pattern.h"

namespace plover {
namespace {

using plugins::testsupport::CallGetLyricsRequest;

struct RequestCase {
    const char* name;
    const char* title;
    const char* artist;
    const char* expectedQuery;  // after "http://" + host + "/index.php?"
};

class PloverRequestTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(PloverRequestTest, ArtistFirstUnescapedPostWithoutHeadersOrBody) {
    const RequestCase& c = GetParam();
    const auto result = CallGetLyricsRequest(WriteLyricsRequest, c.title, c.artist);
    EXPECT_EQ(result.url, std::string("http://" PLOVER_HOST "/index.php?") + c.expectedQuery);
    EXPECT_EQ(result.verb, 0);
    EXPECT_EQ(result.headers, "");
    EXPECT_EQ(result.body, "");
    // The documented room for url is exactly what is written.
    EXPECT_EQ(result.url.size() + 1, 35 + std::string(PLOVER_HOST).size() +
                                         std::string(c.title).size() +
                                         std::string(c.artist).size());
}

INSTANTIATE_TEST_SUITE_P(Texts, PloverRequestTest,
                         ::testing::Values(RequestCase{"Plain", "Song", "Band",
                                                       "search_string2=Band+Song"},
                                           RequestCase{"BlanksStay", "My Song", "The Band",
                                                       "search_string2=The Band+My Song"},
                                           RequestCase{"AmpersandPlusAndPercentStay", "A&B+%s",
                                                       "C&D=%", "search_string2=C&D=%+A&B+%s"},
                                           RequestCase{"EmptyTexts", "", "", "search_string2=+"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PloverRequestTest, PatternFixedLengthMatchesTheDocumentedBound) {
    static_assert(plugins::PatternFixedLength(kSearchPattern) + 1 ==
                  35 + std::string_view(PLOVER_HOST).size());
    SUCCEED();
}

}  // namespace
}  // namespace plover
