// Every truncated prefix of a song page and of a list page, placed so that its
// NUL is the last readable byte: a parser that looks one byte too far faults.
#include <gtest/gtest.h>

#include <string>

#include "linnet_lyrics.h"
#include "linnet_pages.h"
#include "lyrics_checks.h"
#include "plugin_hosts.h"

namespace linnet {
namespace {

struct GuardCase {
    const char* name;
    std::string page;
};

class LinnetGuardTest : public ::testing::TestWithParam<GuardCase> {};

TEST_P(LinnetGuardTest, NoPrefixIsReadPastItsNul) {
    const plugins::testsupport::UrlRoom room{std::string(LINNET_HOST).size(), 9, 0};
    plugins::testsupport::ExpectEveryPrefixReadWithinItsNul(ReadLyricsPage, GetParam().page, room);
}

INSTANTIATE_TEST_SUITE_P(Pages, LinnetGuardTest,
                         ::testing::Values(GuardCase{"SongPage", testing::kSongPage},
                                           GuardCase{"ListPage", testing::kListPage}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace linnet
