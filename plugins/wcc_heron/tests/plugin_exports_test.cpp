// The built plug-in as the host sees it: loaded by file name, every export
// bound by its undecorated name and called through C-convention pointers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "cover_calls.h"
#include "cover_plugin_abi.h"
#include "heron_pages.h"
#include "plugin_hosts.h"
#include "plugin_loader.h"

namespace heron {
namespace {

using plugins::testsupport::PluginLibrary;
using testing::CallImage;
using testing::CallList;
using testing::CallRequest;
using testing::CoverTable;
using testing::ListOutputs;
using testing::ListPage;
using testing::NextPageLink;
using testing::RequestOutputs;
using testing::ViewPage;

using GetHostFunction = const char*(PLUGIN_CALL*)();
using GetLibVersionFunction = std::int32_t(PLUGIN_CALL*)();

// What the host puts into the slots that the plug-in ignores: anything.
const void* const kJunk = reinterpret_cast<const void*>(std::uintptr_t{0xDEADBEEF});

class HeronPluginTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { library_ = new PluginLibrary(WCC_HERON_FILE); }
    static void TearDownTestSuite() {
        delete library_;
        library_ = nullptr;
    }

    // A missing export is recorded as a failure under its name, and the null pointer is still
    // returned. The ASSERT macros can't be used here because they return void.
    template <typename Function>
    static Function Bind(const char* name) {
        Function function = library_->Bind<Function>(name);
        EXPECT_NE(function, nullptr) << name;
        return function;
    }

    static std::string Host() { return Bind<GetHostFunction>("GetHost")(); }

    // Shared by the whole suite: loaded before the first test and deleted after the last, so
    // pointers from Bind hold for the length of a test. It is static because the suite hooks run
    // without a fixture object.
    static PluginLibrary* library_;
};

PluginLibrary* HeronPluginTest::library_ = nullptr;

// ElementsAre compares order and count as well as names, so an added, missing or differently
// sorted export fails here.
TEST_F(HeronPluginTest, ExportsExactlyTheCoverInterface) {
    EXPECT_THAT(library_->ExportedFunctionNames(),
                ::testing::ElementsAre("GetHost", "GetImageRequest", "GetImageURL", "GetLibVersion",
                                       "GetListCoversRequest", "GetSearchCoversRequest",
                                       "ListCovers", "Login", "Logout", "SearchCovers"));
}

TEST_F(HeronPluginTest, IdentityValues) {
    auto getHost = Bind<GetHostFunction>("GetHost");
    const char* first = getHost();
    // Compares addresses, not text: repeated calls must return the same pointer. The text itself
    // is compared on the next line.
    EXPECT_EQ(getHost(), first);
    EXPECT_STREQ(first, HERON_HOST);
    EXPECT_EQ(Bind<GetLibVersionFunction>("GetLibVersion")(), 1);
}

TEST_F(HeronPluginTest, RequestBuildersThroughTheirExports) {
    const std::string host = Host();
    auto login = Bind<LoginFunction>("Login");
    auto logout = Bind<LogoutFunction>("Logout");
    auto list = Bind<GetListCoversRequestFunction>("GetListCoversRequest");
    auto search = Bind<GetSearchCoversRequestFunction>("GetSearchCoversRequest");
    auto image = Bind<GetImageRequestFunction>("GetImageRequest");

    // The calls run while this array is being initialised, so the outputs of all five builders are
    // already captured when the loop starts. The lambdas reduce the differing signatures to the
    // four output arguments that CallRequest passes, with kJunk in the ignored slots.
    struct Case {
        const char* name;
        RequestOutputs out;
        std::string url;
        std::string headers;
    } cases[] = {
        {"Login", CallRequest(login), "", ""},
        {"Logout", CallRequest([&](char* u, std::int32_t* v, char* h, char* b) {
             logout(kJunk, u, v, h, b);
         }),
         "", ""},
        {"GetListCoversRequest", CallRequest([&](char* u, std::int32_t* v, char* h, char* b) {
             // Only the first letter of the text reaches the address, in upper case: "pink" gives
             // pattern=P.
             list("pink", kJunk, u, v, h, b);
         }),
         "http://" + host + "/list.php?category=audio&pattern=P",
         "Referer: http://" + host + "/main.php?category=audio"},
        {"GetSearchCoversRequest", CallRequest([&](char* u, std::int32_t* v, char* h, char* b) {
             // The text goes into the address unescaped, so its blanks and "&" stay, and the
             // double slash before search.php is part of the expected address.
             search("the wall & more", kJunk, u, v, h, b);
         }),
         "http://" + host + "//search.php?action=search&what=the wall & more&category=audio",
         "Referer: http://" + host + "/index_ie.php"},
        // Seven arguments: url in the fourth place.
        {"GetImageRequest", CallRequest([&](char* u, std::int32_t* v, char* h, char* b) {
             image("48213", kJunk, kJunk, u, v, h, b);
         }),
         "http://" + host + "/view.php?uid=48213&category=audio", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.out.url, c.url) << c.name;
        EXPECT_EQ(c.out.verb, 1) << c.name;
        EXPECT_EQ(c.out.headers, c.headers) << c.name;
        EXPECT_EQ(c.out.body, "") << c.name;
    }
}

TEST_F(HeronPluginTest, ListAndSearchReadPagesAlike) {
    const std::string host = Host();
    auto listCovers = Bind<ListCoversFunction>("ListCovers");
    auto searchCovers = Bind<SearchCoversFunction>("SearchCovers");
    // An empty id stands for a cover that the table lacks: the first album has no second cover,
    // the other has neither a third nor a fourth.
    const std::string covers = CoverTable(host, "Abba - Gold", {"11", "", "13", "14"}) +
                               CoverTable(host, "Air - Moon Safari", {"21", "22", "", ""});
    // An empty page, covers without a next page, covers with one, and a next-page link without
    // covers whose number has six digits.
    const std::string pages[] = {
        "",
        ListPage(covers),
        ListPage(covers, NextPageLink(host, "7")),
        ListPage(NextPageLink(host, "123456")),
    };
    for (const std::string& page : pages) {
        // Lower case, upper case, no letter at all, and a byte outside ASCII.
        for (const char* letter : {"a", "A", "", "\xC4"}) {
            ListOutputs listed = CallList(listCovers, page.c_str(), letter);
            ListOutputs searched = CallList(searchCovers, page.c_str(), letter);
            EXPECT_TRUE(listed.result);
            EXPECT_EQ(listed.verb, 1);
            EXPECT_EQ(listed.auxValue, 0);
            EXPECT_EQ(listed.headers, "");
            EXPECT_EQ(listed.body, "");
            // SearchCovers is held to whatever ListCovers gave for the same page and letter, field
            // by field.
            EXPECT_EQ(searched.result, listed.result);
            EXPECT_EQ(searched.coverList, listed.coverList);
            EXPECT_EQ(searched.url, listed.url);
            EXPECT_EQ(searched.verb, listed.verb);
            EXPECT_EQ(searched.headers, listed.headers);
            EXPECT_EQ(searched.body, listed.body);
            EXPECT_EQ(searched.auxValue, listed.auxValue);
            if (!listed.url.empty()) {
                // Searching backwards from position 0 can match only at the start, so this checks
                // the prefix.
                EXPECT_EQ(listed.url.rfind("http://" + host + "/", 0), 0u) << listed.url;
            }
        }
    }
    ListOutputs out = CallList(listCovers, pages[2].c_str(), "a");
    // A title and its four fields each end in \x01, so a missing cover shows as two separators in
    // a row. The literals are split after \x01 because a hex escape takes in all hex digits that
    // follow: the "11" or the "A" of "Air" would otherwise become part of it.
    EXPECT_EQ(out.coverList,
              "Abba - Gold\x01"
              "11\x01\x01"
              "13\x01"
              "14\x01"
              "Air - Moon Safari\x01"
              "21\x01"
              "22\x01\x01\x01");
    EXPECT_EQ(out.url, "http://" + host + "/list.php?category=audio&pattern=A&page=7");
}

TEST_F(HeronPluginTest, ImageAddressThroughItsExport) {
    auto getImageUrl = Bind<GetImageURLFunction>("GetImageURL");
    auto found = CallImage(getImageUrl, ViewPage("http://img.example/a/1.jpg").c_str());
    EXPECT_TRUE(found.result);
    EXPECT_EQ(found.url, "http://img.example/a/1.jpg");
    // With no image found, the result is false and url is empty, but verb, headers and body must
    // still be set as for a plain request.
    auto missing = CallImage(getImageUrl, "HTTP/1.1 404 Not Found\r\n\r\n");
    EXPECT_FALSE(missing.result);
    EXPECT_EQ(missing.url, "");
    EXPECT_EQ(missing.verb, 1);
    EXPECT_EQ(missing.headers, "");
    EXPECT_EQ(missing.body, "");
}

// The largest outputs, against the bounds that cover_plugin_abi.h promises
// the host (NUL included).
TEST_F(HeronPluginTest, LargestOutputsMeetTheDeclaredBounds) {
    const std::size_t h = Host().size();
    const std::string text(300, 's');
    RequestOutputs list = CallRequest([&](char* u, std::int32_t* v, char* hd, char* b) {
        Bind<GetListCoversRequestFunction>("GetListCoversRequest")("q", kJunk, u, v, hd, b);
    });
    EXPECT_EQ(list.url.size() + 1, h + 42);
    EXPECT_EQ(list.headers.size() + 1, h + 41);
    RequestOutputs search = CallRequest([&](char* u, std::int32_t* v, char* hd, char* b) {
        Bind<GetSearchCoversRequestFunction>("GetSearchCoversRequest")(text.c_str(), kJunk, u, v,
                                                                       hd, b);
    });
    EXPECT_EQ(search.url.size() + 1, h + text.size() + 55);
    EXPECT_EQ(search.headers.size() + 1, h + 30);
    RequestOutputs image = CallRequest([&](char* u, std::int32_t* v, char* hd, char* b) {
        Bind<GetImageRequestFunction>("GetImageRequest")(text.c_str(), kJunk, kJunk, u, v, hd, b);
    });
    EXPECT_EQ(image.url.size() + 1, h + text.size() + 37);
    ListOutputs next = CallList(Bind<ListCoversFunction>("ListCovers"),
                                ListPage("", NextPageLink(Host(), "12345")).c_str(), "z");
    // The list address takes 41 characters besides the host; "&page=" adds 6, the five digits 5
    // and the NUL 1, which makes 53.
    EXPECT_EQ(next.url.size() + 1, h + 53);
}

}  // namespace
}  // namespace heron
