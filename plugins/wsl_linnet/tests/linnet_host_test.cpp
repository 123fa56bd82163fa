// Loads the built wsl_linnet library as the host does and calls it through the
// bound exports.
#include "linnet_pages.h"
#include "lyrics_host_test.h"
#include "plugin_hosts.h"

namespace linnet {
namespace {

using plugins::testsupport::LyricsHostTest;
using plugins::testsupport::LyricsPluginFacts;

INSTANTIATE_TEST_SUITE_P(
    Plugin, LyricsHostTest,
    ::testing::Values(LyricsPluginFacts{
        "Linnet", WSL_LINNET_PATH, LINNET_HOST,
        "http://" LINNET_HOST "/search.html?band=The Band&album=&song=My Song&match=perfect", 1,
        testing::kSongPage, testing::kSongArtist, testing::kSongAlbum, testing::kSongTitle,
        testing::kSongLyrics, testing::kListPage, "http://" LINNET_HOST "/search.html?id=101"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace linnet
