// Loads the built wsl_linnet library as the host does and calls it through the
// bound exports.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "linnet_pages.h"
#include "lyrics_outputs.h"
#include "lyrics_plugin_abi.h"
#include "plugin_hosts.h"
#include "plugin_loader.h"

namespace linnet {
namespace {

using plugins::testsupport::CallGetLyrics;
using plugins::testsupport::CallGetLyricsRequest;
using plugins::testsupport::PluginLibrary;

using GetHostFunction = const char*(PLUGIN_CALL*)();
using GetLibVersionFunction = std::int32_t(PLUGIN_CALL*)();

class LinnetHostTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { library_ = std::make_unique<PluginLibrary>(WSL_LINNET_PATH); }
    static void TearDownTestSuite() { library_.reset(); }
    static std::unique_ptr<PluginLibrary> library_;
};
std::unique_ptr<PluginLibrary> LinnetHostTest::library_;

TEST_F(LinnetHostTest, ExportsExactlyTheLyricsInterface) {
    EXPECT_THAT(
        library_->ExportedFunctionNames(),
        ::testing::ElementsAre("GetHost", "GetLibVersion", "GetLyrics", "GetLyricsRequest"));
}

TEST_F(LinnetHostTest, HostAndVersion) {
    auto getHost = library_->Bind<GetHostFunction>("GetHost");
    auto getLibVersion = library_->Bind<GetLibVersionFunction>("GetLibVersion");
    ASSERT_NE(getHost, nullptr);
    ASSERT_NE(getLibVersion, nullptr);
    const char* host = getHost();
    EXPECT_STREQ(host, LINNET_HOST);
    EXPECT_EQ(getHost(), host);
    EXPECT_EQ(getLibVersion(), 1);
}

TEST_F(LinnetHostTest, RequestThroughTheExport) {
    auto request = library_->Bind<GetLyricsRequestFunction>("GetLyricsRequest");
    ASSERT_NE(request, nullptr);
    const auto result = CallGetLyricsRequest(request, "My Song", "The Band");
    EXPECT_EQ(result.url,
              "http://" LINNET_HOST "/search.html?band=The Band&album=&song=My Song&match=perfect");
    EXPECT_EQ(result.verb, 1);
    EXPECT_EQ(result.headers, "");
    EXPECT_EQ(result.body, "");
}

TEST_F(LinnetHostTest, LyricsThroughTheExport) {
    auto getLyrics = library_->Bind<GetLyricsFunction>("GetLyrics");
    ASSERT_NE(getLyrics, nullptr);
    const auto song = CallGetLyrics(getLyrics, testing::kSongPage.c_str(), std::uint8_t{0});
    EXPECT_TRUE(song.found);
    EXPECT_EQ(song.artist, testing::kSongArtist);
    EXPECT_EQ(song.album, testing::kSongAlbum);
    EXPECT_EQ(song.title, testing::kSongTitle);
    EXPECT_EQ(song.lyrics, testing::kSongLyrics);
    EXPECT_EQ(song.url, "");
    EXPECT_EQ(song.verb, 1);
}

TEST_F(LinnetHostTest, AllowListIsReadAsOneByte) {
    auto getLyrics = library_->Bind<GetLyricsFunction>("GetLyrics");
    ASSERT_NE(getLyrics, nullptr);
    const std::string first = "http://" LINNET_HOST "/search.html?id=101";
    // Any nonzero byte means true.
    for (std::uint8_t allowList : {std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{0xff}}) {
        const auto list = CallGetLyrics(getLyrics, testing::kListPage.c_str(), allowList);
        EXPECT_FALSE(list.found);
        EXPECT_EQ(list.url.substr(0, first.size()), first) << int(allowList);
    }
    const auto refused = CallGetLyrics(getLyrics, testing::kListPage.c_str(), std::uint8_t{0});
    EXPECT_FALSE(refused.found);
    EXPECT_EQ(refused.url, "");
}

}  // namespace
}  // namespace linnet
