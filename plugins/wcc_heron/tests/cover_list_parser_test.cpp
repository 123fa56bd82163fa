/*
 * Feeds hand-built pages to the cover list parser and checks every output it writes, with answers
 * that can be worked out by reading the page. The tests piece a page together from table, link and
 * marker text, and List or ListWithRoom binds the host in a lambda and passes it to CallList,
 * which supplies the buffers and returns what was written. One group of cases covers the next-page
 * address, another the cover records, and the rest pin the distances and bounds that both depend
 * on. The tests share only constants, so they can run in any order.
 */
#include "cover_list_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "core_hosts.h"
#include "cover_calls.h"
#include "heron_pages.h"
#include "heron_site.h"

namespace heron {
namespace {

using testing::CallList;
using testing::CoverTable;
using testing::kTableOpen;
using testing::ListOutputs;
using testing::ListPage;
using testing::NextPageLink;
using testing::ParseCoverList;
using testing::ViewLinkHtml;

// The lengths, 16 and 30 characters, matter: the distances used to find a view link grow with the
// host, so running the cases with both catches a distance that is right for one length only.
const std::string kHost16 = "covers.example.o";
const std::string kHost30 = "www.heron-covers-archive.co.uk";
const std::string kHosts[] = {kHost16, kHost30};

// Runs the parser with CallList's default list buffer of 65536 characters, which is ample for
// these short pages. The letter matters only to the next-page address, so cover tests leave it at
// its default.
ListOutputs List(const std::string& host, const std::string& page, const char* letter = "a") {
    return CallList(
        [&](const char* text, const char* first, char* coverList, char* url, std::int32_t* verb,
            char* headers, char* body, std::int32_t* auxValue) {
            return ParseCoverList(host, text, first, coverList, url, verb, headers, body, auxValue);
        },
        page.c_str(), letter);
}

// Ends in "page=" so that a caller appends the expected page number. The pattern is the letter as
// the parser should send it, already in upper case.
std::string ListAddress(const std::string& host, const std::string& pattern) {
    return "http://" + host + "/list.php?category=audio&pattern=" + pattern + "&page=";
}

// Holds for every page, with or without a next page or covers. CallList starts the result as
// false, both numbers as kGarbage and the buffers full of garbage, so these values show that the
// parser wrote each output and did not just leave it alone. The address and the cover list differ
// by page and are left to the caller.
void ExpectRequestReset(const ListOutputs& out) {
    EXPECT_TRUE(out.result);
    EXPECT_EQ(out.verb, 1);
    EXPECT_EQ(out.headers, "");
    EXPECT_EQ(out.body, "");
    EXPECT_EQ(out.auxValue, 0);
}

// Covers an empty page, a page shorter than any marker and an ordinary error page. Both texts must
// still be written as empty strings, since the buffers hold garbage beforehand.
TEST(CoverListParserTest, PageWithoutMarkersGivesNothing) {
    for (const char* page : {"", "x", "HTTP/1.1 404 Not Found\r\n\r\n<html>nothing</html>"}) {
        ListOutputs out = List(kHost16, page);
        ExpectRequestReset(out);
        EXPECT_EQ(out.coverList, "") << page;
        EXPECT_EQ(out.url, "") << page;
    }
}

// One page with the letter handed in and the parts of the address expected back. pageNumber is
// read only when pattern is set, so both are nullptr where no next page is expected; an empty
// string in either still expects an address.
struct NextPageCase {
    const char* name;
    std::string page;
    const char* letter;
    const char* pattern;  // nullptr: no next page
    const char* pageNumber;
};

TEST(CoverListParserTest, NextPageRequest) {
    // Starts at the quote that closes the link's address, so whatever a case puts before it ends
    // where the page number ends.
    const std::string weiter = "\">Weiter ></a><br><br>";
    for (const std::string& host : kHosts) {
        // "page" must begin within the ten characters before the marker. "page=12345" is exactly
        // ten long and is found; "page=123456" is eleven, so the window opens at "age=" and there
        // is no address. With only nine characters ahead of the marker there is no room for the
        // window, and again no address results. The number is what stands between "page=" and the
        // quote, possibly nothing. Only the first byte of the letter counts, and only a to z are
        // raised to upper case, so "\xE9t" gives "\xE9".
        const NextPageCase cases[] = {
            {"digit 3, lower-case m", ListPage("", NextPageLink(host, "3")), "m", "M", "3"},
            {"upper-case letter", ListPage("", NextPageLink(host, "12")), "Q", "Q", "12"},
            {"byte from 0x80 stays", ListPage("", NextPageLink(host, "2")), "\xE9t", "\xE9", "2"},
            {"empty letter, empty pattern", ListPage("", NextPageLink(host, "2")), "", "", "2"},
            {"five digits whole", ListPage("", NextPageLink(host, "12345")), "a", "A", "12345"},
            {"six digits: no page in the window", ListPage("", NextPageLink(host, "123456")), "a",
             nullptr, nullptr},
            {"page at the window's first character", "page=12345" + weiter, "a", "A", "12345"},
            {"marker 9 characters after the start", "page=1234" + weiter, "a", nullptr, nullptr},
            {"marker at the very start", weiter + "page=1", "a", nullptr, nullptr},
            {"no page before the marker", "<a href=\"list.php?x=1234567\">" + weiter.substr(2), "a",
             nullptr, nullptr},
            {"page right before the quote", "<a href=\"x.php?page" + weiter, "a", nullptr, nullptr},
            {"page= right before the quote", "<a href=\"x.php?page=" + weiter, "a", "A", ""},
            {"only the first marker",
             ListPage("", NextPageLink(host, "4") + NextPageLink(host, "5")), "a", "A", "4"},
            {"marker without its tail", "&page=3\">Weiter ></a><br>", "a", nullptr, nullptr},
        };
        for (const NextPageCase& c : cases) {
            ListOutputs out = List(host, c.page, c.letter);
            ExpectRequestReset(out);
            // An empty address is how the parser reports that there is no next page.
            std::string expected =
                c.pattern == nullptr ? "" : ListAddress(host, c.pattern) + c.pageNumber;
            EXPECT_EQ(out.url, expected) << c.name << " / " << host;
            EXPECT_EQ(out.coverList, "") << c.name;
        }
    }
}

// A page's covers and the records expected for them. A full record is the title and then the
// Front, Inlay, Back and CD ids, in that order and each ended by \x01, so an absent scan still
// leaves its separator. The literals are split after \x01 because a hex escape swallows every hex
// digit that follows it: "\x01101" would be a single escape, and a title starting with A to F
// would be swallowed too.
struct CoverCase {
    const char* name;
    std::string covers;
    std::string expected;
};

// Adds no closing tag: each body brings its own </table> or leaves it out on purpose.
std::string Table(const std::string& body) {
    return std::string(kTableOpen) + body;
}

// Faults in a cover fall into three grades. Without a complete <strong> pair nothing is written
// for it and the list ends. With a title but without the scan cell, the next cell or </table> in
// their places, the title and its \x01 stay and the list ends, so later covers are missing too. A
// fault in a single scan only empties that field, and reading goes on with the next cover.
TEST(CoverListParserTest, CoverRecords) {
    for (const std::string& host : kHosts) {
        // The scan cell opens the stretch in which type words count, and the next cell closes it.
        const std::string cell = "<td height=20 colspan=2 align=left>";
        const std::string next = "<td width=120 height=23 align=right>";
        auto link = [&](const char* id) { return ViewLinkHtml(host, id) + "view</a> |\n"; };
        // An id starts after "uid=" and stops one character before "category", which drops the
        // "&": "uid=5&category" gives 5. Where "category" stands right at the id's start there is
        // no such character to drop, and the field must come out empty. Each type word is sought
        // from the previous scan's link onwards, so in "Inlay Front: " the Inlay is already behind
        // when its turn comes.
        const CoverCase cases[] = {
            {"all four scans", CoverTable(host, "Abba - Gold", {"101", "102", "103", "104"}),
             "Abba - Gold\x01"
             "101\x01"
             "102\x01"
             "103\x01"
             "104\x01"},
            {"front and CD only", CoverTable(host, "X", {"7", "", "", "9"}),
             "X\x01"
             "7\x01\x01\x01"
             "9\x01"},
            {"no scans", CoverTable(host, "None", {"", "", "", ""}), "None\x01\x01\x01\x01\x01"},
            {"several covers in page order",
             CoverTable(host, "One", {"1", "", "", ""}) +
                 CoverTable(host, "Two", {"", "2", "", ""}) +
                 CoverTable(host, "Three", {"", "", "3", "33"}),
             "One\x01"
             "1\x01\x01\x01\x01"
             "Two\x01\x01"
             "2\x01\x01\x01"
             "Three\x01\x01\x01"
             "3\x01"
             "33\x01"},
            {"title keeps all but one trailing blank",
             Table("<strong>A  </strong>" + cell + next + "</table>") +
                 Table("<strong>B</strong>" + cell + next + "</table>") +
                 Table("<strong></strong>" + cell + next + "</table>") +
                 Table("<strong> </strong>" + cell + next + "</table>"),
             "A \x01\x01\x01\x01\x01"
             "B\x01\x01\x01\x01\x01"
             "\x01\x01\x01\x01\x01"
             "\x01\x01\x01\x01\x01"},
            {"a cover without <strong> ends the list",
             CoverTable(host, "One", {"1", "", "", ""}) + Table("no title</table>") +
                 CoverTable(host, "Three", {"3", "", "", ""}),
             "One\x01"
             "1\x01\x01\x01\x01"},
            {"missing </strong> ends the list before the title",
             CoverTable(host, "One", {"1", "", "", ""}) + Table("<strong>Two</table>"),
             "One\x01"
             "1\x01\x01\x01\x01"},
            {"missing </table> leaves the title alone",
             Table("<strong>T</strong>" + cell + next) + CoverTable(host, "U", {"1", "", "", ""}),
             "T\x01"},
            {"scan cell after </table> leaves the title alone",
             Table("<strong>T</strong></table>" + cell + next) +
                 CoverTable(host, "U", {"1", "", "", ""}),
             "T\x01"},
            {"missing scan cell leaves the title alone",
             Table("<strong>T</strong>" + next + "</table>"), "T\x01"},
            {"missing next cell leaves the title alone",
             Table("<strong>T</strong>" + cell + "Front: " + link("5") + "</table>"), "T\x01"},
            {"a type word at or after the next cell is not the cover's",
             Table("<strong>T</strong>" + cell + "Front: " + link("5") + next +
                   "Inlay: " + link("6") + "</table>"),
             "T\x01"
             "5\x01\x01\x01\x01"},
            {"a type word inside a longer word counts",
             Table("<strong>T</strong>" + cell + "Frontside: " + link("5") +
                   "DigiCD: " + link("8") + next + "</table>"),
             "T\x01"
             "5\x01\x01\x01"
             "8\x01"},
            {"a type word before the previous scan's link is passed over",
             Table("<strong>T</strong>" + cell + "Inlay Front: " + link("5") + next + "</table>"),
             "T\x01"
             "5\x01\x01\x01\x01"},
            {"no view link after a type word: empty, and no later scan",
             Table("<strong>T</strong>" + cell +
                   "Front: <a href=\"http://elsewhere/view.php?uid=1"
                   "&category=audio\">x</a> Inlay: <b>none</b>" +
                   next + "</table>") +
                 CoverTable(host, "U", {"", "2", "", ""}),
             "T\x01\x01\x01\x01\x01"
             "U\x01\x01"
             "2\x01\x01\x01"},
            {"no category after the id within the cover: empty field",
             Table("<strong>T</strong>" + cell + "Front: " + "<a href=\"http://" + host +
                   "/view.php?uid=77\">x</a>" + next + "</table>") +
                 CoverTable(host, "U", {"2", "", "", ""}),
             "T\x01\x01\x01\x01\x01"
             "U\x01"
             "2\x01\x01\x01\x01"},
            {"the id runs up to the first category, wherever it stands in the cover",
             Table("<strong>T</strong>" + cell + "Front: " + "<a href=\"http://" + host +
                   "/view.php?uid=77\">" + std::string(20, 'x') + "</a> Back: " + link("9") + next +
                   "</table>"),
             "T\x01"
             "77\">" +
                 std::string(20, 'x') + "</a> Back: <a href=\"http://" + host +
                 "/view.php?uid=9\x01\x01"
                 "9\x01\x01"},
            {"category right at the id's start gives an empty field",
             Table("<strong>T</strong>" + cell + "Front: " + "<a href=\"http://" + host +
                   "/view.php?uid=category=audio\">x</a> CD: " + link("4") + next + "</table>"),
             "T\x01\x01\x01\x01"
             "4\x01"},
            {"a next cell only in the next cover ends the list",
             Table("<strong>T</strong>" + cell + "Front: " + link("1") + "</table>\n") +
                 CoverTable(host, "U", {"2", "", "", ""}),
             "T\x01"},
            {"a title that runs into the next cover ends the list",
             CoverTable(host, "One", {"1", "", "", ""}) + Table("<strong>Two") +
                 CoverTable(host, "Three", {"3", "", "", ""}),
             "One\x01"
             "1\x01\x01\x01\x01"},
        };
        // None of these pages has a next-page marker, so the address must stay empty however badly
        // the covers are broken.
        for (const CoverCase& c : cases) {
            ListOutputs out = List(host, ListPage(c.covers));
            ExpectRequestReset(out);
            EXPECT_EQ(out.coverList, c.expected) << c.name << " / " << host;
            EXPECT_EQ(out.url, "") << c.name;
        }
    }
}

// A table marker at index 0 counts as not found, and the search goes on to the next one. Tests
// that pass a bare cover must therefore put at least one character ahead of it.
TEST(CoverListParserTest, TableMarkerAtTheFirstCharacterIsNotSeen) {
    std::string page = CoverTable(kHost16, "Hidden", {"1", "", "", ""}) +
                       CoverTable(kHost16, "Seen", {"2", "", "", ""});
    EXPECT_EQ(List(kHost16, page).coverList,
              "Seen\x01"
              "2\x01\x01\x01\x01");
    // A single blank moves the first table to index 1, which is enough for it to be read.
    EXPECT_EQ(List(kHost16, " " + page).coverList,
              "Hidden\x01"
              "1\x01\x01\x01\x01"
              "Seen\x01"
              "2\x01\x01\x01\x01");
}

// The link stands once before and once after the covers; neither search may consume or cut off
// what the other needs.
TEST(CoverListParserTest, NextPageAndCoversAreIndependent) {
    std::string covers = CoverTable(kHost30, "A", {"1", "2", "3", "4"});
    for (const std::string& page : {ListPage(NextPageLink(kHost30, "2") + covers),
                                    ListPage(covers, NextPageLink(kHost30, "2"))}) {
        ListOutputs out = List(kHost30, page, "x");
        EXPECT_EQ(out.url, ListAddress(kHost30, "X") + "2");
        EXPECT_EQ(out.coverList,
                  "A\x01"
                  "1\x01"
                  "2\x01"
                  "3\x01"
                  "4\x01");
    }
}

// Worked for 16 characters: the marker is 16 + 26 = 42, the id starts 4 further on, past "uid=",
// at 46, and the look-back is 42 + 23 = 65. For 30 characters the marker is 56, giving 60 and 79.
TEST(CoverListParserTest, ViewLinkDistancesFollowTheHostName) {
    // Marker "<a href=\"http://" + host + "/view.php?": 26 more than the host.
    using Site16 = HeronSite<testing::kHost16>;
    using Site30 = HeronSite<testing::kHost30>;
    EXPECT_EQ(Site16::kViewLink.size(), 42u);
    EXPECT_EQ(Site16::kScanIdOffset, 46u);
    EXPECT_EQ(Site16::kViewLinkLookBack, 65u);
    EXPECT_EQ(Site30::kScanIdOffset, 60u);
    EXPECT_EQ(Site30::kViewLinkLookBack, 79u);
}

// Pins the look-back to the character. In the first case "Front" begins exactly that far from the
// start of the link before it and takes id 11; in the second a single "-" pushes it one too far,
// so the search starts inside that link and finds 22 instead.
TEST(CoverListParserTest, LinkIsFoundAtMostTheLookBackBeforeTheTypeWord) {
    for (const std::string& host : kHosts) {
        // A link with a two-character id is exactly marker length + 23 long,
        // so a type word right after it stands at the farthest point.
        std::string near = ViewLinkHtml(host, "11");
        // The cases below hit the boundary only if the link has exactly this length, so a change
        // to the link text stops the test here.
        ASSERT_EQ(near.size(), testing::ViewLinkLookBack(host));
        std::string later = ViewLinkHtml(host, "22") + "x</a>";
        const std::string cell = "<td height=20 colspan=2 align=left>";
        const std::string next = "<td width=120 height=23 align=right>";
        struct {
            std::string scans;
            std::string expected;
        } cases[] = {
            {near + "Front" + later,
             "T\x01"
             "11\x01\x01\x01\x01"},
            {near + "-Front" + later,
             "T\x01"
             "22\x01\x01\x01\x01"},
            {near + "Front" + ViewLinkHtml(host, "33") + "Back",
             "T\x01"
             "11\x01\x01"
             "33\x01\x01"},
            // The link that the look-back finds stands before "Front", so
            // "Inlay" is looked for from that link on, not from past "Front",
            // and takes the same link.
            {"<a href=\"http://" + host + "/view.php?uid=1&categoryInlay Front",
             "T\x01"
             "1\x01"
             "1\x01\x01\x01"},
        };
        // In the last case, for the 16-character host, "Front" stands 42 + 14 + 6 = 62 characters
        // after the link's start, within the 65 allowed. "Inlay" lies behind "Front" but after
        // that link, so it is still found and yields id 1 again.
        for (const auto& c : cases) {
            std::string page =
                ListPage(Table("<strong>T</strong>" + cell + c.scans + next + "</table>"));
            EXPECT_EQ(List(host, page).coverList, c.expected) << c.scans;
        }
    }
}

// For 70 characters the look-back is 70 + 26 + 23 = 119, so subtracting it from an early position
// without a lower limit would run off the front of the page.
TEST(CoverListParserTest, LookBackNeverReachesBeforeTheCover) {
    // With a long host the look-back point of an early type word lies before
    // the cover's table, here before the page itself; a link up there belongs
    // to no scan of this cover.
    const std::string host(70, 'h');
    std::string cover = Table(
        "<strong>T</strong><td height=20 colspan=2 align=left>Front: " + ViewLinkHtml(host, "5") +
        "x</a><td width=120 height=23 align=right>" + "</table>");
    // The blank keeps the table off index 0, where it would not be seen.
    EXPECT_EQ(List(host, " " + cover).coverList,
              "T\x01"
              "5\x01\x01\x01\x01");
    // Its id, 0, must not turn up in the record. This text also keeps the table off index 0, so no
    // blank is needed.
    std::string before = ViewLinkHtml(host, "0") + "x</a>\n";
    EXPECT_EQ(List(host, before + cover).coverList,
              "T\x01"
              "5\x01\x01\x01\x01");
}

// Like List, but the list buffer holds exactly five times the page plus the closing NUL, the most
// that a page's records may need. It scales with the page, where List's buffer is fixed.
ListOutputs ListWithRoom(const std::string& host, const std::string& page) {
    return CallList(
        [&](const char* text, const char* first, char* coverList, char* url, std::int32_t* verb,
            char* headers, char* body, std::int32_t* auxValue) {
            return ParseCoverList(host, text, first, coverList, url, verb, headers, body, auxValue);
        },
        page.c_str(), "a", 5 * page.size() + 1);
}

TEST(CoverListParserTest, CoversNeverShareTheirPieces) {
    // Many covers before one scan cell that only the last could own: each
    // cover is read up to the next one, so the first already lacks its end.
    std::string covers;
    for (int i = 0; i < 200; ++i) {
        covers += Table("<strong>T" + std::to_string(i) + "</strong>");
    }
    // The scan cell, the link, the next cell and </table> appear once, after all 200 titles, so
    // only T199 has them before another table begins.
    covers += "<td height=20 colspan=2 align=left>Front: " + ViewLinkHtml(kHost16, "1") +
              std::string(5000, 'x') + "<td width=120 height=23 align=right></table>";
    std::string page = ListPage(covers);
    ListOutputs out = ListWithRoom(kHost16, page);
    // T0's title is written before its missing scan cell is noticed, and that ends the list, so
    // none of the other 199 titles appears.
    EXPECT_EQ(out.coverList, "T0\x01");
}

TEST(CoverListParserTest, CoverListStaysWithinFiveTimesThePage) {
    // The worst a cover can do: every type word inside one long id, so that
    // all four scans find the same link and copy the same id.
    std::string id = "FrontInlayBackCD" + std::string(3000, 'x');
    // The type words start 46, 51, 56 and 60 characters after the link's start, all within the
    // look-back of 65 for this host, so each of them leads back to the same link.
    std::string cover =
        Table("<strong>T</strong><td height=20 colspan=2 align=left>" + ViewLinkHtml(kHost16, id) +
              "<td width=120 height=23 align=right>" + "</table>");
    std::string page = ListPage(cover + cover);
    ListOutputs out = ListWithRoom(kHost16, page);
    // The id has 3016 characters, so a record takes 2 + 4 * 3017 = 12070 and the two together
    // 24140. The page holds the id twice, so five times its length is over 30160 and the bound
    // holds.
    std::string record = "T\x01" + id + "\x01" + id + "\x01" + id + "\x01" + id + "\x01";
    EXPECT_EQ(out.coverList, record + record);
    // The added 1 on each side is the closing NUL, which needs room in the buffer as well.
    EXPECT_LE(out.coverList.size() + 1, 5 * page.size() + 1);
}

}  // namespace
}  // namespace heron
