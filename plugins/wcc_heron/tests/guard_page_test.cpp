// Every truncated prefix of a list page and of a view page, each placed so
// that its NUL is the last readable byte: a parser that reads one byte past
// the page, or writes into it, faults here.
#include <gtest/gtest.h>

#include <string>

#include "cover_calls.h"
#include "cover_plugin_abi.h"
#include "guard_page.h"
#include "heron_pages.h"
#include "plugin_hosts.h"
#include "plugin_loader.h"

namespace heron {
namespace {

using plugins::testsupport::GuardedText;
using plugins::testsupport::PluginLibrary;
using testing::CallImage;
using testing::CallList;
using testing::kTwoCoverRecords;
using testing::ListPage;
using testing::NextPageLink;
using testing::TwoCovers;
using testing::ViewPage;

TEST(HeronGuardPageTest, ListPagePrefixes) {
    const PluginLibrary library(WCC_HERON_FILE);
    auto listCovers = library.Bind<ListCoversFunction>("ListCovers");
    ASSERT_NE(listCovers, nullptr);
    const std::string page = ListPage(TwoCovers(HERON_HOST), NextPageLink(HERON_HOST, "2"));
    for (std::size_t length = 0; length <= page.size(); ++length) {
        const GuardedText prefix(std::string_view(page).substr(0, length));
        auto out = CallList(listCovers, prefix.c_str(), "a");
        ASSERT_TRUE(out.result) << length;
        if (length == page.size()) {
            EXPECT_EQ(out.coverList, kTwoCoverRecords);
            EXPECT_EQ(out.url, std::string("http://") + HERON_HOST +
                                   "/list.php?category=audio&pattern=A"
                                   "&page=2");
        }
    }
}

TEST(HeronGuardPageTest, ViewPagePrefixes) {
    const PluginLibrary library(WCC_HERON_FILE);
    auto getImageUrl = library.Bind<GetImageURLFunction>("GetImageURL");
    ASSERT_NE(getImageUrl, nullptr);
    const std::string page = ViewPage("http://img.example/scans/77.jpg");
    for (std::size_t length = 0; length <= page.size(); ++length) {
        const GuardedText prefix(std::string_view(page).substr(0, length));
        auto out = CallImage(getImageUrl, prefix.c_str());
        if (length == page.size()) {
            EXPECT_TRUE(out.result);
            EXPECT_EQ(out.url, "http://img.example/scans/77.jpg");
        }
    }
}

}  // namespace
}  // namespace heron
