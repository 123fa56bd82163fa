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

#include "cover_calls.h"
#include "cover_list_parser.h"

namespace heron {
namespace {

constexpr std::size_t npos = std::string_view::npos;
constexpr std::string_view kTable =
    "<table width=100%  align=center border=0 cellspacing=0 cellpadding=0 height=44>";
constexpr std::string_view kCell = " height=20 colspan=2 align=left>";
constexpr std::string_view kNextCell = "<td width=120 height=23 align=right>";
constexpr std::string_view kNextPage = "\">Weiter ></a><br><br>";
constexpr std::string_view kWords[] = {"Front", "Inlay", "Back", "CD"};

struct Reference {
    std::string coverList;
    std::string url;
};

Reference ReadPlainly(std::string_view host, std::string_view page, char pattern) {
    // The first start in [from, limit).
    auto find = [&](std::string_view marker, std::size_t from, std::size_t limit) {
        std::size_t at = from > page.size() ? npos : page.find(marker, from);
        return at < limit ? at : npos;
    };
    Reference result;
    std::size_t quote = page.find(kNextPage);
    if (quote != npos && quote >= 10) {
        std::size_t key = find("page", quote - 10, quote);
        if (key != npos && key + 5 <= quote) {
            result.url = "http://" + std::string(host) + "/list.php?category=audio&pattern=";
            if (pattern != '\0') {
                result.url += pattern;
            }
            result.url += "&page=" + std::string(page.substr(key + 5, quote - key - 5));
        }
    }

    const std::string link = "<a href=\"http://" + std::string(host) + "/view.php?";
    const std::size_t lookBack = link.size() + 23;
    std::string& out = result.coverList;
    for (std::size_t table = find(kTable, 1, npos); table != npos;) {
        std::size_t next = find(kTable, table + 1, npos);
        std::size_t end = next == npos ? page.size() : next;
        std::size_t title = find("<strong>", table, end);
        if (title == npos) {
            break;
        }
        std::size_t titleEnd = find("</strong>", title, end);
        if (titleEnd == npos) {
            break;
        }
        std::string text(page.substr(title + 8, titleEnd - title - 8));
        if (!text.empty() && text.back() == ' ') {
            text.pop_back();
        }
        out += text + '\x01';
        std::size_t tableEnd = find("</table>", title, end);
        if (tableEnd == npos) {
            break;
        }
        std::size_t cell = find(kCell, title + 1, tableEnd);
        if (cell == npos) {
            break;
        }
        std::size_t cellEnd = find(kNextCell, cell, end);
        if (cellEnd == npos) {
            break;
        }
        std::size_t from = cell;
        for (std::string_view word : kWords) {
            std::size_t found = find(word, from, cellEnd);
            if (found != npos) {
                std::size_t start = found - table > lookBack ? found - lookBack : table;
                std::size_t at = find(link, start, end);
                if (at == npos) {
                    from = end;
                } else {
                    std::size_t id = at + link.size() + 4;
                    std::size_t key = find("category", id, end);
                    if (key != npos && key > id) {
                        out += page.substr(id, key - 1 - id);
                    }
                    from = at;
                }
            }
            out += '\x01';
        }
        table = next;
    }
    return result;
}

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
