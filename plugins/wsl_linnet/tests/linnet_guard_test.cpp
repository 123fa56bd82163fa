// Every truncated prefix of a song page and of a list page, placed so that its
// NUL is the last readable byte: a parser that looks one byte too far faults.
#include <gtest/gtest.h>

#include <string>

#include "guard_page.h"
#include "linnet_lyrics.h"
#include "linnet_pages.h"
#include "lyrics_outputs.h"
#include "plugin_hosts.h"

namespace linnet {
namespace {

using plugins::testsupport::CallGetLyrics;
using plugins::testsupport::GuardedText;

struct GuardCase {
    const char* name;
    std::string page;
};

class LinnetGuardTest : public ::testing::TestWithParam<GuardCase> {};

TEST_P(LinnetGuardTest, NoPrefixIsReadPastItsNul) {
    const std::string& page = GetParam().page;
    const std::size_t host = std::string(LINNET_HOST).size();
    for (std::size_t length = 0; length <= page.size(); ++length) {
        const GuardedText prefix(std::string_view(page).substr(0, length));
        for (bool allowList : {false, true}) {
            const auto result = CallGetLyrics(ReadLyricsPage, prefix.c_str(), allowList);
            // The outputs stay within their documented bounds.
            ASSERT_LE(result.artist.size(), length) << length;
            ASSERT_LE(result.album.size(), length) << length;
            ASSERT_LE(result.title.size(), length) << length;
            ASSERT_LE(result.lyrics.size(), length) << length;
            ASSERT_LE(result.url.size() + 1, length + (length / 50 + 1) * (host + 9)) << length;
            ASSERT_EQ(result.verb, 1);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Pages, LinnetGuardTest,
                         ::testing::Values(GuardCase{"SongPage", testing::kSongPage},
                                           GuardCase{"ListPage", testing::kListPage}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace linnet
