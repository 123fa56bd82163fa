/*
 * Loads a built lyrics plug-in and compares what its exports give with the LyricsPluginFacts of
 * the test's parameter. Each test loads the library for itself and keeps it in a local that
 * outlives the functions bound from it. The calls go through the helpers that fill the outputs
 * with garbage first, so an output left unset shows up as a mismatch.
 */
#include "lyrics_host_test.h"

#include <gmock/gmock.h>

#include <cstdlib>

#include "lyrics_outputs.h"
#include "lyrics_plugin_abi.h"
#include "plugin_loader.h"

namespace plugins::testsupport {
namespace {

// The library the tests load: the build's own, or the one of the same file
// name in the folder named by PLUGIN_LIBRARY_FOLDER, so that the libraries of
// an unpacked release are held to the same tests.
std::string LibraryPath(const LyricsPluginFacts& facts) {
    // getenv gives null when the variable is not set, and LibraryInFolder receives that as it is.
    return LibraryInFolder(facts.libraryPath, std::getenv("PLUGIN_LIBRARY_FOLDER"));
}

// ElementsAre wants these names in this order and no others, which works because
// ExportedFunctionNames sorts them. An additional exported function fails the test too.
TEST_P(LyricsHostTest, ExportsExactlyTheLyricsInterface) {
    const PluginLibrary library(LibraryPath(GetParam()));
    EXPECT_THAT(
        library.ExportedFunctionNames(),
        ::testing::ElementsAre("GetHost", "GetLibVersion", "GetLyrics", "GetLyricsRequest"));
}

TEST_P(LyricsHostTest, HostAndVersion) {
    const PluginLibrary library(LibraryPath(GetParam()));
    auto getHost = library.Bind<GetHostFunction>("GetHost");
    auto getLibVersion = library.Bind<GetLibVersionFunction>("GetLibVersion");
    ASSERT_NE(getHost, nullptr);
    ASSERT_NE(getLibVersion, nullptr);
    const char* host = getHost();
    EXPECT_EQ(std::string(host), GetParam().host);
    // Compares pointers, not texts: a second call must return the same address.
    EXPECT_EQ(getHost(), host);
    EXPECT_EQ(getLibVersion(), 1);
}

TEST_P(LyricsHostTest, RequestThroughTheExport) {
    const PluginLibrary library(LibraryPath(GetParam()));
    auto request = library.Bind<GetLyricsRequestFunction>("GetLyricsRequest");
    ASSERT_NE(request, nullptr);
    const auto result = CallGetLyricsRequest(request, "My Song", "The Band");
    EXPECT_EQ(result.url, GetParam().requestUrl);
    EXPECT_EQ(result.verb, GetParam().requestVerb);
    EXPECT_EQ(result.headers, "");
    EXPECT_EQ(result.body, "");
}

TEST_P(LyricsHostTest, LyricsThroughTheExport) {
    const LyricsPluginFacts& facts = GetParam();
    const PluginLibrary library(LibraryPath(facts));
    auto getLyrics = library.Bind<GetLyricsFunction>("GetLyrics");
    ASSERT_NE(getLyrics, nullptr);
    // Lists are refused here, and the song page must still give its song, with an empty url and
    // verb 1.
    const auto song = CallGetLyrics(getLyrics, facts.songPage.c_str(), std::uint8_t{0});
    EXPECT_TRUE(song.found);
    EXPECT_EQ(song.artist, facts.artist);
    EXPECT_EQ(song.album, facts.album);
    EXPECT_EQ(song.title, facts.title);
    EXPECT_EQ(song.lyrics, facts.lyrics);
    EXPECT_EQ(song.url, "");
    EXPECT_EQ(song.verb, 1);
}

TEST_P(LyricsHostTest, AllowListIsReadAsOneByte) {
    const LyricsPluginFacts& facts = GetParam();
    const PluginLibrary library(LibraryPath(facts));
    auto getLyrics = library.Bind<GetLyricsFunction>("GetLyrics");
    ASSERT_NE(getLyrics, nullptr);
    const std::string& first = facts.firstListAddress;
    // Any nonzero byte means true.
    for (std::uint8_t allowList : {std::uint8_t{1}, std::uint8_t{2}, std::uint8_t{0xff}}) {
        // The flag's type is a template parameter of CallGetLyrics, so the byte reaches the export
        // without first becoming a bool. The value 2 would fail in a plug-in that tested only the
        // lowest bit or compared with 1.
        const auto list = CallGetLyrics(getLyrics, facts.listPage.c_str(), allowList);
        EXPECT_FALSE(list.found);
        EXPECT_EQ(list.url.substr(0, first.size()), first) << int(allowList);
    }
    // The same page with a zero byte must give neither a song nor a list, which shows that the
    // flag made the difference above.
    const auto refused = CallGetLyrics(getLyrics, facts.listPage.c_str(), std::uint8_t{0});
    EXPECT_FALSE(refused.found);
    EXPECT_EQ(refused.url, "");
}

}  // namespace
}  // namespace plugins::testsupport
