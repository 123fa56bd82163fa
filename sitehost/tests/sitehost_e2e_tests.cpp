// The built sitehost run as a user runs it, against a fake site on loopback:
// the scripted test server replays saved pages of each site, and
// --connect-to sends the plug-ins' requests there. Each case checks what the
// program printed, what went over the wire and the exit status.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "http_test_server.h"
#include "plugin_hosts.h"
#include "program_run.h"
#include "scratch_folder.h"
#include "site_pages.h"

namespace arvendel::sitehost::testing {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;
using testsupport::HttpResponse;
using testsupport::HttpTestServer;
using testsupport::ReadBytes;
using testsupport::ScratchFolder;
using testsupport::WriteBytes;

namespace fs = std::filesystem;

// GoogleTest builds a new fixture for each test, so the server's queue, its record of requests and
// the scratch folder start fresh there. Within one test they carry over from run to run, which is
// why later request counts include the earlier runs' requests.
class SiteHostRun : public ::testing::Test {
  protected:
    // sitehost with `arguments`, every site's host routed to the server.
    ProgramRun Run(std::vector<std::string> arguments) {
        // The options go in front of the command, so a test's own arguments keep their order and
        // may end in an option under test. Only port 80 of the named hosts is routed; a new site
        // used in these tests needs its host in this list, or its requests would not be sent to
        // the server.
        for (const char* host : {LINNET_HOST, PLOVER_HOST, HERON_HOST, "overrun.example"}) {
            arguments.insert(arguments.begin(),
                             {"--connect-to", std::string(host) + ":80:127.0.0.1:" +
                                                  std::to_string(server_.port())});
        }
        return RunProgram(SITEHOST_PATH, arguments);
    }
    // For commands that need no site, such as info and parse, and for arguments refused as wrong
    // usage: they run without any --connect-to in front of them.
    ProgramRun RunOffline(const std::vector<std::string>& arguments) {
        return RunProgram(SITEHOST_PATH, arguments);
    }

    // The request line of every request the server received.
    std::vector<std::string> RequestLines() const {
        // Gives the requests of the whole test so far in the order the server holds them, not just
        // those of the last run. A request without a line end would be returned whole, since
        // substr then takes everything.
        std::vector<std::string> lines;
        for (const std::string& request : server_.Requests()) {
            lines.push_back(request.substr(0, request.find("\r\n")));
        }
        return lines;
    }

    std::string Path(const std::string& name) const { return (folder_.path() / name).string(); }

    HttpTestServer server_;
    ScratchFolder folder_;
};

// The text output of linnet_song.html, whether it is fetched directly or reached through a list.
// The accented letter comes from kTextEAcute because text output depends on the platform. The last
// newline belongs to the text output: the JSON form of the same lyrics ends at "shine for me".
const std::string kLinnetSong =
    "artist: The Band\n"
    "album: Rails\n"
    "title: Night Train\n"
    "lyrics:\n"
    "The night train runs\n"
    "over hills and sea\n"
    "and Caf" +
    std::string(kTextEAcute) +
    " lights\n"
    "shine for me\n";

// The request that the arguments "Band" and "Train" lead to: the artist goes into `band`, the
// title into `song`, and `album` stays empty.
const std::string kLinnetSearch =
    "GET /search.html?band=Band&album=&song=Train&match=perfect HTTP/1.0";

// The exports are expected in alphabetical order with one blank between them, so a new export of a
// plug-in has to be put at its sorted place here. Nothing is queued on the server, because info
// takes all it prints from the plug-in itself.
TEST_F(SiteHostRun, InfoNamesTheKindHostVersionAndExports) {
    struct Case {
        const char* path;
        const char* kind;
        const char* host;
        const char* exports;
    };
    const Case cases[] = {
        {WSL_LINNET_PATH, "lyrics", LINNET_HOST,
         "GetHost GetLibVersion GetLyrics GetLyricsRequest"},
        {WSL_PLOVER_PATH, "lyrics", PLOVER_HOST,
         "GetHost GetLibVersion GetLyrics GetLyricsRequest"},
        {WCC_HERON_PATH, "covers", HERON_HOST,
         "GetHost GetImageRequest GetImageURL GetLibVersion GetListCoversRequest "
         "GetSearchCoversRequest ListCovers Login Logout SearchCovers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const ProgramRun text = RunOffline({"info", c.path});
        EXPECT_EQ(text.exitStatus, 0) << text.err;
        EXPECT_EQ(text.out, "file: " + std::string(c.path) + "\nkind: " + c.kind +
                                "\nhost: " + c.host + "\nversion: 1\nexports: " + c.exports + "\n");
        EXPECT_EQ(text.err, "");
        const ProgramRun json = RunOffline({"info", "--json", c.path});
        // The JSON is matched by its opening and by single members, so a member added further on
        // doesn't break the case, while the text output above is compared whole.
        EXPECT_EQ(json.exitStatus, 0);
        EXPECT_THAT(json.out, AllOf(StartsWith("{\n  \"command\": \"info\",\n"),
                                    HasSubstr("\"kind\": \"" + std::string(c.kind) + "\""),
                                    HasSubstr("\"host\": \"" + std::string(c.host) + "\""),
                                    HasSubstr("\"version\": 1"), HasSubstr("\"missing\": []"),
                                    HasSubstr("\"exitStatus\": 0"), HasSubstr("\"error\": null")));
    }
}

TEST_F(SiteHostRun, LyricsFromASongPage) {
    // One response is queued for two runs: the test relies on the server giving its last queued
    // response again when the --json run asks.
    server_.Enqueue({OkResponse(SavedPage("linnet_song.html"))});
    // The plug-in puts the texts into the address as they are; the blanks go
    // out escaped.
    const ProgramRun text = Run({"lyrics", WSL_LINNET_PATH, "The Band", "Night Train"});
    EXPECT_EQ(text.exitStatus, 0) << text.err;
    EXPECT_EQ(text.out, kLinnetSong);
    EXPECT_EQ(text.err, "");
    // ASSERT rather than EXPECT, because the check after it reads the first request, which would
    // not be there if nothing had arrived.
    ASSERT_THAT(RequestLines(),
                ElementsAre("GET /search.html?band=The%20Band&album=&song=Night%20Train"
                            "&match=perfect HTTP/1.0"));
    // The address and the Host header are the site's, not the local server's.
    EXPECT_THAT(server_.Requests()[0], HasSubstr("\r\nHost: " LINNET_HOST "\r\n"));

    const ProgramRun json = Run({"lyrics", "--json", WSL_LINNET_PATH, "Band", "Train"});
    EXPECT_EQ(json.exitStatus, 0) << json.err;
    // The accented letter is spelled out as the UTF-8 bytes c3 a9 instead of kTextEAcute: the JSON
    // is expected in UTF-8 whatever the platform's text output uses. The line breaks of the lyrics
    // appear as the escape \n, and no line break follows the last line.
    EXPECT_THAT(json.out,
                AllOf(HasSubstr("\"command\": \"lyrics\""),
                      HasSubstr("\"method\": \"GET\",\n      \"url\": \"http://" LINNET_HOST
                                "/search.html?band=Band&album=&song=Train&match=perfect\",\n"
                                "      \"headers\": \"\",\n      \"bodyLength\": 0,\n"
                                "      \"status\": \"HTTP/1.1 200 OK\""),
                      HasSubstr("\"song\": {\n    \"artist\": \"The Band\",\n    \"album\": "
                                "\"Rails\",\n    \"title\": \"Night Train\",\n    \"lyrics\": "
                                "\"The night train runs\\nover hills and sea\\nand Caf\xc3\xa9 "
                                "lights\\nshine for me\"\n  }"),
                      HasSubstr("\"matches\": []"), HasSubstr("\"exitStatus\": 0")));
}

TEST_F(SiteHostRun, ListOfMatchesIsFollowedAtItsFirstAddressOrPrintedWithList) {
    // The responses are given in the order they are queued, so the list has to come before the
    // song that its first address leads to.
    server_.Enqueue({OkResponse(SavedPage("linnet_list.html"))});
    server_.Enqueue({OkResponse(SavedPage("linnet_song.html"))});
    const ProgramRun followed = Run({"lyrics", WSL_LINNET_PATH, "Band", "Train"});
    EXPECT_EQ(followed.exitStatus, 0) << followed.err;
    EXPECT_EQ(followed.out, kLinnetSong);
    // The list page holds the ids 4711, 4712 and 4713; only the first is fetched.
    EXPECT_THAT(RequestLines(), ElementsAre(kLinnetSearch, "GET /search.html?id=4711 HTTP/1.0"));

    server_.Enqueue({OkResponse(SavedPage("linnet_list.html"))});
    const ProgramRun listed = Run({"lyrics", "--list", WSL_LINNET_PATH, "Band", "Train"});
    EXPECT_EQ(listed.exitStatus, 0) << listed.err;
    const std::string base = "http://" LINNET_HOST "/search.html?id=";
    EXPECT_EQ(listed.out, base + "4711\n" + base + "4712\n" + base + "4713\n");
    // Two requests came from the run that followed the list and one from this run, so --list
    // fetched the list page and none of its entries.
    EXPECT_EQ(RequestLines().size(), 3u);

    server_.Enqueue({OkResponse(SavedPage("linnet_list.html"))});
    const ProgramRun json = Run({"lyrics", "--list", "--json", WSL_LINNET_PATH, "Band", "Train"});
    EXPECT_EQ(json.exitStatus, 0);
    // A list that is printed counts as a result: the status is 0 although there is no song.
    EXPECT_THAT(json.out, AllOf(HasSubstr("\"song\": null"),
                                HasSubstr("\"matches\": [\n    \"" + base + "4711\",\n    \"" +
                                          base + "4712\",\n    \"" + base + "4713\"\n  ]")));
}

// Status 1 means that the site answered but had nothing. It is kept apart from failures, so the
// JSON has "exitStatus" 1 together with "error" null, while the text form writes its message to
// standard error and leaves standard output empty.
TEST_F(SiteHostRun, NothingFoundExitsWithOne) {
    server_.Enqueue({OkResponse(SavedPage("linnet_nothing.html"))});
    const ProgramRun text = Run({"lyrics", WSL_LINNET_PATH, "Band", "Train"});
    EXPECT_EQ(text.exitStatus, 1);
    EXPECT_EQ(text.out, "");
    EXPECT_EQ(text.err, "sitehost: nothing found\n");
    // Here --json stands before the command, unlike in the other tests, so this run also covers an
    // option in that place.
    const ProgramRun json = Run({"--json", "lyrics", WSL_LINNET_PATH, "Band", "Train"});
    EXPECT_EQ(json.exitStatus, 1);
    EXPECT_THAT(json.out, AllOf(HasSubstr("\"song\": null"), HasSubstr("\"exitStatus\": 1"),
                                HasSubstr("\"error\": null")));
    // One request for each run: nothing is tried again or followed after an empty result.
    EXPECT_EQ(RequestLines().size(), 2u);
}

TEST_F(SiteHostRun, PloverRedirectLeadsToThePrintPage) {
    // The redirect names index.php with a relative address, yet the expected second request goes
    // to print.php on the same host with the query unchanged. The first request is a POST whose
    // search stands in the address, which is why the trace shows a body of 0 bytes for it.
    server_.Enqueue({RedirectResponse("index.php?lyrics=1234&artist=Band")});
    server_.Enqueue({OkResponse(SavedPage("plover_print.html"))});
    const ProgramRun text = Run({"lyrics", "--verbose", WSL_PLOVER_PATH, "Band", "Train"});
    EXPECT_EQ(text.exitStatus, 0) << text.err;
    EXPECT_EQ(text.out,
              "artist: The Band\nalbum: Rails\ntitle: Night Train\nlyrics:\n"
              "The night train runs\nover hills and sea\nshine for me\n");
    EXPECT_THAT(RequestLines(), ElementsAre("POST /index.php?search_string2=Band+Train HTTP/1.0",
                                            "GET /print.php?lyrics=1234&artist=Band HTTP/1.0"));
    // The trace goes to standard error, so --verbose leaves the song on standard output as it is.
    // The comparison is of the whole text: one ">" line and one body line for a request, then one
    // "<" line with the status of its response.
    EXPECT_EQ(text.err, "> POST http://" PLOVER_HOST
                        "/index.php?search_string2=Band+Train\n"
                        ">   body: 0 bytes\n"
                        "< HTTP/1.1 302 Found\n"
                        "> GET http://" PLOVER_HOST
                        "/print.php?lyrics=1234&artist=Band\n"
                        ">   body: 0 bytes\n"
                        "< HTTP/1.1 200 OK\n");

    // Both responses are queued again, as the server would otherwise go on with the print page and
    // this run would meet no redirect.
    server_.Enqueue({RedirectResponse("index.php?lyrics=1234&artist=Band")});
    server_.Enqueue({OkResponse(SavedPage("plover_print.html"))});
    const ProgramRun json = Run({"lyrics", "--json", "--list", WSL_PLOVER_PATH, "Band", "Train"});
    EXPECT_EQ(json.exitStatus, 0) << json.err;
    // A redirect is followed even when lists are printed.
    EXPECT_THAT(
        json.out,
        AllOf(HasSubstr("\"method\": \"POST\""), HasSubstr("\"status\": \"HTTP/1.1 302 Found\""),
              HasSubstr("\"title\": \"Night Train\""), HasSubstr("\"matches\": []")));
}

// The text form of heron_list_1.html. A scan that the site lacks gets no line: the second title
// has only a front and a CD, where the JSON form names the missing two as null.
const std::string kFirstCovers =
    "Abba - Gold\n  Front: 1001\n  Inlay: 1002\n  Back: 1003\n  CD: 1004\n"
    "Air - Moon Safari\n  Front: 2001\n  CD: 2004\n";

// The three runs differ in what ends them: the asked number of pages, the default of one page, and
// a last page that names no next one. The small "a" of the first run is expected as "A" in the
// address.
TEST_F(SiteHostRun, CoversPageAfterPage) {
    server_.Enqueue({OkResponse(SavedPage("heron_list_1.html"))});
    server_.Enqueue({OkResponse(SavedPage("heron_list_2.html"))});
    const ProgramRun text = Run({"covers", WCC_HERON_PATH, "a", "--pages", "2"});
    EXPECT_EQ(text.exitStatus, 0) << text.err;
    EXPECT_EQ(text.out, kFirstCovers + "Aztec Camera - Knife\n  Back: 3003\n");
    EXPECT_THAT(RequestLines(),
                ElementsAre("GET /list.php?category=audio&pattern=A HTTP/1.0",
                            "GET /list.php?category=audio&pattern=A&page=2 HTTP/1.0"));
    EXPECT_THAT(server_.Requests()[0],
                HasSubstr("\r\nReferer: http://" HERON_HOST "/main.php?category=audio\r\n"));

    // One page by default: the next one is named, not fetched.
    server_.Enqueue({OkResponse(SavedPage("heron_list_1.html"))});
    const ProgramRun onePage = Run({"covers", WCC_HERON_PATH, "A"});
    EXPECT_EQ(onePage.exitStatus, 0);
    EXPECT_EQ(onePage.out, kFirstCovers + "next page: http://" HERON_HOST
                                          "/list.php?category=audio&pattern=A&page=2\n");
    // Two requests from the first run and one from this one: the next page was named without being
    // fetched.
    EXPECT_EQ(RequestLines().size(), 3u);

    server_.Enqueue({OkResponse(SavedPage("heron_list_1.html"))});
    server_.Enqueue({OkResponse(SavedPage("heron_list_2.html"))});
    // Five pages are allowed, but the second one leads no further, so the run ends there with
    // "pages" 2 and "next" null. The option is written with "=" here and with a separate value
    // above; both forms have to work.
    const ProgramRun json = Run({"covers", "--json", "--pages=5", WCC_HERON_PATH, "A"});
    EXPECT_EQ(json.exitStatus, 0);
    EXPECT_THAT(
        json.out,
        AllOf(HasSubstr("\"headers\": \"Referer: http://" HERON_HOST "/main.php?category=audio\""),
              HasSubstr("{\n      \"title\": \"Air - Moon Safari\",\n      \"scans\": {\n"
                        "        \"Front\": \"2001\",\n        \"Inlay\": null,\n"
                        "        \"Back\": null,\n        \"CD\": \"2004\"\n      }\n"
                        "    }"),
              HasSubstr("\"title\": \"Aztec Camera - Knife\""), HasSubstr("\"pages\": 2"),
              HasSubstr("\"next\": null")));
    // Three requests from before and two from this run: the limit of five pages causes no request
    // beyond the last page.
    EXPECT_EQ(RequestLines().size(), 5u);
}

TEST_F(SiteHostRun, SearchCoversSendsTheSearchRequest) {
    // A saved list page stands in for the search result, so the search is expected to read the
    // same page layout. The double slash in the requested address below is part of what is
    // compared.
    server_.Enqueue({OkResponse(SavedPage("heron_list_2.html"))});
    const ProgramRun text = Run({"search-covers", WCC_HERON_PATH, "Aztec"});
    EXPECT_EQ(text.exitStatus, 0) << text.err;
    EXPECT_EQ(text.out, "Aztec Camera - Knife\n  Back: 3003\n");
    EXPECT_THAT(RequestLines(),
                ElementsAre("GET //search.php?action=search&what=Aztec&category=audio HTTP/1.0"));
    EXPECT_THAT(server_.Requests()[0],
                HasSubstr("\r\nReferer: http://" HERON_HOST "/index_ie.php\r\n"));

    // A page without covers still counts as read: "pages" is 1 while the list is empty and the
    // status is 1.
    server_.Enqueue({OkResponse("<html><body>No covers.</body></html>")});
    const ProgramRun none = Run({"search-covers", "--json", WCC_HERON_PATH, "Nobody"});
    EXPECT_EQ(none.exitStatus, 1);
    EXPECT_THAT(none.out, AllOf(HasSubstr("\"covers\": []"), HasSubstr("\"pages\": 1")));
}

TEST_F(SiteHostRun, ImageFromTheViewPageIntoTheFile) {
    // The content is 16 bytes, 70000 NULs and the 3 bytes of "end", 70019 in all. Code that
    // treated it as a C string would stop after 16 bytes, and "end" shows that the tail arrives
    // too.
    std::string image = "\xff\xd8\xff\xe0 image bytes";
    image += std::string(70000, '\0') + "end";
    // An image takes two requests: the view page, which holds the image's address, and then the
    // image itself.
    server_.Enqueue({OkResponse(SavedPage("heron_view.html"))});
    server_.Enqueue({OkResponse(image, "image/jpeg")});
    const std::string file = Path("front.jpg");
    const ProgramRun text = Run({"image", WCC_HERON_PATH, "1001", "--output", file});
    EXPECT_EQ(text.exitStatus, 0) << text.err;
    EXPECT_EQ(text.out, file + ": " + std::to_string(image.size()) +
                            " bytes from http://" HERON_HOST "/scans/1001.jpg\n");
    EXPECT_EQ(ReadBytes(file), image);
    EXPECT_TRUE(HasUsualPermissions(file));
    // No partial file under the name with ".part" may be left beside the finished one.
    EXPECT_FALSE(fs::exists(file + ".part"));
    EXPECT_THAT(RequestLines(), ElementsAre("GET /view.php?uid=1001&category=audio HTTP/1.0",
                                            "GET /scans/1001.jpg HTTP/1.0"));

    // An existing file is replaced; the JSON names the image.
    server_.Enqueue({OkResponse(SavedPage("heron_view.html"))});
    server_.Enqueue({OkResponse("small", "image/jpeg")});
    const ProgramRun json = Run({"image", "--json", WCC_HERON_PATH, "1001", "--output", file});
    EXPECT_EQ(json.exitStatus, 0) << json.err;
    // The new content has 5 bytes where the old had 70019, so the comparison also shows that
    // nothing of the longer file remains behind it.
    EXPECT_EQ(ReadBytes(file), "small");
    // The match stops at the quote that opens the file's path, because the path changes with the
    // scratch folder and its backslashes on Windows would be escaped in JSON.
    EXPECT_THAT(json.out, HasSubstr("\"image\": {\n    \"url\": \"http://" HERON_HOST
                                    "/scans/1001.jpg\",\n    \"file\": \""));
    EXPECT_THAT(json.out, HasSubstr("\"bytes\": 5\n  }"));
}

TEST_F(SiteHostRun, ImageThatFailsLeavesTheFileAlone) {
    const std::string file = Path("front.jpg");
    // The file exists before the run, so the checks at the end can tell a download that failed
    // from one that had already emptied or replaced its target.
    WriteBytes(file, "the old image");
    server_.Enqueue({OkResponse(SavedPage("heron_view.html"))});
    // The view page succeeds and the image fails, which puts the error after the point where the
    // image's address is known; the message names that address and not the view page's.
    server_.Enqueue({HttpResponse("HTTP/1.1 404 Not Found", {"Content-Length: 0"}, "")});
    const ProgramRun run = Run({"image", WCC_HERON_PATH, "1001", "--output", file});
    EXPECT_EQ(run.exitStatus, 3);
    EXPECT_EQ(run.err, "sitehost: http://" HERON_HOST
                       "/scans/1001.jpg: HTTP error 404 (HTTP/1.1 404 Not Found)\n");
    EXPECT_EQ(ReadBytes(file), "the old image");
    EXPECT_FALSE(fs::exists(file + ".part"));
}

TEST_F(SiteHostRun, ParseRunsOneParserOnASavedResponse) {
    const std::string linnetPage = Path("song.txt");
    // The saved file is a whole response with its status line and headers, not just the page,
    // since the parsers are given the response in that form.
    WriteBytes(linnetPage, OkResponse(SavedPage("linnet_song.html")));
    const ProgramRun lyrics = RunOffline({"parse", WSL_LINNET_PATH, "GetLyrics", linnetPage});
    EXPECT_EQ(lyrics.exitStatus, 0) << lyrics.err;
    // parse shows the plug-in's outputs raw: the lines of the lyrics are still parted by "\par ",
    // which the lyrics command turns into line breaks. Quoted values are escaped, so the single
    // backslash is printed as two.
    EXPECT_EQ(lyrics.out,
              "result: true\nartist: \"The Band\"\nalbum: \"Rails\"\ntitle: \"Night Train\"\n"
              "lyrics: \"The night train runs\\\\par over hills and sea\\\\par and Caf" +
                  std::string(kTextEAcute) +
                  " lights\\\\par shine for me\"\nurl: \"\"\nverb: 1\nheaders: \"\"\nbody: \"\"\n");

    const std::string listPage = Path("list.txt");
    WriteBytes(listPage, OkResponse(SavedPage("heron_list_2.html")));
    // ListCovers needs one more argument, here "A"; without it the command is refused as wrong
    // usage.
    const ProgramRun covers = RunOffline({"parse", WCC_HERON_PATH, "ListCovers", listPage, "A"});
    EXPECT_EQ(covers.exitStatus, 0) << covers.err;
    // In the raw list the title and the four scans each end in the byte 01, in the order front,
    // inlay, back, CD. The number 3003 comes after three of them, so it is the fourth field, the
    // back, matching "Back: 3003" in the covers output.
    EXPECT_EQ(covers.out,
              "result: true\ncoverList: \"Aztec Camera - Knife\\x01\\x01\\x01"
              "3003\\x01\\x01\"\nurl: \"\"\nverb: 1\nheaders: \"\"\nbody: \"\"\nauxValue: 0\n");

    const std::string listRedirect = Path("redirect.txt");
    WriteBytes(listRedirect, RedirectResponse("index.php?search=love"));
    const ProgramRun json =
        RunOffline({"parse", "--json", WSL_PLOVER_PATH, "GetLyrics", listRedirect, "0"});
    // The result is false, but the outputs hold an address to go on with, and that gives status 0.
    // The relative address of the redirect has become a full one with the site's host.
    EXPECT_EQ(json.exitStatus, 0) << json.err;
    EXPECT_THAT(json.out, AllOf(HasSubstr("\"export\": \"GetLyrics\""),
                                HasSubstr("\"outputs\": {\n    \"result\": false,"),
                                HasSubstr("\"url\": \"http://" PLOVER_HOST
                                          "/index.php?search=love\",\n    \"verb\": 1,")));

    const std::string viewPage = Path("view.txt");
    WriteBytes(viewPage, OkResponse("<html>no header marker</html>"));
    const ProgramRun image = RunOffline({"parse", WCC_HERON_PATH, "GetImageURL", viewPage});
    // Here the result is false and the url is empty as well, so there is nothing to go on with and
    // the status is 1.
    EXPECT_EQ(image.exitStatus, 1);
    EXPECT_EQ(image.out, "result: false\nurl: \"\"\nverb: 1\nheaders: \"\"\nbody: \"\"\n");
}

TEST_F(SiteHostRun, NetworkFailuresAndErrorStatusesExitWithThree) {
    // This run calls RunProgram itself, as Run would route the host to the listening server
    // instead of the port that refuses.
    const ProgramRun refused =
        RunProgram(SITEHOST_PATH,
                   {"--connect-to",
                    LINNET_HOST ":80:127.0.0.1:" + std::to_string(HttpTestServer::RefusedPort()),
                    "lyrics", WSL_LINNET_PATH, "Band", "Train"});
    EXPECT_EQ(refused.exitStatus, 3);
    EXPECT_EQ(refused.out, "");
    EXPECT_THAT(refused.err, StartsWith("sitehost: http://" LINNET_HOST "/search.html?band=Band"));
    EXPECT_GT(refused.err.size(), std::string("sitehost: " LINNET_HOST).size() + 80);

    // An error status is a failure even though its body arrives whole. The message has to appear
    // both in the JSON and on standard error.
    server_.Enqueue({HttpResponse("HTTP/1.1 404 Not Found", {"Content-Length: 9"}, "not found")});
    const ProgramRun missing = Run({"covers", "--json", WCC_HERON_PATH, "A"});
    EXPECT_EQ(missing.exitStatus, 3);
    EXPECT_THAT(missing.out, AllOf(HasSubstr("\"status\": \"HTTP/1.1 404 Not Found\""),
                                   HasSubstr("\"exitStatus\": 3"),
                                   HasSubstr("\"error\": \"http://" HERON_HOST
                                             "/list.php?category=audio&pattern=A: HTTP error 404 "
                                             "(HTTP/1.1 404 Not Found)\"")));
    EXPECT_THAT(missing.err, HasSubstr("HTTP error 404"));
}

TEST_F(SiteHostRun, RedirectLoopStopsAfterEightFollowUps) {
    // The one queued redirect leads back to itself and has to answer all nine requests, which
    // again relies on the server repeating its last response.
    server_.Enqueue({RedirectResponse("index.php?search=love")});
    const ProgramRun run = Run({"lyrics", WSL_PLOVER_PATH, "Band", "Train"});
    EXPECT_EQ(run.exitStatus, 3);
    EXPECT_EQ(run.err,
              "sitehost: stopped after 8 follow-up requests (the limit); the site still "
              "leads on to http://" PLOVER_HOST "/index.php?search=love\n");
    const std::vector<std::string> lines = RequestLines();
    // One search and 8 follow-ups make 9 requests. The ninth response is a redirect too, and it is
    // the one that runs into the limit. ASSERT guards the indexing below.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_EQ(lines[0], "POST /index.php?search_string2=Band+Train HTTP/1.0");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i], "GET /index.php?search=love HTTP/1.0") << i;
    }
}

TEST_F(SiteHostRun, ResponseOverSixtyFourMebibytesIsRefused) {
    // Refused before the body is read. A body that announces no length is
    // refused once it passes the limit (ObservedHttpBackendTest); a whole
    // 64 MiB body is not sent here, as the engine grows its read buffer after
    // every read, which under Wine or a sanitizer copies it thousands of
    // times.
    server_.Enqueue({HttpResponse("HTTP/1.1 200 OK", {"Content-Length: 67108865"}, "<html>")});
    const ProgramRun run = Run({"lyrics", WSL_LINNET_PATH, "Band", "Train"});
    EXPECT_EQ(run.exitStatus, 3);
    EXPECT_THAT(run.err, HasSubstr("the response is larger than 64 MiB and is refused"));
}

// Status 4 covers a file that can't be loaded, a plug-in of the wrong kind and one that breaks the
// interface. Run routes the hosts to the server although no request is expected, so that one sent
// by mistake would show up in the final check.
TEST_F(SiteHostRun, PluginsThatCannotServeExitWithFour) {
    const std::string notAPlugin = Path("wsl_notes.dll");
    WriteBytes(notAPlugin, "These are notes, not a plug-in.\n");
    // An empty message marks the case whose ending is the system loader's own text; there only the
    // start is compared. `offline` defaults to false, so just the parse case has to set it.
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string message;
        bool offline = false;
    };
    // The room of 84 bytes in the last case is the fixed 53 plus the lengths of "overrun.example"
    // (15), "Train" (5) and "overrun-url" (11). Changing either argument changes the number in the
    // message. The text file serves as the page in the parse case, which is refused for the
    // plug-in's kind.
    const Case cases[] = {
        {"cover plug-in for lyrics",
         {"lyrics", WCC_HERON_PATH, "Band", "Train"},
         "sitehost: " WCC_HERON_PATH " is a covers plug-in; this command needs a lyrics plug-in\n"},
        {"lyrics plug-in for covers",
         {"covers", WSL_LINNET_PATH, "A"},
         "sitehost: " WSL_LINNET_PATH
         " is a lyrics plug-in; this command needs a covers plug-in\n"},
        {"cover parser of a lyrics plug-in",
         {"parse", WSL_PLOVER_PATH, "GetImageURL", notAPlugin},
         "sitehost: " WSL_PLOVER_PATH " is a lyrics plug-in; this command needs a covers plug-in\n",
         true},
        {"not a plug-in", {"lyrics", notAPlugin, "Band", "Train"}, ""},
        {"url past its room",
         {"lyrics", WSL_OVERRUN_PATH, "overrun-url", "Train"},
         "sitehost: the plug-in misbehaved: GetLyricsRequest wrote past the end of its url "
         "output (room 84 bytes); its outputs are not read\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = c.offline ? RunOffline(c.arguments) : Run(c.arguments);
        EXPECT_EQ(run.exitStatus, 4);
        EXPECT_EQ(run.out, "");
        if (!c.message.empty()) {
            EXPECT_EQ(run.err, c.message);
        } else {
            EXPECT_THAT(run.err,
                        StartsWith("sitehost: " + notAPlugin + " cannot be loaded as a plug-in: "));
        }
    }
    const ProgramRun json = RunOffline({"info", "--json", notAPlugin});
    EXPECT_EQ(json.exitStatus, 4);
    EXPECT_THAT(json.out, AllOf(HasSubstr("\"plugin\": null"), HasSubstr("\"exitStatus\": 4")));
    // None of them sent anything.
    EXPECT_THAT(RequestLines(), IsEmpty());
}

TEST_F(SiteHostRun, OutputsPastTheirRoomOrWithoutANulAreReportedNotRead) {
    struct Case {
        const char* page;
        const char* message;
    };
    // The rooms follow from the whole response. The status line with its two line ends has 19
    // characters; the first page adds 27 and the NUL 1, giving 47, and the second adds 19 and 1,
    // giving 39.
    const Case cases[] = {
        {"<html>overrun-lyrics</html>",
         "GetLyrics wrote past the end of its lyrics output (room 47 bytes)"},
        {"<html>no-nul</html>",
         "GetLyrics left its artist output without a NUL within its 39 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        // The response has no headers on purpose of the sums above: a header line would lengthen
        // the page that the plug-in gets and so change both rooms.
        server_.Enqueue({HttpResponse("HTTP/1.1 200 OK", {}, c.page)});
        const ProgramRun run = Run({"lyrics", "--json", WSL_OVERRUN_PATH, "Band", "Train"});
        EXPECT_EQ(run.exitStatus, 4);
        EXPECT_THAT(run.err, HasSubstr(c.message));
        // The plug-in fills its outputs with the letter x, so a run of four would show that they
        // had been read. A single x would not do, as the host name contains one. The request's
        // address is still reported, because GetLyricsRequest had behaved.
        EXPECT_THAT(run.out, AllOf(HasSubstr("\"song\": null"), Not(HasSubstr("xxxx")),
                                   HasSubstr("\"url\": \"http://overrun.example/song\"")));
    }
    // The same plug-in with a page that asks for no misbehaviour has to succeed, which shows that
    // the reports above come from the outputs and not from the plug-in as such.
    server_.Enqueue({HttpResponse("HTTP/1.1 200 OK", {}, "<html>a fine page</html>")});
    const ProgramRun fine = Run({"lyrics", WSL_OVERRUN_PATH, "Band", "Train"});
    EXPECT_EQ(fine.exitStatus, 0) << fine.err;
    EXPECT_EQ(fine.out, "artist: Artist\nalbum: Album\ntitle: Title\nlyrics:\nLine\n");
}

TEST_F(SiteHostRun, UsageErrorsExitWithTwo) {
    // Among these are no command, an unknown command or option, too few or too many arguments, a
    // value out of range or missing, and options that belong to another command. GetHost is an
    // export but not a parser. No page.txt is written here: the arguments have to be refused for
    // their form.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"fetch", WSL_LINNET_PATH},
        {"lyrics", WSL_LINNET_PATH, "Band"},
        {"lyrics", WSL_LINNET_PATH, "Band", "Train", "extra"},
        {"covers", WCC_HERON_PATH, "A", "--pages", "0"},
        {"covers", WCC_HERON_PATH, "A", "--pages"},
        {"covers", WCC_HERON_PATH, "A", "--list"},
        {"image", WCC_HERON_PATH, "1001"},
        {"info", WSL_LINNET_PATH, "--verbose"},
        {"lyrics", WSL_LINNET_PATH, "Band", "Train", "--connect-to", "nonsense"},
        {"parse", WSL_LINNET_PATH, "GetHost", "page.txt"},
        {"parse", WCC_HERON_PATH, "ListCovers", "page.txt"},
        {"lyrics", WSL_LINNET_PATH, "Band", "Train", "--colour"},
    };
    for (const std::vector<std::string>& arguments : cases) {
        const ProgramRun run = RunOffline(arguments);
        EXPECT_EQ(run.exitStatus, 2) << ::testing::PrintToString(arguments);
        EXPECT_EQ(run.out, "");
        // The message must point to the help and go to standard error alone, so that a caller
        // reading standard output never takes it for a result.
        EXPECT_THAT(run.err, AllOf(StartsWith("sitehost: "), HasSubstr("sitehost --help")));
    }
    // Help that was asked for is a success: it goes to standard output with status 0, unlike the
    // messages above.
    const ProgramRun help = RunOffline({"--help"});
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_THAT(help.out, AllOf(StartsWith("usage: sitehost"), HasSubstr("--connect-to"),
                                HasSubstr("\"exitStatus\"")));
}

}  // namespace
}  // namespace arvendel::sitehost::testing
