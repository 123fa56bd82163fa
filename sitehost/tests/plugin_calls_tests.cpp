// The real plug-ins called through the guarded calls on pages that push
// their list outputs as far as the list rule lets them: the room given is
// always enough, so a well-behaved plug-in is never reported.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "exit_status.h"
#include "item_list.h"
#include "plugin_calls.h"
#include "site_plugin.h"

namespace arvendel::sitehost {
namespace {

// Entry markers exactly 50 characters apart whose link targets all run to
// one tag close far behind them, so that every entry copies most of the
// page.
std::string UnclosedLinks(const std::string& head, const std::string& marker, int links) {
    std::string page = head;
    for (int i = 0; i < links; ++i) {
        std::string link = marker + std::to_string(i);
        link.resize(50, 'x');
        page += link;
    }
    return page + std::string(3000, 'y') + "\">end";
}

TEST(PluginCallsTest, LyricsListsOfUnclosedLinksFitTheirRoom) {
    struct Case {
        const char* path;
        std::string page;
        std::size_t entries;
    };
    const Case cases[] = {
        {WSL_LINNET_PATH,
         UnclosedLinks("HTTP/1.1 200 OK\r\n\r\n<span class=\"head\">&nbsp;&nbsp;&nbsp;&nbsp;Page "
                       "1, matches 1..",
                       "<td><a class=\"link\" href=\"search.html?id=", 120),
         120},
        {WSL_PLOVER_PATH,
         UnclosedLinks("HTTP/1.1 200 OK\r\n\r\nSearch results for \"<b>x</b>",
                       "<a href=\"index.php?lyrics", 120) +
             "]&nbsp;&nbsp;<a href=\"index.php?search=next\">2</a>",
         121},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const SitePlugin plugin(c.path);
        const PluginCalls calls(plugin.host());
        const LyricsPage parsed = calls.GetLyrics(plugin.BindLyrics(), c.page, true);
        EXPECT_FALSE(parsed.found);
        EXPECT_EQ(SplitItemList(parsed.followUp.url).size(), c.entries);
        EXPECT_GT(parsed.followUp.url.size(), c.page.size() * 50);
    }
}

TEST(PluginCallsTest, CoverCallsGiveTheRequestsOfTheSite) {
    const SitePlugin plugin(WCC_HERON_PATH);
    const PluginCalls calls(plugin.host());
    const CoverExports exports = plugin.BindCovers();
    EXPECT_EQ(calls.Login(exports).url, "");
    EXPECT_EQ(calls.Logout(exports).url, "");
    const std::string longText(5000, 'q');
    const SiteRequest search = calls.GetSearchCoversRequest(exports, longText);
    EXPECT_THAT(search.url, ::testing::HasSubstr(longText));
    EXPECT_EQ(calls.GetImageRequest(exports, longText).verb, 1);
    // A page of nothing but table markers: the cover list's room holds it.
    std::string page = "HTTP/1.1 200 OK\r\n\r\n";
    for (int i = 0; i < 200; ++i) {
        page +=
            "<table width=100%  align=center border=0 cellspacing=0 cellpadding=0 "
            "height=44><strong></strong>";
    }
    const CoverPage parsed = calls.ListCovers(exports, false, page, "A");
    EXPECT_TRUE(parsed.result);
}

TEST(PluginCallsTest, AnotherKindOrAMissingFileIsRefused) {
    try {
        SitePlugin plugin(WCC_HERON_PATH);
        plugin.BindLyrics();
        FAIL() << "bound";
    } catch (const HostFailure& failure) {
        EXPECT_EQ(failure.status(), kExitPlugin);
        EXPECT_THAT(failure.what(), ::testing::HasSubstr("is a covers plug-in"));
    }
    EXPECT_THROW(SitePlugin("no-such-folder/wsl_none.so"), HostFailure);
}

}  // namespace
}  // namespace arvendel::sitehost
