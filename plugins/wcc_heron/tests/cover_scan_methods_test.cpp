// The list reader runs on window tests of three widths (bytes, SSE2, and
// AVX2 where the processor has it). Here every width must give exactly what
// the others give, and what the plain rules give, on pages whose covers are
// cut short, crowded with markers and near misses, with view links that share
// their text, and placed so that the page's NUL is the last readable byte:
// the window and tail arithmetic differs per width, and a read past the page
// faults.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "cover_calls.h"
#include "cover_list_parser.h"
#include "guard_page.h"
#include "heron_pages.h"

namespace heron {
namespace {

using plugins::testsupport::GuardedText;
using testing::CallList;
using testing::ListOutputs;

constexpr CoverScan kScans[] = {CoverScan::Fastest, CoverScan::Sse2, CoverScan::Bytes};

ListOutputs ListWith(std::string_view host, const char* page, CoverScan scan,
                     std::size_t listSize) {
    return CallList(
        [&](const char* text, const char* first, char* coverList, char* url, std::int32_t* verb,
            char* headers, char* body, std::int32_t* auxValue) {
            return ParseCoverList(host, text, first, coverList, url, verb, headers, body, auxValue,
                                  scan);
        },
        page, "b", listSize);
}

// Parses `page` placed against a guard page with every scan and expects one
// and the same result from all of them; returns it.
ListOutputs ExpectSameWithEveryScan(std::string_view host, std::string_view page) {
    const GuardedText text(page);
    const std::size_t listSize = 5 * page.size() + 1;
    const ListOutputs first = ListWith(host, text.c_str(), kScans[0], listSize);
    for (CoverScan scan : kScans) {
        const ListOutputs out = ListWith(host, text.c_str(), scan, listSize);
        EXPECT_EQ(out.coverList, first.coverList) << "scan " << static_cast<int>(scan);
        EXPECT_EQ(out.url, first.url) << "scan " << static_cast<int>(scan);
    }
    return first;
}

// The cover records by the plain rules, std::string_view::find only (the
// next-page address is left to the reference test).
std::string PlainCoverList(std::string_view host, std::string_view page) {
    constexpr std::size_t npos = std::string_view::npos;
    auto find = [&](std::string_view marker, std::size_t from, std::size_t limit) {
        const std::size_t at = from > page.size() ? npos : page.find(marker, from);
        return at < limit ? at : npos;
    };
    const std::string table(testing::kTableOpen);
    const std::string link = "<a href=\"http://" + std::string(host) + "/view.php?";
    std::string out;
    for (std::size_t at = find(table, 1, npos); at != npos;) {
        const std::size_t next = find(table, at + 1, npos);
        const std::size_t end = next == npos ? page.size() : next;
        const std::size_t title = find("<strong>", at, end);
        const std::size_t titleEnd = title == npos ? npos : find("</strong>", title, end);
        if (titleEnd == npos) {
            break;
        }
        std::string text(page.substr(title + 8, titleEnd - title - 8));
        if (!text.empty() && text.back() == ' ') {
            text.pop_back();
        }
        out += text + '\x01';
        const std::size_t tableEnd = find("</table>", title, end);
        const std::size_t cell =
            tableEnd == npos ? npos : find(" height=20 colspan=2 align=left>", title + 1, tableEnd);
        const std::size_t cellEnd =
            cell == npos ? npos : find("<td width=120 height=23 align=right>", cell, end);
        if (cellEnd == npos) {
            break;
        }
        std::size_t from = cell;
        for (std::string_view word : {"Front", "Inlay", "Back", "CD"}) {
            const std::size_t found = find(word, from, cellEnd);
            if (found != npos) {
                const std::size_t back = link.size() + 23;
                const std::size_t a = find(link, found - at > back ? found - back : at, end);
                if (a == npos) {
                    from = end;
                } else {
                    const std::size_t id = a + link.size() + 4;
                    const std::size_t key = find("category", id, end);
                    if (key != npos && key > id) {
                        out += page.substr(id, key - 1 - id);
                    }
                    from = a;
                }
            }
            out += '\x01';
        }
        at = next;
    }
    return out;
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

TEST(CoverScanMethodsTest, EveryScanReadsCrowdedAndTruncatedPagesAlike) {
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
            const ListOutputs out = ExpectSameWithEveryScan(host, cut);
            EXPECT_EQ(out.coverList, PlainCoverList(host, cut));
            withIds += out.coverList.find_first_of("0123456789") != std::string::npos;
        }
        if (HasFailure()) {
            FAIL() << "round " << round << " page:\n" << page;
        }
    }
    EXPECT_GT(withIds, 300);
}

TEST(CoverScanMethodsTest, LinksThatShareTheirText) {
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
        EXPECT_EQ(ExpectSameWithEveryScan(host, page).coverList, PlainCoverList(host, page))
            << page;
        if (HasFailure()) {
            FAIL() << "round " << round;
        }
    }
}

TEST(CoverScanMethodsTest, EveryPrefixOfADensePageAlike) {
    // Three covers, one lacking scans: every prefix moves the page's end
    // across each window and stride of each width.
    const std::string host = "www.heron-covers.example";
    const std::string page =
        testing::ListPage(testing::CoverTable(host, "Abba - Gold", {"11", "12", "13", "14"}) +
                              testing::CoverTable(host, "Air", {"21", "", "", "24"}) +
                              testing::CoverTable(host, "Anastacia", {"31", "32", "33", "34"}),
                          testing::NextPageLink(host, "2"));
    for (std::size_t length = 0; length <= page.size(); ++length) {
        ExpectSameWithEveryScan(host, std::string_view(page).substr(0, length));
        if (HasFailure()) {
            FAIL() << "prefix of " << length;
        }
    }
    EXPECT_EQ(ExpectSameWithEveryScan(host, page).coverList,
              "Abba - Gold\x01"
              "11\x01"
              "12\x01"
              "13\x01"
              "14\x01"
              "Air\x01"
              "21\x01\x01\x01"
              "24\x01"
              "Anastacia\x01"
              "31\x01"
              "32\x01"
              "33\x01"
              "34\x01");
}

}  // namespace
}  // namespace heron
