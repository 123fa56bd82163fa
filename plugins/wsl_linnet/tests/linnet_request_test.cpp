/*
 * Checks the search request that WriteLyricsRequest builds. Table rows give a title, an artist and
 * the address expected after the host, and a separate compile-time check ties the pattern's length
 * to the documented bound.
 */
#include <gtest/gtest.h>

#include <string>

#include "linnet_lyrics.h"
#include "linnet_site.h"
#include "lyrics_checks.h"
#include "plugin_hosts.h"
#include "url_pattern.h"

namespace linnet {
namespace {

using plugins::testsupport::RequestCase;

class LinnetRequestTest : public ::testing::TestWithParam<RequestCase> {};

TEST_P(LinnetRequestTest, ArtistFirstUnescapedGetWithoutHeadersOrBody) {
    // The documented room for url is exactly what is written.
    const plugins::testsupport::RequestForm form{"http://" LINNET_HOST "/", 1,
                                                 53 + std::string(LINNET_HOST).size()};
    plugins::testsupport::ExpectRequest(WriteLyricsRequest, form, GetParam());
}

// A row names the title before the artist, while the address has the band first. The "%s" inside a
// title must come out as typed and not be filled in again.
INSTANTIATE_TEST_SUITE_P(
    Texts, LinnetRequestTest,
    ::testing::Values(RequestCase{"Plain", "Song", "Band",
                                  "search.html?band=Band&album=&song=Song&match=perfect"},
                      RequestCase{"BlanksStay", "My Song", "The Band",
                                  "search.html?band=The Band&album=&song=My Song&match=perfect"},
                      RequestCase{"AmpersandAndPercentStay", "A&B %s", "C&D=%",
                                  "search.html?band=C&D=%&album=&song=A&B %s&match=perfect"},
                      RequestCase{"EmptyTexts", "", "",
                                  "search.html?band=&album=&song=&match=perfect"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinnetRequestTest, PatternFixedLengthMatchesTheDocumentedBound) {
    static_assert(plugins::PatternFixedLength(kSearchPattern) + 1 ==
                  53 + std::string_view(LINNET_HOST).size());
    SUCCEED();
}

}  // namespace
}  // namespace linnet
