// The parts of sitehost in its own process: addresses, list texts, JSON
// texts and the guarded outputs.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "address_resolution.h"
#include "exit_status.h"
#include "guarded_output.h"
#include "http_test_server.h"
#include "item_list.h"
#include "json_writer.h"
#include "observed_http_backend.h"
#include "site_fetcher.h"
#include "terminal_progress.h"

namespace arvendel::sitehost {
namespace {

using ::testing::HasSubstr;
using transfer::ResolveAddress;

// Checks the pieces of sitehost without a real site: the code under test gets literal texts,
// in-memory streams or a fake backend, and the one network case is aimed at a closed port.
// Expected values are spelled out byte by byte, so a changed separator, escape or line end shows
// up as a failure. Output buffers are exercised through a small helper that turns a thrown failure
// into its message. The response tests share one notes object with the backend they observe, and
// the code reads its limit from there while the test changes it.
TEST(AddressResolutionTest, ResolvesAgainstThePageAddress) {
    const char* page = "http://site.example:8080/covers/view.php?uid=1&category=audio";
    struct Case {
        const char* reference;
        const char* resolved;
    };
    const Case cases[] = {
        {"http://images.example/a.jpg", "http://images.example/a.jpg"},
        {"//images.example/a.jpg", "http://images.example/a.jpg"},
        {"/scans/a.jpg", "http://site.example:8080/scans/a.jpg"},
        {"scans/a.jpg", "http://site.example:8080/covers/scans/a.jpg"},
        {"?uid=2", "http://site.example:8080/covers/view.php?uid=2"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ResolveAddress(page, c.reference), c.resolved) << c.reference;
    }
    // An address without a path gets the root slash before the reference is joined. The page's own
    // query is dropped, so "?x" is replaced by "?y" and leaves no trace.
    EXPECT_EQ(ResolveAddress("http://site.example", "a.jpg"), "http://site.example/a.jpg");
    EXPECT_EQ(ResolveAddress("http://site.example?x", "?y"), "http://site.example/?y");
    // Without a page address there is nothing to resolve against.
    EXPECT_EQ(ResolveAddress("", "a.jpg"), "a.jpg");
}

TEST(ItemListTest, SplitsBothListFormsAndReadsCoverRecords) {
    EXPECT_THAT(SplitItemList(""), ::testing::IsEmpty());
    EXPECT_THAT(SplitItemList("a"), ::testing::ElementsAre("a"));
    // The literal is cut in two because a hex escape takes every hex digit after it: written in
    // one piece, "\x01b" would be a single escape instead of a separator and a "b".
    EXPECT_THAT(SplitItemList("a\x01"
                              "b"),
                ::testing::ElementsAre("a", "b"));
    // A separator ends an item instead of starting one. The two here give "a" and one empty item,
    // not a third after the last separator.
    EXPECT_THAT(SplitItemList("a\x01\x01"), ::testing::ElementsAre("a", ""));

    // Split at the separators this is Gold, 11, empty, empty, 14, Cut. The first record takes the
    // title and four ids, with the empty ids kept so that the others hold their positions. Nothing
    // follows "Cut", so its ids are absent, which is different from four empty ones.
    const std::vector<CoverRecord> records = ReadCoverList(
        "Gold\x01"
        "11\x01\x01\x01"
        "14\x01"
        "Cut\x01");
    // Has to be an ASSERT, since the lines below index both records.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].title, "Gold");
    ASSERT_TRUE(records[0].scanIds.has_value());
    EXPECT_THAT(*records[0].scanIds, ::testing::ElementsAre("11", "", "", "14"));
    EXPECT_EQ(records[1].title, "Cut");
    EXPECT_FALSE(records[1].scanIds.has_value());
}

TEST(ItemListTest, LyricsParagraphTokensBecomeLineEnds) {
    // The token is "\par" together with the space after it. In "\par\par " the first one is
    // followed by a backslash, so it stays as text and only the second becomes a line end.
    EXPECT_EQ(LyricsLines("one\\par two\\par\\par three"), "one\ntwo\\par\nthree");
    EXPECT_EQ(LyricsLines("one\\par two\\par \\par three\\par "), "one\ntwo\n\nthree\n");
    // A token cut off by the end of the text is kept as it stands.
    EXPECT_EQ(LyricsLines("\\pa"), "\\pa");
}

TEST(JsonWriterTest, TextsGoOutAsUtf8FromWindows1252) {
    EXPECT_EQ(Windows1252ToUtf8("Caf\xe9"), "Caf\xc3\xa9");
    // 0x80 is the euro sign U+20AC and takes three bytes, 0x9f is U+0178 and takes two. 0xff has
    // the same number in Unicode and becomes C3 BF.
    EXPECT_EQ(Windows1252ToUtf8("\x80 \x9f \xff"), "\xe2\x82\xac \xc5\xb8 \xc3\xbf");
    // The five bytes the code page leaves undefined stay the control
    // characters of the same number.
    EXPECT_EQ(Windows1252ToUtf8("\x81\x8d\x8f\x90\x9d"),
              "\xc2\x81\xc2\x8d\xc2\x8f\xc2\x90\xc2\x9d");

    std::ostringstream out;
    JsonWriter json(out);
    json.BeginObject();
    json.Key("text");
    json.String("q\"b\\\n\x01\xe9");
    json.Key("list");
    json.BeginArray();
    json.Number(-3);
    json.Bool(true);
    json.Null();
    json.EndArray();
    json.Key("empty");
    json.BeginObject();
    json.EndObject();
    json.EndObject();
    json.Finish();
    EXPECT_EQ(out.str(),
              "{\n  \"text\": \"q\\\"b\\\\\\n\\u0001\xc3\xa9\",\n  \"list\": [\n    -3,\n"
              "    true,\n    null\n  ],\n  \"empty\": {}\n}\n");
}

// Runs `write` on a guarded text of `room` bytes and gives its Take's
// failure message, or "" when it read the text.
std::string TakeAfter(std::uint64_t room, void (*write)(char*), std::string* text = nullptr) {
    GuardedText output("artist", room);
    write(output.data());
    try {
        const std::string taken = output.Take("GetLyrics");
        if (text != nullptr) {
            *text = taken;
        }
        return "";
    } catch (const HostFailure& failure) {
        // Checked here so that each caller only has to compare the message. A failed EXPECT does
        // not leave the function, so the message is still returned.
        EXPECT_EQ(failure.status(), kExitPlugin);
        return failure.what();
    }
}

TEST(GuardedOutputTest, ReadsOnlyWhatWasKeptWithinItsRoom) {
    std::string text;
    EXPECT_EQ(TakeAfter(
                  8, [](char* out) { std::memcpy(out, "1234567", 8); }, &text),
              "");
    // Seven characters and their NUL fill the room of 8 exactly, which still counts as within it.
    EXPECT_EQ(text, "1234567");
    EXPECT_EQ(TakeAfter(
                  8, [](char* out) { std::memcpy(out, "ab\0zzzzz", 8); }, &text),
              "");
    // All eight bytes were written, but the text ends at the first NUL and the rest is ignored.
    EXPECT_EQ(text, "ab");
    // The ninth byte copied is the literal's own NUL, so even a zero just past the room has to be
    // noticed.
    EXPECT_THAT(TakeAfter(8, [](char* out) { std::memcpy(out, "12345678", 9); }),
                HasSubstr("GetLyrics wrote past the end of its artist output (room 8 bytes)"));
    // Changes only the last guard byte, which shows that the guard is compared over its whole
    // length.
    EXPECT_THAT(TakeAfter(8, [](char* out) { out[8 + kGuardSize - 1] = 'x'; }),
                HasSubstr("wrote past the end"));
    EXPECT_THAT(TakeAfter(8, [](char* out) { std::memcpy(out, "12345678", 8); }),
                HasSubstr("left its artist output without a NUL within its 8 bytes"));
    // An untouched buffer holds no NUL, so a call that wrote nothing cannot pass for one that gave
    // an empty text.
    EXPECT_THAT(TakeAfter(8, [](char*) {}), HasSubstr("without a NUL"));

    GuardedNumber verb("verb");
    EXPECT_THROW(verb.Take("GetLyrics"), HostFailure);  // never written
    *verb.data() = 1;
    EXPECT_EQ(verb.Take("GetLyrics"), 1);
    // Writes a zero right behind the number, into the guard. The number itself is still 1, yet the
    // Take that has just succeeded must now fail.
    verb.data()[1] = 0;
    EXPECT_THROW(verb.Take("GetLyrics"), HostFailure);
}

// A site that answers every request with a status line and then body bytes
// without end, announcing the length `announced` (none by default).
class EndlessBodyBackend : public transfer::HttpBackend {
  public:
    explicit EndlessBodyBackend(std::optional<std::uint32_t> announced = std::nullopt)
        : announced_(announced) {}

    std::unique_ptr<transfer::HttpResponse> Open(const transfer::HttpRequestDescription&) override {
        auto response = std::make_unique<Response>();
        response->announced = announced_;
        return response;
    }

  private:
    struct Response : transfer::HttpResponse {
        std::optional<std::uint32_t> Status() override { return 302; }
        std::optional<std::uint32_t> ContentLength() override { return announced; }
        std::size_t Read(char* buffer, std::size_t size) override {
            // Fills the whole buffer at each call and never returns 0, so a reader's loop can be
            // ended only by the limit.
            std::memset(buffer, 'a', size);
            return size;
        }
        std::string HeaderBlock() override {
            // The lower-case field name and the spaces around the value make the test require a
            // lookup that ignores case and a trimmed value.
            return "HTTP/1.1 302 Found\r\nContent-Type: text/html\r\nlocation:  next.html \r\n\r\n";
        }
        std::optional<std::uint32_t> announced;
    };

    std::optional<std::uint32_t> announced_;
};

TEST(ObservedHttpBackendTest, NotesTheResponseAndEndsABodyPastTheLimit) {
    auto notes = std::make_shared<ResponseNotes>();
    notes->bodyLimit = 10000;
    notes->tooLargeText = "too large";
    ObservedHttpBackend backend(std::make_shared<EndlessBodyBackend>(), notes);
    auto request = backend.Open({"GET", "http://site.example/"});
    ASSERT_NE(request, nullptr);
    // The notes are already filled when Open returns, before any of the body is read.
    EXPECT_EQ(notes->statusLine, "HTTP/1.1 302 Found");
    EXPECT_EQ(notes->status, 302u);
    EXPECT_EQ(notes->location, "next.html");
    char buffer[4096];
    std::uint64_t received = 0;
    try {
        for (;;) {
            received += request->Read(buffer, sizeof buffer);
            // Ends the loop if the limit is not applied; the body itself would never end.
            ASSERT_LE(received, 10000u);
        }
    } catch (const transfer::NetworkError& error) {
        EXPECT_STREQ(error.what(), "too large");
    }
    // Two reads of 4096 bytes give 8192. A third would reach 12288, past 10000, so it throws and
    // its bytes are not counted.
    EXPECT_EQ(received, 8192u);
    // File transfers have no limit.
    notes->bodyLimit = 0;
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(request->Read(buffer, sizeof buffer), sizeof buffer);
    }
}

// An announced length over the limit is refused before any byte is read; one
// within it is passed on.
TEST(ObservedHttpBackendTest, AnAnnouncedLengthPastTheLimitIsRefusedAtOnce) {
    auto notes = std::make_shared<ResponseNotes>();
    notes->bodyLimit = 10000;
    notes->tooLargeText = "too large";
    // The two sides of the boundary: a length equal to the limit is allowed, one byte more is
    // refused.
    for (const std::uint32_t announced : {10000u, 10001u}) {
        SCOPED_TRACE(announced);
        ObservedHttpBackend backend(std::make_shared<EndlessBodyBackend>(announced), notes);
        auto request = backend.Open({"GET", "http://site.example/"});
        ASSERT_NE(request, nullptr);
        if (announced <= notes->bodyLimit) {
            EXPECT_EQ(request->ContentLength(), announced);
        } else {
            try {
                request->ContentLength();
                ADD_FAILURE() << "a length past the limit was passed on";
            } catch (const transfer::NetworkError& error) {
                EXPECT_STREQ(error.what(), "too large");
            }
        }
    }
}

// A route that matches an https address: taken where the backend checks the
// certificate against the address's own name (here it reaches a closed port,
// a network failure), a usage error where it cannot; a plain http address
// is routed on every build.
TEST(SiteFetcherTest, ARouteForAnHttpsAddressIsTakenOrRefusedAsTheBackendCan) {
    const std::string closed = std::to_string(testsupport::HttpTestServer::RefusedPort());
    FetchOptions options;
    options.connectRoutes = {*transfer::ParseConnectRoute("www.site.example::127.0.0.1:" + closed)};
    std::ostringstream diagnostics;
    SiteFetcher fetcher(options, diagnostics);
    struct Case {
        const char* url;
        ExitStatus status;
    };
    const Case cases[] = {
        {"https://www.site.example/list.php",
         transfer::RoutesTakeHttps() ? kExitNetwork : kExitUsage},
        {"http://www.site.example/list.php", kExitNetwork},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        SiteRequest request;
        request.url = c.url;
        try {
            fetcher.FetchPage(request);
            ADD_FAILURE() << "the request went through";
        } catch (const HostFailure& failure) {
            EXPECT_EQ(failure.status(), c.status) << failure.what();
        }
    }
}

TEST(TerminalProgressTest, DrawsTheStatusPartsOnOneLineRedrawnInPlace) {
    std::ostringstream terminal;
    TerminalProgress progress(terminal);
    window::Progress& bar = progress;
    window::TransferStatus& status = progress;
    bar.ShowAtZero();
    status.ShowName("front.jpg.part");
    // Amounts are given in bytes and drawn in units of 1024: 4096 is 4 KB and 99328 is 97 KB.
    status.ShowAmount(4096, 99328);
    status.ShowPercent(4);
    // Only the amount changes, so the redrawn line keeps the 4 % set before. Each part holds its
    // last value until it is set again.
    status.ShowAmount(99328, 99328);
    bar.Hide();
    // The engine clears the parts after its end; the finished line stays.
    status.Clear();
    // After Hide has ended the line, neither this call nor Clear may write anything; the expected
    // text stops at the line end.
    status.ShowName("");
    EXPECT_EQ(terminal.str(),
              "\rfront.jpg.part"
              "\rfront.jpg.part  4 KB von 97 KB"
              "\rfront.jpg.part  4 KB von 97 KB  4 %"
              "\rfront.jpg.part  97 KB von 97 KB  4 %"
              "\n");
}

}  // namespace
}  // namespace arvendel::sitehost
