#include <gtest/gtest.h>

#include <string>

#include "linnet_lyrics.h"
#include "linnet_pages.h"
#include "lyrics_checks.h"
#include "plugin_hosts.h"

namespace linnet {
namespace {

// The shared checks of every lyrics plug-in, and this site's pages.
using namespace plugins::testsupport;
using namespace linnet::testing;

const UrlRoom kUrlRoom{std::string(LINNET_HOST).size(), 9, 0};
const std::string kBase = "http://" LINNET_HOST "/";
const std::string kNothingFoundMarker = "<span class=\"redhead\">Nothing found.</span>";

LyricsResult Parse(const std::string& page, bool allowList = true) {
    return CallGetLyrics(ReadLyricsPage, page.c_str(), allowList);
}

class LinnetOutcomeTest : public ::testing::TestWithParam<OutcomeCase> {};

TEST_P(LinnetOutcomeTest, GivesTheRowsResultAndOnlyItsOutputs) {
    const OutcomeCase& c = GetParam();
    ExpectOutcome(Parse(c.page, c.allowList), c);
}

const std::string kThreeMatches = kBase + "search.html?id=101\x01" + kBase +
                                  "search.html?id=202\x01" + kBase + "search.html?id=303";

// In the order in which the parser tests them: the first that matches decides.
INSTANTIATE_TEST_SUITE_P(
    Rows, LinnetOutcomeTest,
    ::testing::Values(
        OutcomeCase{"NoMatchWinsOverList", kListPage + kNothingFoundMarker, true, false},
        OutcomeCase{"NoMatchWinsOverSong", kSongPage + kNothingFoundMarker, true, false},
        OutcomeCase{"ListNotAllowed", kListPage, false, false},
        OutcomeCase{"ListAllowed", kListPage, true, false, "", "", "", "", kThreeMatches},
        OutcomeCase{"ListWithoutReadableEntry", kHeaderBlock + kListMarker + "no rows", true,
                    false},
        OutcomeCase{"ListMarkerWinsOverSong", kSongPage + kListMarker, false, false},
        OutcomeCase{"SongPage", kSongPage, true, true, kSongArtist, kSongAlbum, kSongTitle,
                    kSongLyrics},
        OutcomeCase{"SongPageListNotAllowed", kSongPage, false, true, kSongArtist, kSongAlbum,
                    kSongTitle, kSongLyrics},
        OutcomeCase{"UnknownPage", kHeaderBlock + "<html>hello</html>", true, true},
        OutcomeCase{"EmptyPage", "", true, true},
        // Only the first page of matches is a list; any later one is read as a song page.
        OutcomeCase{"LaterListPageIsASongPage",
                    kHeaderBlock +
                        "<span class=\"head\">&nbsp;&nbsp;&nbsp;&nbsp;Page 2, matches 26..50" +
                        MatchRow("101", "First"),
                    true, true}),
    [](const auto& info) { return std::string(info.param.name); });

// List pages: the entries that the list rule reads.
struct ListCase {
    const char* name;
    std::string rows;
    std::string url;
};

class LinnetListTest : public ::testing::TestWithParam<ListCase> {};

TEST_P(LinnetListTest, BuildsTheItemList) {
    const ListCase& c = GetParam();
    const std::string page = kHeaderBlock + kListMarker + c.rows;
    // Within the documented room, also where one link runs over the next.
    ExpectList(Parse(page, true), c.url, page.size(), kUrlRoom);
}

const std::string kEntry = "<td><a class=\"link\" href=\"search.html?id=";

INSTANTIATE_TEST_SUITE_P(
    Entries, LinnetListTest,
    ::testing::Values(
        ListCase{"SingleEntryHasNoSeparator", MatchRow("7", "x"), kBase + "search.html?id=7"},
        ListCase{"TargetRunsToTheTagClose", kEntry + "9&amp;x=1\">t</a>" + std::string(60, ' '),
                 kBase + "search.html?id=9&amp;x=1"},
        ListCase{"MissingTagCloseEndsTheList",
                 MatchRow("1", "a") + MatchRow("2", "b") + kEntry + "3 no close",
                 kBase + "search.html?id=1\x01" + kBase + "search.html?id=2"},
        // A 41-character marker and 6 more characters: the next begins 47 on.
        ListCase{"EntryFewerThan50AfterThePreviousIsPassedOver",
                 kEntry + "1\">a</" + kEntry + "2\">b</a>" + std::string(60, ' '),
                 kBase + "search.html?id=1"},
        ListCase{"Entry50AfterThePreviousIsRead",
                 kEntry + "1\">ab</a>" + kEntry + "2\">b</a>" + std::string(60, ' '),
                 kBase + "search.html?id=1\x01" + kBase + "search.html?id=2"},
        // The step lands beyond the end of the page: the list ends there.
        ListCase{"StepPastTheEndEndsTheList", kEntry + "5\">", kBase + "search.html?id=5"},
        // One tag close after several markers: each target runs up to it.
        ListCase{"SharedTagClose",
                 kEntry + "1" + std::string(50, '-') + kEntry + "2" + std::string(50, '-') + "\">",
                 kBase + "search.html?id=1" + std::string(50, '-') + kEntry + "2" +
                     std::string(50, '-') + "\x01" + kBase + "search.html?id=2" +
                     std::string(50, '-')}),
    [](const auto& info) { return std::string(info.param.name); });

// Song pages: the field rule and the line rule on the site's markers.
struct SongCase {
    const char* name;
    std::string body;
    std::string artist{}, album{}, title{}, lyrics{};
};

class LinnetSongTest : public ::testing::TestWithParam<SongCase> {};

TEST_P(LinnetSongTest, ReadsTheFields) {
    const SongCase& c = GetParam();
    ExpectOutputs(Parse(kHeaderBlock + c.body, true), true, c.artist, c.album, c.title, c.lyrics,
                  "");
}

const std::string kArtist = "<a class=\"head\" href=\"search.html?band=B\">Band</a>";
const std::string kTitle = ", &quot;Title&quot;</span>";
const std::string kAlbum = "<a class=\"link\" href=\"search.html?band=B&album=A\">Album</a>";
std::string Lyrics(const std::string& block) {
    return "<span class=\"text\"><br>" + block;
}

INSTANTIATE_TEST_SUITE_P(
    Fields, LinnetSongTest,
    ::testing::Values(
        SongCase{"AllFields", kArtist + kTitle + kAlbum + Lyrics("one</span>"), "Band", "Album",
                 "Title", "one"},
        // Without the artist link the cursor stays at the start of the page.
        SongCase{"NoArtistLink", "<b>Band</a>" + kTitle + kAlbum + Lyrics("one</span>"), "",
                 "Album", "Title", "one"},
        SongCase{"NoTitle", kArtist + " - Title" + kAlbum + Lyrics("one</span>"), "Band", "Album",
                 "", "one"},
        SongCase{"NoAlbum", kArtist + kTitle + Lyrics("one</span>"), "Band", "", "Title", "one"},
        SongCase{"NoLyricsStart", kArtist + kTitle + kAlbum + "<span>one</span>", "Band", "Album",
                 "Title", ""},
        SongCase{"NoLyricsEnd", kArtist + kTitle + kAlbum + Lyrics("one<br />\ntwo"), "Band",
                 "Album", "Title", ""},
        SongCase{"EntitiesAndTagsStay",
                 "<a class=\"head\" href=\"search.html?band=B\">A &amp; B</a>, &quot;It&#39;s "
                 "&lt;x&gt;&quot;</span>" +
                     Lyrics("<b>bold</b> &amp; more</span>"),
                 "A &amp; B", "", "It&#39;s &lt;x&gt;", "<b>bold</b> &amp; more"},
        SongCase{"OneLineWithoutBreak", Lyrics("just one line</span>"), "", "", "",
                 "just one line"},
        SongCase{"TwoLinesWithLineFeed", Lyrics("first<br />\nsecond</span>"), "", "", "",
                 "first\\par second"},
        SongCase{"BreakAtTheEndOfTheBlock", Lyrics("first<br />\n</span>"), "", "", "",
                 "first\\par "},
        // The dropped character is the "<" of the end marker.
        SongCase{"BreakRightBeforeTheEnd", Lyrics("first<br /></span>"), "", "", "", "first\\par "},
        SongCase{"CrLfKeepsTheLineFeed", Lyrics("first<br />\r\nsecond<br />\r\nthird</span>"), "",
                 "", "", "first\\par \nsecond\\par \nthird"},
        SongCase{"EmptyLinesStay", Lyrics("a<br />\n<br />\nb</span>"), "", "", "",
                 "a\\par \\par b"},
        SongCase{"BreakAfterTheBlockIsNotLyrics", Lyrics("a</span><br />\nb"), "", "", "", "a"},
        SongCase{"EmptyBlock", Lyrics("</span>"), "", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinnetSongTest, FieldsAreCopiedByteForByte) {
    // Bytes above 0x7f, control characters and blanks are not touched.
    const std::string page =
        "<a class=\"head\" href=\"search.html?band=x\"> \xe9t\xe9\t </a>, "
        "&quot;\x01\x7f&quot;</span>";
    const LyricsResult result = Parse(page);
    EXPECT_EQ(result.artist, " \xe9t\xe9\t ");
    EXPECT_EQ(result.title, "\x01\x7f");
}

}  // namespace
}  // namespace linnet
