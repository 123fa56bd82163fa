// The list reader must give what the plain rules give on pages whose covers
// are cut short, crowded with markers and near misses, with view links that
// share their text, each placed so that the page's NUL is the last readable
// byte: a read past the page faults.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core_hosts.h"
#include "cover_calls.h"
#include "cover_list_parser.h"
#include "guard_page.h"
#include "heron_pages.h"
#include "plain_cover_list.h"

namespace heron {
namespace {

using plugins::testsupport::GuardedText;
using testing::CallList;
using testing::ListOutputs;
using testing::ParseCoverList;

// Parses `page` placed against a guard page.
ListOutputs ListGuarded(std::string_view host, std::string_view page) {
    const GuardedText text(page);
    return CallList(
        [&](const char* guarded, const char* first, char* coverList, char* url, std::int32_t* verb,
            char* headers, char* body, std::int32_t* auxValue) {
            return ParseCoverList(host, guarded, first, coverList, url, verb, headers, body,
                                  auxValue);
        },
        text.c_str(), "b", 5 * page.size() + 1);
}

// The cover records by the plain rules (the next-page address is left to
// the reference test).
std::string PlainCoverList(std::string_view host, std::string_view page) {
    return testing::ReadPlainly(host, page, 'B').coverList;
}

// Covers as the site lays them out, with pieces dropped, doubled or cut, and
// runs of the bytes that the searches test first (capitals, '?', '%', 'g',
// 'y') and of whole markers, so that the windows see many candidates.
class CrowdedPageMaker {
  public:
    CrowdedPageMaker(std::mt19937& random, std::string_view host) : random_(random), host_(host) {}

    std::string Page() {
        std::string page(testing::kResponseHead);
        const std::size_t covers = random_() % 5;
        for (std::size_t i = 0; i < covers; ++i) {
            page += Cover();
        }
        if (Maybe(40)) {
            page += "<a href=\"list.php?page=" + std::to_string(random_() % 100) +
                    "\">Weiter ></a><br><br>";
        }
        return page + Noise();
    }

  private:
    bool Maybe(unsigned percent) { return random_() % 100 < percent; }
    std::string Noise() {
        static const std::string kPieces[] = {"FrontInlayBackCD",
                                              "??%%gy",
                                              "category",
                                              "</table>",
                                              "<strong>",
                                              "Front",
                                              "CD",
                                              "<td width=120 height=23 align=right>",
                                              " height=20 colspan=2 align=left>",
                                              "<a href=\"http://",
                                              "/view.php?",
                                              "ggggggggggggggggggggggggggggggggg",
                                              std::string(testing::kTableOpen).substr(0, 20)};
        std::string noise;
        const std::size_t count = random_() % 4;
        for (std::size_t i = 0; i < count; ++i) {
            noise += kPieces[random_() % std::size(kPieces)];
            noise += std::string(random_() % 90, 'x');
        }
        return noise;
    }
    std::string Cover() {
        testing::ScanIds ids;
        for (std::string& id : ids) {
            id = Maybe(70) ? std::to_string(random_() % 100000000) : "";
        }
        std::string cover =
            testing::CoverTable(host_, "Title " + std::to_string(random_() % 1000), ids);
        // A piece or two of it dropped or doubled, and noise put in anywhere.
        for (int edits = random_() % 4; edits > 0; --edits) {
            const std::size_t at = random_() % (cover.size() + 1);
            const std::size_t length = random_() % 40;
            switch (random_() % 3) {
                case 0:
                    cover.erase(at, length);
                    break;
                case 1:
                    cover.insert(at, cover.substr(at, length));
                    break;
                default:
                    cover.insert(at, Noise());
                    break;
            }
        }
        return cover;
    }

    std::mt19937& random_;
    std::string host_;
};

TEST(CoverListCrowdedTest, CrowdedAndTruncatedPagesReadAsThePlainRulesRead) {
    const std::string hosts[] = {"covers.example.o", "h", std::string(70, 'w'),
                                 "x/view.php?<a href=\"http://x"};
    std::mt19937 random(20261218);
    int withIds = 0;
    for (int round = 0; round < 600; ++round) {
        const std::string& host = hosts[round % 4];
        const std::string page = CrowdedPageMaker(random, host).Page();
        // The whole page and a few cuts of it, each ending at the guard page.
        std::vector<std::size_t> lengths = {page.size()};
        for (int cut = 0; cut < 3; ++cut) {
            lengths.push_back(random() % (page.size() + 1));
        }
        for (std::size_t length : lengths) {
            const std::string cut = page.substr(0, length);
            const ListOutputs out = ListGuarded(host, cut);
            EXPECT_EQ(out.coverList, PlainCoverList(host, cut));
            withIds += out.coverList.find_first_of("0123456789") != std::string::npos;
        }
        if (HasFailure()) {
            FAIL() << "round " << round << " page:\n" << page;
        }
    }
    EXPECT_GT(withIds, 300);
}

TEST(CoverListCrowdedTest, LinksThatShareTheirText) {
    // With this host the view link marker ends the way it begins, so two
    // links may overlap: the search for a scan's link, which may begin
    // inside the link before, must still find a link that begins inside it.
    const std::string host = "x/view.php?<a href=\"http://x";
    const std::string piece = "<a href=\"http://x/view.php?";
    const std::string cell = "<td height=20 colspan=2 align=left>";
    const std::string next = "<td width=120 height=23 align=right>";
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        std::string scans;
        for (int k = random() % 5; k > 0; --k) {
            scans += std::string(random() % 4 == 0 ? "Inlay" : "Front") +
                     std::string(random() % 30, ' ');
            for (int n = 1 + random() % 4; n > 0; --n) {
                scans += piece;
            }
            scans += "uid=" + std::to_string(random() % 1000) + "&category=a\">" +
                     std::string(random() % 30, 'y');
        }
        const std::string page =
            testing::ListPage(std::string(testing::kTableOpen) + "<strong>T</strong>" + cell +
                              scans + next + "</table>");
        EXPECT_EQ(ListGuarded(host, page).coverList, PlainCoverList(host, page)) << page;
        if (HasFailure()) {
            FAIL() << "round " << round;
        }
    }
}

TEST(CoverListCrowdedTest, EveryPrefixOfADensePageAsThePlainRulesRead) {
    // Three covers, one lacking scans: every prefix moves the page's end
    // across every piece of every cover.
    const std::string host = "www.heron-covers.example";
    const std::string page = testing::ListPage(
        testing::TwoCovers(host) + testing::CoverTable(host, "Anastacia", {"31", "32", "33", "34"}),
        testing::NextPageLink(host, "2"));
    for (std::size_t length = 0; length <= page.size(); ++length) {
        const std::string_view prefix = std::string_view(page).substr(0, length);
        ASSERT_EQ(ListGuarded(host, prefix).coverList, PlainCoverList(host, prefix))
            << "prefix of " << length;
    }
    EXPECT_EQ(ListGuarded(host, page).coverList, std::string(testing::kTwoCoverRecords) +
                                                     "Anastacia\x01"
                                                     "31\x01"
                                                     "32\x01"
                                                     "33\x01"
                                                     "34\x01");
}

}  // namespace
}  // namespace heron
