// The list parser against a plain reading of its rules, written with nothing
// but std::string_view::find, on pages pieced together at random from the
// site's markers, their near misses and filler. The parser's fast searches
// and its way of placing the scan cell inside the table must give exactly
// what the plain reading gives.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core_hosts.h"
#include "cover_calls.h"
#include "cover_list_parser.h"
#include "plain_cover_list.h"

namespace heron {
namespace {

using testing::kCell;
using testing::kNextCell;
using testing::kNextPage;
using testing::kTable;
using testing::npos;
using testing::ParseCoverList;
using testing::ReadPlainly;
using testing::Reference;

// Pages of covers as the site lays them out, with every piece at times left
// out, doubled or cut short, and stray markers and filler put in between.
class PageMaker {
  public:
    PageMaker(std::mt19937& random, std::string_view host)
        : random_(random), link_("<a href=\"http://" + std::string(host) + "/view.php?") {}

    std::string Page() {
        std::string page = Maybe(50) ? "HTTP/1.1 200 OK\r\n\r\n" : "";
        std::size_t covers = random_() % 6;
        for (std::size_t i = 0; i < covers; ++i) {
            page += Cover();
        }
        if (Maybe(50)) {
            page += Maybe(80) ? "<a href=\"list.php?x=1&page=" + Number() : Stray();
            page += kNextPage;
        }
        return page + Stray();
    }

  private:
    bool Maybe(unsigned percent) { return random_() % 100 < percent; }
    std::string Number() { return std::to_string(random_() % 1000000); }
    std::string Filler() { return std::string(random_() % 70, 'y'); }
    std::string Stray() {
        static const std::vector<std::string> kStrays = {"",
                                                         "",
                                                         "",
                                                         "x",
                                                         " ",
                                                         "</table>",
                                                         "<strong>",
                                                         "</strong>",
                                                         "Front",
                                                         "CD",
                                                         "category",
                                                         std::string(kCell),
                                                         std::string(kNextCell),
                                                         std::string(kTable.substr(0, 30)),
                                                         "page"};
        std::string stray = kStrays[random_() % kStrays.size()];
        return Maybe(15) ? stray + link_ + "uid=" : stray;
    }
    // `piece`, usually once, sometimes left out or doubled, then maybe a stray.
    std::string Piece(const std::string& piece) {
        std::string out = Maybe(8) ? "" : piece;
        if (Maybe(4)) {
            out += piece;
        }
        return out + (Maybe(20) ? Stray() : "");
    }
    std::string Scan() {
        static constexpr std::string_view kWordsAndMore[] = {"Front", "Inlay", "Back", "CD",
                                                             "Fron"};
        std::string scan(kWordsAndMore[random_() % 5]);
        scan += Maybe(50) ? ": " : Filler();
        scan += Piece(link_ + "uid=" + (Maybe(10) ? "" : "9" + Number()));
        scan += Maybe(90) ? "&category=audio\">" : "\">";
        return scan + "view</a> | " + (Maybe(30) ? Filler() : "");
    }
    std::string Cover() {
        std::string cover = Piece(std::string(kTable)) + "\n<tr><td>" + Piece("<strong>") +
                            "Title" + (Maybe(30) ? " " : "") + (Maybe(20) ? " " : "") +
                            Piece("</strong>") + "</td></tr><tr><td" + Piece(std::string(kCell));
        std::size_t scans = random_() % 6;
        for (std::size_t i = 0; i < scans; ++i) {
            cover += Scan();
        }
        cover += Piece(std::string(kNextCell)) + "size</td>" + Piece("</table>") + "\n";
        return cover;
    }

    std::mt19937& random_;
    std::string link_;
};

TEST(CoverListReferenceTest, RandomPagesReadAsThePlainRulesRead) {
    const std::string hosts[] = {"covers.example.o", "www.heron-covers-archive.co.uk", "h",
                                 std::string(70, 'w')};
    std::mt19937 random(4);
    int withIds = 0;
    int withNextPage = 0;
    for (int round = 0; round < 4000; ++round) {
        const std::string& host = hosts[round % 4];
        std::string page = PageMaker(random, host).Page();
        const char letter[] = {"aZ\xE9"[round % 3], '\0'};
        Reference expected = ReadPlainly(
            host, page, letter[0] >= 'a' && letter[0] <= 'z' ? letter[0] - 32 : letter[0]);
        testing::ListOutputs out = testing::CallList(
            [&](const char* text, const char* first, char* coverList, char* url, std::int32_t* verb,
                char* headers, char* body, std::int32_t* auxValue) {
                return ParseCoverList(host, text, first, coverList, url, verb, headers, body,
                                      auxValue);
            },
            page.c_str(), letter, 5 * page.size() + 1);
        ASSERT_EQ(out.coverList, expected.coverList) << "round " << round << " page:\n" << page;
        ASSERT_EQ(out.url, expected.url) << "round " << round << " page:\n" << page;
        ASSERT_LE(out.coverList.size() + 1, 5 * page.size() + 1);
        withIds +=
            expected.coverList.find("\x01\x01") != npos &&
            expected.coverList.find_first_not_of('\x01', expected.coverList.find('\x01')) != npos;
        withNextPage += !expected.url.empty();
    }
    // The pieces must make real pages often enough for the comparison to mean
    // something: records with scan ids, and next-page addresses.
    EXPECT_GT(withIds, 100);
    EXPECT_GT(withNextPage, 100);
}

}  // namespace
}  // namespace heron
