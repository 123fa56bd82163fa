// Loads the built wsl_plover library as the host does and calls it through the
// bound exports.
#include <gtest/gtest.h>

#include "lyrics_host_test.h"
#include "lyrics_outputs.h"
#include "lyrics_plugin_abi.h"
#include "plover_pages.h"
#include "plugin_hosts.h"
#include "plugin_loader.h"

namespace plover {
namespace {

using plugins::testsupport::CallGetLyrics;
using plugins::testsupport::LyricsHostTest;
using plugins::testsupport::LyricsPluginFacts;
using plugins::testsupport::PluginLibrary;

// The expected search address puts the artist before the title and leaves their blanks unescaped.
// The last address is just the start of what kResultsPage yields, as that page's first song target
// goes on with "&amp;x=1".
INSTANTIATE_TEST_SUITE_P(Plugin, LyricsHostTest,
                         ::testing::Values(LyricsPluginFacts{
                             "Plover", WSL_PLOVER_PATH, PLOVER_HOST,
                             "http://" PLOVER_HOST "/index.php?search_string2=The Band+My Song", 0,
                             testing::kPrintPage, testing::kPrintArtist, testing::kPrintAlbum,
                             testing::kPrintTitle, testing::kPrintLyrics, testing::kResultsPage,
                             "http://" PLOVER_HOST "/print.php?lyrics=11"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PloverHostTest, RedirectThroughTheExport) {
    const PluginLibrary library(WSL_PLOVER_PATH);
    auto getLyrics = library.Bind<GetLyricsFunction>("GetLyrics");
    ASSERT_NE(getLyrics, nullptr);
    // The list flag is 0 here, yet a follow-up address is expected: ReadLyricsPage deals with a
    // redirect before it looks at that flag.
    const auto redirect = CallGetLyrics(getLyrics, testing::kSongRedirect.c_str(), std::uint8_t{0});
    EXPECT_FALSE(redirect.found);
    // The ten characters "index.php?" of the target are dropped, and the rest, from "lyrics" on,
    // goes behind the print address.
    EXPECT_EQ(redirect.url, "http://" PLOVER_HOST "/print.php?lyrics=1234&artist=Band");
    EXPECT_EQ(redirect.verb, 1);
}

}  // namespace
}  // namespace plover
