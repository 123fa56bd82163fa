/*
 * Runs ReadLyricsPage in process on small made-up pages and compares its result and output texts
 * with tables of expected values. One table covers which kind of page wins when several markers
 * are present; the others cover redirect targets, print pages and result lists in detail. Parse
 * makes the call for all of them, while the builders in plover_pages.h wrap a row's body in the
 * headers and markers that steer the parser into the wanted branch. Expected texts are raw: HTML
 * entities and inner tags stay as the page has them.
 */
#include <gtest/gtest.h>

#include <string>

#include "lyrics_checks.h"
#include "plover_lyrics.h"
#include "plover_pages.h"
#include "plugin_hosts.h"

namespace plover {
namespace {

// The shared checks of every lyrics plug-in, and this site's pages.
using namespace plugins::testsupport;
using namespace plover::testing;

// The host's length counts towards the room because each listed address repeats the host name in
// front of the link's target.
const UrlRoom kUrlRoom{std::string(PLOVER_HOST).size(), 19, 1};
const std::string kRoot = "http://" PLOVER_HOST "/";
const std::string kPrint = "http://" PLOVER_HOST "/print.php?";
const std::string kIndex = "http://" PLOVER_HOST "/index.php?";

// The page goes over as a C string, so the parser sees it up to its first NUL. Lists are allowed
// unless a test says otherwise.
LyricsResult Parse(const std::string& page, bool allowList = true) {
    return CallGetLyrics(ReadLyricsPage, page.c_str(), allowList);
}

class PloverOutcomeTest : public ::testing::TestWithParam<OutcomeCase> {};

// Rows that stop after the two flags leave the expected texts at their defaults, so a page that
// yields nothing needs no more columns.
TEST_P(PloverOutcomeTest, GivesTheRowsResultAndOnlyItsOutputs) {
    const OutcomeCase& c = GetParam();
    ExpectOutcome(Parse(c.page, c.allowList), c);
}

// Addresses in a list are separated by \x01, with none after the last. The "&amp;" stays as it
// stands in the link. Each \x01 ends its literal, since a hex escape would take in hex digits that
// follow it directly.
const std::string kResultsUrl =
    kPrint + "lyrics=11&amp;x=1\x01" + kPrint + "lyrics=22\x01" + kIndex + "search=love&page=2";
// PrintPage adds no "</font>", so the lyrics never end. The heading has been read by then and is
// still expected in the outputs, but the lyrics stay empty, even the line "x" that has its break.
const std::string kPrintWithoutEnd =
    PrintPage("<b>A<br>B<br>C</b><br><font class=\"capitalFont\">x<br />\ny");

// In the order in which the parser tests them: the first that matches decides.
INSTANTIATE_TEST_SUITE_P(
    Rows, PloverOutcomeTest,
    ::testing::Values(
        OutcomeCase{"Redirect", kSongRedirect, true, false, "", "", "", "",
                    kPrint + "lyrics=1234&artist=Band"},
        OutcomeCase{"RedirectWithoutLocation", "HTTP/1.1 302 Found\r\n\r\n", true, false},
        // "302 Found" anywhere, even in the body of a print page, makes a redirect.
        OutcomeCase{"RedirectWinsOverPrintPage", kPrintPage + "302 Found", true, false},
        OutcomeCase{"RedirectWinsOverPrintPageWithLocation",
                    kPrintPage + "302 Found Location: index.php?search=x\r\n", true, false, "", "",
                    "", "", kRoot + "index.php?search=x"},
        OutcomeCase{"RedirectWinsOverResults", ResultsPage("302 Found"), true, false},
        OutcomeCase{"PrintPageWithoutHeading", PrintPage("no bold text"), true, false},
        OutcomeCase{"PrintPageWithoutLyrics", PrintPage("<b>A<br>B<br>C</b><br>no lyrics"), true,
                    true, "A", "B", "C"},
        OutcomeCase{"PrintPageWithUnclosedLyrics", kPrintWithoutEnd, true, false, "A", "B", "C"},
        OutcomeCase{"PrintPage", kPrintPage, false, true, kPrintArtist, kPrintAlbum, kPrintTitle,
                    kPrintLyrics},
        OutcomeCase{"PrintPageWinsOverResults", kPrintPage + kResultsMarker, true, true,
                    kPrintArtist, kPrintAlbum, kPrintTitle, kPrintLyrics},
        OutcomeCase{"ResultsAllowed", kResultsPage, true, false, "", "", "", "", kResultsUrl},
        OutcomeCase{"ResultsNotAllowed", kResultsPage, false, false},
        OutcomeCase{"OtherPage", kHeaderBlock + "<html>hello</html>", true, false},
        OutcomeCase{"EmptyPage", "", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Redirect targets.
struct RedirectCase {
    const char* name;
    // The whole page, not just the target, so that rows can also break the header lines
    // themselves.
    std::string page;
    // Empty where the target has no known form or its line has no end.
    std::string url;
};

class PloverRedirectTest : public ::testing::TestWithParam<RedirectCase> {};

TEST_P(PloverRedirectTest, TurnsTheTargetIntoTheFollowUpAddress) {
    const RedirectCase& c = GetParam();
    // With lists not allowed, a search target must still be followed: the redirect branch returns
    // before allowList is tested.
    const LyricsResult result = Parse(c.page, false);
    EXPECT_FALSE(result.found);
    EXPECT_EQ(result.url, c.url);
    // The joined text is empty only if all four outputs are, so one comparison covers them.
    EXPECT_EQ(result.artist + result.album + result.title + result.lyrics, "");
    ExpectBareGet(result);
}

// The shortest song target has 10 + 6 = 16 characters. "index.php?lyr" has 13 and fails on length;
// "index.php?search" has 16 and passes that test, but its last six characters are not "lyrics",
// and without the "=" it is no search target either. For an empty target the line holds just the
// CR, which is dropped. A target line ending in a bare LF loses a real character instead:
// "lyrics12" becomes "lyrics1".
INSTANTIATE_TEST_SUITE_P(
    Targets, PloverRedirectTest,
    ::testing::Values(
        RedirectCase{"SongPageBecomesItsPrintPage", RedirectTo("index.php?lyrics4711"),
                     kPrint + "lyrics4711"},
        RedirectCase{"SongTargetOfExactlySixteen", RedirectTo("index.php?lyrics"),
                     kPrint + "lyrics"},
        // Only the six characters after the first ten are looked at.
        RedirectCase{"AnyTenCharactersBeforeTheWord", RedirectTo("elsewhere/lyrics/9"),
                     kPrint + "lyrics/9"},
        RedirectCase{"SearchTargetKeptWhole", RedirectTo("index.php?search=love+me"),
                     kRoot + "index.php?search=love+me"},
        RedirectCase{"AbsoluteAddressYieldsNothing",
                     RedirectTo("http://" PLOVER_HOST "/index.php?lyrics=1"), ""},
        RedirectCase{"ShortTargetYieldsNothing", RedirectTo("index.php?lyr"), ""},
        RedirectCase{"SearchWordCutShortYieldsNothing", RedirectTo("index.php?search"), ""},
        RedirectCase{"EmptyTargetYieldsNothing", RedirectTo(""), ""},
        RedirectCase{"FirstLocationCounts",
                     "HTTP/1.1 302 Found\r\nLocation: index.php?lyrics1\r\n"
                     "Location: index.php?search=2\r\n\r\n",
                     kPrint + "lyrics1"},
        // The line's last character before the LF is taken for its CR.
        RedirectCase{"CharacterBeforeTheLineFeedIsLeftOut",
                     "HTTP/1.1 302 Found\nLocation: index.php?lyrics12\n\n", kPrint + "lyrics1"},
        // Without a line end the target is cut off by the end of the page.
        RedirectCase{"TargetWithoutLineFeedYieldsNothing",
                     "HTTP/1.1 302 Found\r\nLocation: index.php?lyrics1234", ""},
        RedirectCase{"LocationAtTheVeryEnd", "HTTP/1.1 302 Found\r\nLocation: ", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Print pages: the heading lines and the line rule with its dropped character.
struct PrintCase {
    const char* name;
    // Goes between the body tags of PrintPage, so the header block and the print marker always
    // stand before it.
    std::string body;
    // True also for a heading without lyrics; ReadPrintPage returns false when there is no "<b>"
    // at all or when the lyrics have no end marker.
    bool found;
    std::string artist{}, album{}, title{}, lyrics{};
};

class PloverPrintTest : public ::testing::TestWithParam<PrintCase> {};

TEST_P(PloverPrintTest, ReadsHeadingAndLyrics) {
    const PrintCase& c = GetParam();
    ExpectOutputs(Parse(PrintPage(c.body), true), c.found, c.artist, c.album, c.title, c.lyrics,
                  "");
}

// The first two lines end at "<br>", the third at "</b><br>". A title read up to "<br>" alone
// would take in the "</b>".
const std::string kHeading = "<b>A<br>B<br>C</b><br>";
// Closes the block itself, so text a row adds behind the result lies outside the lyrics.
std::string Lyrics(const std::string& block) {
    return kHeading + "<font class=\"capitalFont\">" + block + "</font>";
}

// A line that ends in "<br />" loses its last character, whatever it is, and the break becomes
// "\par". One blank follows before the next text, so two breaks in a row give "\par\par two". The
// last line has no break and keeps even a trailing blank. In the last row the missing "</b><br>"
// leaves the title empty, but the page still counts as found because no lyrics block was begun.
INSTANTIATE_TEST_SUITE_P(
    Pages, PloverPrintTest,
    ::testing::Values(
        PrintCase{"BlankBeforeBreakGoes", Lyrics("one <br />\ntwo"), true, "A", "B", "C",
                  "one\\par two"},
        PrintCase{"WithoutBlankTheLastLetterGoes", Lyrics("one<br />\ntwo"), true, "A", "B", "C",
                  "on\\par two"},
        PrintCase{"EmptyLineJoinsTheTokens", Lyrics("one <br />\n<br />\ntwo"), true, "A", "B", "C",
                  "one\\par\\par two"},
        PrintCase{"BlockBeginningWithABreak", Lyrics("<br />\nfirst"), true, "A", "B", "C",
                  "\\par first"},
        PrintCase{"LastLineCopiedWhole", Lyrics("a <br />\nlast line "), true, "A", "B", "C",
                  "a\\par last line "},
        PrintCase{"OneLineWithoutBreak", Lyrics("only line"), true, "A", "B", "C", "only line"},
        PrintCase{"BreakAfterTheBlockIsNotLyrics", Lyrics("a ") + "<br />\nb", true, "A", "B", "C",
                  "a "},
        PrintCase{"HeadingIsTheFirstBoldText",
                  "<b>Band &amp; Co<br>Album<br>Title</b><br><b>later</b><br>", true,
                  "Band &amp; Co", "Album", "Title", ""},
        // No "<br>" after the "<b>": the artist stays empty and the album runs
        // from 4 characters after the start of the page to the first "<br>".
        PrintCase{"NoLineBreakAfterTheBold", "x<br>y<b>Band Album Title</b>", true, "",
                  kHeaderBlock.substr(4) + "<html><head>" + kPrintMarker + "</head><body>\nx", "",
                  ""},
        PrintCase{"NoThirdLineEnd", "<b>A<br>B<br>C</b>", true, "A", "B", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Pages of search results.
struct ResultsCase {
    const char* name;
    // Stands behind the results marker, where the parser starts to look for links.
    std::string body;
    // The complete list, songs first and the next page last, separated by \x01.
    std::string url;
};

class PloverResultsTest : public ::testing::TestWithParam<ResultsCase> {};

TEST_P(PloverResultsTest, ListsPrintPagesAndTheNextPage) {
    const ResultsCase& c = GetParam();
    // Kept in a variable because the check needs the page's length as well as its result: the room
    // for the list depends on it.
    const std::string page = ResultsPage(c.body);
    // Within the documented room, also where one link runs over the next.
    ExpectList(Parse(page, true), c.url, page.size(), kUrlRoom);
}

// Left open on purpose: rows add the rest of the target and decide whether a tag close follows.
// With "=1\">" behind it the target is "lyrics=1".
const std::string kSongMarker = "<a href=\"index.php?lyrics";

// With no song read, the search for the next page starts at the results marker; otherwise it
// starts at the last song read. In the shared tag close row the second song link begins 25 + 2 +
// 50 = 77 characters after the first, far enough to be read as a song of its own although the
// first target already runs across it. In the last row the unclosed song is not counted, so the
// search starts at the first song and still meets the next-page link.
INSTANTIATE_TEST_SUITE_P(
    Lists, PloverResultsTest,
    ::testing::Values(
        ResultsCase{
            "SongsAndNextPage",
            SongLink("lyrics=1", "a") + SongLink("lyrics=2", "b") + NextPageLink("search=x&p=2"),
            kPrint + "lyrics=1\x01" + kPrint + "lyrics=2\x01" + kIndex + "search=x&p=2"},
        ResultsCase{"NextPageAlone", NextPageLink("search=x&p=2"), kIndex + "search=x&p=2"},
        ResultsCase{"SongsWithoutNextPage", SongLink("lyrics=1", "a") + SongLink("lyrics=2", "b"),
                    kPrint + "lyrics=1\x01" + kPrint + "lyrics=2"},
        ResultsCase{"SingleSong", SongLink("lyrics=1", "a"), kPrint + "lyrics=1"},
        ResultsCase{"NoLinks", "nothing here", ""},
        // 25-character marker and 6 more characters: the next begins 31 on.
        ResultsCase{"SongFewerThan50AfterThePreviousIsPassedOver",
                    kSongMarker + "=1\">a</" + kSongMarker + "=2\">b</a>" + std::string(60, ' '),
                    kPrint + "lyrics=1"},
        // The next-page link is looked for after the last song read only.
        ResultsCase{
            "NextPageBeforeTheLastSongIsNotSeen",
            SongLink("lyrics=1", "a") + NextPageLink("search=x&p=2") + SongLink("lyrics=2", "b"),
            kPrint + "lyrics=1\x01" + kPrint + "lyrics=2"},
        ResultsCase{"NextPageWithoutTagCloseIsLeftOut",
                    SongLink("lyrics=1", "a") + "]&nbsp;&nbsp;<a href=\"index.php?search=x",
                    kPrint + "lyrics=1"},
        // A song link without a tag close ends the songs; the next page is then
        // looked for after the last song read.
        // One tag close after two song links and the next-page link: each
        // target runs up to it.
        ResultsCase{"SharedTagClose",
                    kSongMarker + "=1" + std::string(50, '-') + kSongMarker + "=2" +
                        std::string(50, '-') + "]&nbsp;&nbsp;<a href=\"index.php?search=3\">",
                    kPrint + "lyrics=1" + std::string(50, '-') + kSongMarker + "=2" +
                        std::string(50, '-') + "]&nbsp;&nbsp;<a href=\"index.php?search=3\x01" +
                        kPrint + "lyrics=2" + std::string(50, '-') +
                        "]&nbsp;&nbsp;<a href=\"index.php?search=3\x01" + kIndex + "search=3"},
        ResultsCase{"SongWithoutTagCloseEndsTheSongs",
                    SongLink("lyrics=1", "a") + NextPageLink("search=x&p=2") + kSongMarker + "=2",
                    kPrint + "lyrics=1\x01" + kIndex + "search=x&p=2"}),
    [](const auto& info) { return std::string(info.param.name); });

// ResultsPage puts its body behind the marker, so this page is put together by hand to get a song
// link in front of it. Such a link, in a menu for instance, must not enter the list.
TEST(PloverResultsTest, SongLinksBeforeTheResultsMarkerAreNotListed) {
    const std::string page = kHeaderBlock + SongLink("lyrics=0", "menu") + kResultsMarker +
                             "x</b>\"<br>" + SongLink("lyrics=1", "a");
    EXPECT_EQ(Parse(page).url, kPrint + "lyrics=1");
}

}  // namespace
}  // namespace plover
