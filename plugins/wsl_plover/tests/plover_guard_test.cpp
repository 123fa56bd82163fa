// Every truncated prefix of a redirect, a print page and a results page,
// placed so that its NUL is the last readable byte: a parser that looks one
// byte too far faults.
#include <gtest/gtest.h>

#include <string>

#include "guard_page.h"
#include "lyrics_outputs.h"
#include "plover_lyrics.h"
#include "plover_pages.h"
#include "plugin_hosts.h"

namespace plover {
namespace {

using plugins::testsupport::CallGetLyrics;
using plugins::testsupport::GuardedText;

struct GuardCase {
    const char* name;
    std::string page;
};

class PloverGuardTest : public ::testing::TestWithParam<GuardCase> {};

TEST_P(PloverGuardTest, NoPrefixIsReadPastItsNul) {
    const std::string& page = GetParam().page;
    const std::size_t host = std::string(PLOVER_HOST).size();
    for (std::size_t length = 0; length <= page.size(); ++length) {
        const GuardedText prefix(std::string_view(page).substr(0, length));
        for (bool allowList : {false, true}) {
            const auto result = CallGetLyrics(ReadLyricsPage, prefix.c_str(), allowList);
            // The outputs stay within their documented bounds.
            ASSERT_LE(result.artist.size(), length) << length;
            ASSERT_LE(result.album.size(), length) << length;
            ASSERT_LE(result.title.size(), length) << length;
            ASSERT_LE(result.lyrics.size(), length) << length;
            ASSERT_LE(result.url.size() + 1, length + (length / 50 + 2) * (host + 19)) << length;
            ASSERT_EQ(result.verb, 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, PloverGuardTest,
                         ::testing::Values(GuardCase{"Redirect", testing::kSongRedirect},
                                           GuardCase{"SearchRedirect",
                                                     testing::RedirectTo("index.php?search=x")},
                                           GuardCase{"PrintPage", testing::kPrintPage},
                                           GuardCase{"ResultsPage", testing::kResultsPage}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace plover
