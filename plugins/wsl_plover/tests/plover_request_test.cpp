/*
 * Checks the address that WriteLyricsRequest builds from a title and an artist, and the room it
 * takes. The rows go through the shared request check; the last test compares the fixed length of
 * the pattern at compile time.
 */
#include <gtest/gtest.h>

#include <string>

#include "lyrics_checks.h"
#include "plover_lyrics.h"
#include "plover_site.h"
#include "plugin_hosts.h"
#include "url_pattern.h"

namespace plover {
namespace {

using plugins::testsupport::RequestCase;

class PloverRequestTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(PloverRequestTest, ArtistFirstUnescapedPostWithoutHeadersOrBody) {
    // The documented room for url is exactly what is written.
    const plugins::testsupport::RequestForm form{"http://" PLOVER_HOST "/index.php?", 0,
                                                 35 + std::string(PLOVER_HOST).size()};
    plugins::testsupport::ExpectRequest(WriteLyricsRequest, form, GetParam());
}

// A "%s" inside a title must come out as text and not be filled in as a placeholder. With both
// texts empty the "+" between them remains.
INSTANTIATE_TEST_SUITE_P(Texts, PloverRequestTest,
                         ::testing::Values(RequestCase{"Plain", "Song", "Band",
                                                       "search_string2=Band+Song"},
                                           RequestCase{"BlanksStay", "My Song", "The Band",
                                                       "search_string2=The Band+My Song"},
                                           RequestCase{"AmpersandPlusAndPercentStay", "A&B+%s",
                                                       "C&D=%", "search_string2=C&D=%+A&B+%s"},
                                           RequestCase{"EmptyTexts", "", "", "search_string2=+"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Stricter than the assertion in plover_site.h, which accepts a bound that is too large; here the
// two must be equal.
TEST(PloverRequestTest, PatternFixedLengthMatchesTheDocumentedBound) {
    static_assert(plugins::PatternFixedLength(kSearchPattern) + 1 ==
                  35 + std::string_view(PLOVER_HOST).size());
    SUCCEED();
}

}  // namespace
}  // namespace plover
