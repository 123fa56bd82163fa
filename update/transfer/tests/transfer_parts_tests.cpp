// The engine's small parts: the registry, the progress arithmetic, the address split and the
// connection routes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "active_transfers.h"
#include "connect_route.h"
#include "header_block.h"
#include "http_verbs.h"
#include "progress_figures.h"
#include "response_head.h"
#include "url_split.h"

namespace arvendel::transfer {
namespace {

// Entries stand in order of registration as 1, 2, 1, 3. Dropping 3 uncovers the second 1, and
// dropping 1 has to take both of its entries: were only the first one removed, the later 1 would
// still be last and the check on 2 would fail.
TEST(ActiveTransfersTest, TheLastEntryIsTheNewestAndUnregisterRemovesEveryEqualEntry) {
    ActiveTransfers registry;
    // An empty registry has no newest entry, so even the id 0 must not match by way of a default
    // value.
    EXPECT_FALSE(registry.IsNewest(0));
    registry.Register(1);
    registry.Register(2);
    registry.Register(1);
    registry.Register(3);
    EXPECT_TRUE(registry.IsNewest(3));
    EXPECT_FALSE(registry.IsNewest(1));
    registry.Unregister(3);
    EXPECT_TRUE(registry.IsNewest(1));
    registry.Unregister(1);
    EXPECT_TRUE(registry.IsNewest(2));
    registry.Unregister(2);
    EXPECT_FALSE(registry.IsNewest(2));
    registry.Unregister(9);  // unknown ids are harmless
}

// Construction enters the id and destruction takes it out, so nested scopes stand in for transfers
// that overlap. The end of the inner block makes 4 the newest again without any explicit call.
TEST(ActiveTransfersTest, RegistrationLastsForTheLifetimeOfItsObject) {
    ActiveTransfers registry;
    {
        TransferRegistration outer(registry, 4);
        {
            TransferRegistration inner(registry, 5);
            EXPECT_TRUE(registry.IsNewest(5));
        }
        EXPECT_TRUE(registry.IsNewest(4));
    }
    EXPECT_FALSE(registry.IsNewest(4));
}

TEST(ProgressFiguresTest, PercentAndRateAsTheWindowShowsThem) {
    // The division cuts off the fraction: 409600 / 10000 is 40.96 and shows as 40.
    EXPECT_EQ(PercentOf(4096, 10000), 40u);
    // 99.99 stays at 99, so rounding never shows 100 before the last byte is in.
    EXPECT_EQ(PercentOf(9999, 10000), 99u);
    // Receiving more than the expected total is not capped; the figure simply goes past 100.
    EXPECT_EQ(PercentOf(15000, 10000), 150u);
    // received * 100 exceeds 32 bits here; the product must not overflow.
    EXPECT_EQ(PercentOf(0xFFFFFFFFu, 0xFFFFFFFFu), 100u);
    EXPECT_EQ(PercentOf(3000000000u, 4000000000u), 75u);
    // The result itself needs more than 32 bits when the total is tiny, so narrowing the return
    // type would break this case.
    EXPECT_EQ(PercentOf(0xFFFFFFFFu, 1), 429496729500u);
    // A total of 0 means that the size is unknown; it gives 0 instead of a division by zero.
    EXPECT_EQ(PercentOf(5, 0), 0u);
    // One second is added to the elapsed time, which keeps the divisor above zero at the very
    // start: 4096 bytes are 4 KB, over 0 + 1 seconds. Likewise 50 KB after 500 ms are divided by
    // 1.5, and 1024 KB after 3000 ms by 4.
    EXPECT_DOUBLE_EQ(KilobytesPerSecond(4096, 0), 4.0);
    EXPECT_DOUBLE_EQ(KilobytesPerSecond(51200, 500), 50.0 / 1.5);
    EXPECT_DOUBLE_EQ(KilobytesPerSecond(1048576, 3000), 256.0);
    EXPECT_DOUBLE_EQ(KilobytesPerSecond(0, 0xFFFFFFFFu), 0.0);
}

TEST(HeaderValueTest, FindsTheFirstLineOfTheNameWithoutRegardToCase) {
    struct Case {
        const char* block;
        const char* value;
    };
    // The cases cover CRLF and bare LF line ends, blanks and tabs around the value, a repeated
    // header, and a last line without a line end, which still counts.
    const Case cases[] = {
        {"HTTP/1.0 302 Found\r\nLocation: http://a.example/x\r\n\r\n", "http://a.example/x"},
        {"HTTP/1.0 302 Found\r\nlocation:\t /rel/y \r\n\r\n", "/rel/y"},
        {"HTTP/1.0 302 Found\nX: 1\nLOCATION: z\n\n", "z"},
        {"HTTP/1.0 302 Found\r\nLocation: first\r\nLocation: second\r\n\r\n", "first"},
        {"HTTP/1.0 302 Found\r\nLocation:\r\n\r\n", ""},
        // A longer name is another header; the status line and the body are
        // never header lines.
        {"HTTP/1.0 302 Found\r\nLocations: no\r\n\r\nLocation: body\r\n", ""},
        {"Location: status-line\r\n\r\n", ""},
        {"HTTP/1.0 302 Found\r\nLocation: cut", "cut"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // A missing header and one with an empty value both give an empty text, so a caller cannot
        // tell them apart by the result.
        EXPECT_EQ(HeaderValue(c.block, "Location"), c.value) << c.block;
    }
}

TEST(ResponseHeadTest, ContentRangeIsOneWellFormedByteSpan) {
    struct Case {
        const char* value;
        std::optional<ContentRange> range;
    };
    // The last position is inclusive, so 0-0/1 is a span of one byte and 0-10/10 already reaches
    // one past the end. A star for the whole length is well formed and leaves that field empty. In
    // the largest case the whole is 2^64 - 1, so the last position can be at most 2^64 - 2.
    const Case cases[] = {
        {"bytes 0-0/1", ContentRange{0, 0, 1}},
        {"bytes 100-199/5000", ContentRange{100, 199, 5000}},
        {"bytes 4294967296-4294967300/8589934592",
         ContentRange{4294967296ull, 4294967300ull, 8589934592ull}},
        {"bytes 5-9/*", ContentRange{5, 9, std::nullopt}},
        {"bytes 18446744073709551614-18446744073709551614/18446744073709551615",
         ContentRange{18446744073709551614ull, 18446744073709551614ull,
                      18446744073709551615ull}},
        // Beyond 64 bits, a span past the whole, reversed, signs, blanks,
        // another unit, an unsatisfied range's form: none.
        {"bytes 0-1/18446744073709551616", std::nullopt},
        {"bytes 0-10/10", std::nullopt},
        {"bytes 9-5/10", std::nullopt},
        {"bytes +1-5/10", std::nullopt},
        {"bytes 1 -5/10", std::nullopt},
        {"bytes  1-5/10", std::nullopt},
        {"items 1-5/10", std::nullopt},
        {"bytes */10", std::nullopt},
        {"bytes 1-5", std::nullopt},
        {"bytes 1-5/", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseContentRange(c.value), c.range) << c.value;
    }
}

// The validator is a strong ETag, else the date with the whole body's
// length; the lengths are 64 bits.
TEST(ResponseHeadTest, ReadsLengthsRangeAndValidator) {
    // contentLength is the size of this response's body, completeLength that of the whole
    // resource. For a 206 with bytes 10-19/300 they are 10 and 300; for a plain 200 they are
    // equal.
    struct Case {
        const char* block;
        std::optional<std::uint64_t> contentLength;
        std::optional<std::uint64_t> completeLength;
        const char* validator;
        // Tells which kind of validator the text holds, since an entity tag and a date are
        // compared under different rules.
        bool entityTag;
    };
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 6000000000\r\nETag: \"a1\"\r\n\r\n",
         6000000000ull, 6000000000ull, "\"a1\"", true},
        {"HTTP/1.1 206 Partial\r\nContent-Range: bytes 10-19/300\r\nContent-Length: 10\r\n"
         "etag: \"a1\"\r\nLast-Modified: Sat, 19 Dec 2026 10:00:00 GMT\r\n\r\n",
         10, 300, "\"a1\"", true},
        // A weak or malformed ETag gives way to the date.
        {"HTTP/1.1 200 OK\r\nContent-Length: 7\r\nETag: W/\"a1\"\r\n"
         "Last-Modified: Sat, 19 Dec 2026 10:00:00 GMT\r\n\r\n",
         7, 7, "Sat, 19 Dec 2026 10:00:00 GMT", false},
        {"HTTP/1.1 200 OK\r\nContent-Length: 7\r\nETag: a1\r\n\r\n", 7, 7, "", false},
        {"HTTP/1.1 200 OK\r\nContent-Length: 7\r\nETag: \"a\"1\"\r\n\r\n", 7, 7, "", false},
        {"HTTP/1.1 200 OK\r\nContent-Length: 7\r\nETag: \"a 1\"\r\n\r\n", 7, 7, "", false},
        // A date without a known length is no validator.
        {"HTTP/1.1 200 OK\r\nLast-Modified: Sat, 19 Dec 2026 10:00:00 GMT\r\n\r\n",
         std::nullopt, std::nullopt, "", false},
        {"HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", std::nullopt, std::nullopt, "",
         false},
        {"HTTP/1.1 200 OK\r\nContent-Length: 12x\r\n\r\n", std::nullopt, std::nullopt, "",
         false},
        // A malformed Content-Range tells no whole length.
        {"HTTP/1.1 206 Partial\r\nContent-Range: bytes 10-19\r\nContent-Length: 10\r\n\r\n",
         10, 10, "", false},
        {"HTTP/1.1 206 Partial\r\nContent-Range: bytes 10-19/*\r\nETag: \"b\"\r\n\r\n",
         std::nullopt, std::nullopt, "\"b\"", true},
    };
    for (const Case& c : cases) {
        // Four checks share one input, so the trace names the header block for whichever of them
        // fails.
        SCOPED_TRACE(c.block);
        const ResponseHead head = ReadResponseHead(c.block);
        EXPECT_EQ(head.contentLength, c.contentLength);
        EXPECT_EQ(head.completeLength, c.completeLength);
        EXPECT_EQ(head.validator.text, c.validator);
        EXPECT_EQ(head.validator.entityTag, c.entityTag);
    }
    // The table has no column for the parsed range, so one response is checked separately for
    // carrying it through to the head.
    const ResponseHead ranged =
        ReadResponseHead("HTTP/1.1 206 Partial\r\nContent-Range: bytes 10-19/300\r\n\r\n");
    EXPECT_EQ(ranged.contentRange, (ContentRange{10, 19, 300}));
}

// Two lengths, when both are known, must agree as well.
TEST(ResponseHeadTest, TheSameBodyIsTheSameEntityTagOrTheSameDateAndLength) {
    // The fields are the text, whether it is an entity tag, and the whole body's length.
    const BodyValidator tag{"\"a1\"", true, 100};
    const BodyValidator date{"Sat, 19 Dec 2026 10:00:00 GMT", false, 100};
    EXPECT_TRUE(tag.SameBodyAs({"\"a1\"", true, 100}));
    // An entity tag identifies the body by itself, so an unknown length on one side does not stand
    // in the way; a known but different one does.
    EXPECT_TRUE(tag.SameBodyAs({"\"a1\"", true, std::nullopt}));
    EXPECT_FALSE(tag.SameBodyAs({"\"a1\"", true, 200}));
    EXPECT_FALSE(tag.SameBodyAs({"\"a2\"", true, 100}));
    EXPECT_TRUE(date.SameBodyAs({"Sat, 19 Dec 2026 10:00:00 GMT", false, 100}));
    EXPECT_FALSE(date.SameBodyAs({"Sat, 19 Dec 2026 10:00:00 GMT", false, 101}));
    // A date is too weak alone: it needs the length on both sides, so an unknown one means no
    // match here, unlike with a tag.
    EXPECT_FALSE(date.SameBodyAs({"Sat, 19 Dec 2026 10:00:00 GMT", false, std::nullopt}));
    // Equal text of a different kind is no match.
    EXPECT_FALSE(date.SameBodyAs({"Sat, 19 Dec 2026 10:00:00 GMT", true, 100}));
    // Two empty validators prove nothing about their bodies, so this comparison is deliberately
    // not an equality: a default value does not even match itself.
    EXPECT_FALSE(BodyValidator{}.SameBodyAs(BodyValidator{}));
}

TEST(HttpVerbsTest, NamesTheSevenCodesAndNothingElse) {
    EXPECT_EQ(HttpVerbName(0), "POST");
    EXPECT_EQ(HttpVerbName(1), "GET");
    EXPECT_EQ(HttpVerbName(2), "HEAD");
    EXPECT_EQ(HttpVerbName(3), "PUT");
    EXPECT_EQ(HttpVerbName(4), "LINK");
    EXPECT_EQ(HttpVerbName(5), "DELETE");
    EXPECT_EQ(HttpVerbName(6), "UNLINK");
    // 7 is the first code past the table and -1 lies before it, so both ends need a bound check.
    // The engine takes the empty name as UnknownMethod and ends before it opens a connection.
    EXPECT_EQ(HttpVerbName(7), "");
    EXPECT_EQ(HttpVerbName(-1), "");
}

TEST(SplitUrlTest, SplitsServerPortAndObject) {
    struct Case {
        const char* url;
        const char* server;
        std::uint16_t port;
        const char* object;
    };
    // A query directly after the host gets a slash in front, so ?q=1 becomes /?q=1. The fragment
    // and the user part are dropped, and an IPv6 host loses its brackets.
    const Case cases[] = {
        {"http://update.example/download.php?id=1", "update.example", 80, "/download.php?id=1"},
        {"http://127.0.0.1:8080/a/b", "127.0.0.1", 8080, "/a/b"},
        {"http://host.example", "host.example", 80, "/"},
        {"http://host.example?q=1", "host.example", 80, "/?q=1"},
        {"http://host.example/p#frag", "host.example", 80, "/p"},
        {"http://user:pw@host.example:81/", "host.example", 81, "/"},
        {"http://[::1]:8081/x", "::1", 8081, "/x"},
        {"http://host.example:65535/", "host.example", 65535, "/"},
        // Not splittable: no server, so the connection fails later.
        {"host.example/path", "", 80, "/"},
        {"http://host.example:0/", "", 80, "/"},
        {"http://host.example:65536/", "", 80, "/"},
        {"http://host.example:8x/", "", 80, "/"},
        {"http://host.example:/", "", 80, "/"},
        {"http://[::1/", "", 80, "/"},
        {"", "", 80, "/"},
    };
    for (const Case& c : cases) {
        const UrlParts parts = SplitUrl(c.url);
        EXPECT_EQ(parts.server, c.server) << c.url;
        EXPECT_EQ(parts.port, c.port) << c.url;
        EXPECT_EQ(parts.object, c.object) << c.url;
    }
}

TEST(SplitUrlTest, AnHttpsAddressIsSecureOnPort443UnlessItNamesOne) {
    struct Case {
        const char* url;
        bool secure;
        std::uint16_t port;
    };
    // A refused port, here 0, falls back to the default of the scheme, so the third case gives 443
    // and not 80. The last case shows that the whole scheme is compared and not just its
    // beginning.
    const Case cases[] = {
        {"https://files.example/Arvendel.zip", true, 443},
        {"HTTPS://files.example:8443/", true, 8443},
        {"https://files.example:0/", true, 443},
        {"http://files.example/", false, 80},
        {"httpsx://files.example/", false, 80},
    };
    for (const Case& c : cases) {
        const UrlParts parts = SplitUrl(c.url);
        EXPECT_EQ(parts.secure, c.secure) << c.url;
        EXPECT_EQ(parts.port, c.port) << c.url;
    }
    // The scheme comes back in the letters of the address; ignoring case is left to HasScheme.
    EXPECT_EQ(UrlScheme("HTTPS://a/"), "HTTPS");
    EXPECT_EQ(UrlScheme("files.example/a"), "");
    EXPECT_TRUE(HasScheme("HttP://a/", "http"));
    EXPECT_FALSE(HasScheme("https://a/", "http"));
}

TEST(ConnectRouteTest, ParsesTheFourFieldsEachPossiblyEmpty) {
    struct Case {
        const char* text;
        const char* fromHost;
        std::uint16_t fromPort;
        const char* toHost;
        std::uint16_t toPort;
    };
    // The order is host and port to match, then host and port to connect to. An empty port is read
    // as 0, and brackets keep the colons of an IPv6 host from counting as separators.
    const Case cases[] = {
        {"www.site.example:80:127.0.0.1:8080", "www.site.example", 80, "127.0.0.1", 8080},
        {"www.site.example::127.0.0.1:", "www.site.example", 0, "127.0.0.1", 0},
        {":80::8080", "", 80, "", 8080},
        {":::", "", 0, "", 0},
        {"[::1]:81:[fe80::2]:82", "::1", 81, "fe80::2", 82},
        {"a:65535:b:1", "a", 65535, "b", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<ConnectRoute> route = ParseConnectRoute(c.text);
        // This has to be an ASSERT, because the lines below dereference the optional. A failure
        // ends the whole test, so later cases do not run.
        ASSERT_TRUE(route.has_value());
        EXPECT_EQ(route->fromHost, c.fromHost);
        EXPECT_EQ(route->fromPort, c.fromPort);
        EXPECT_EQ(route->toHost, c.toHost);
        EXPECT_EQ(route->toPort, c.toPort);
    }
}

TEST(ConnectRouteTest, RefusesOtherForms) {
    // Refused are too few or too many fields, where a trailing colon already opens a fifth, as
    // well as bad ports and broken brackets. A port written as 0 is refused although an empty one
    // is stored as 0.
    for (const char* text :
         {"", "a", "a:80", "a:80:b", "a:80:b:81:c", "a:80:b:81:", "a:0:b:81", "a:80:b:65536",
          "a:8x:b:81", "a:80:b:123456", "[::1:80:b:81", "[::1]x:80:b:81"}) {
        EXPECT_FALSE(ParseConnectRoute(text).has_value()) << text;
    }
}

TEST(ConnectRouteTest, TheFirstMatchingRouteDecidesAndEmptyFieldsKeepTheAddress) {
    // When matching, an empty host or port 0 accepts anything; as a target, it keeps what the
    // address had. The second route therefore changes only the port, the third only the host.
    const std::vector<ConnectRoute> routes = {
        {"www.site.example", 80, "127.0.0.1", 8080},
        {"WWW.OTHER.example", 0, "", 9090},
        {"", 81, "10.0.0.1", 0},
    };
    struct Case {
        const char* server;
        std::uint16_t port;
        const char* host;
        std::uint16_t toPort;
        bool routed;
    };
    const Case cases[] = {
        {"www.site.example", 80, "127.0.0.1", 8080, true},
        {"www.site.example", 8000, "www.site.example", 8000, false},
        {"www.other.example", 8000, "www.other.example", 9090, true},
        {"www.site.example", 81, "10.0.0.1", 81, true},
        {"elsewhere.example", 80, "elsewhere.example", 80, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.server) + ":" + std::to_string(c.port));
        const ConnectTarget target = RouteConnection(routes, c.server, c.port);
        EXPECT_EQ(target.host, c.host);
        EXPECT_EQ(target.port, c.toPort);
        EXPECT_EQ(target.routed, c.routed);
    }
    // With no routes at all the search gives a null pointer, which a caller has to test before
    // use.
    EXPECT_EQ(FindConnectRoute({}, "www.site.example", 80), nullptr);
}

TEST(ConnectRouteTest, HostHeaderNamesThePortUnlessItIs80) {
    EXPECT_EQ(HostHeaderValue("www.site.example", 80), "www.site.example");
    EXPECT_EQ(HostHeaderValue("www.site.example", 8080), "www.site.example:8080");
    // Hosts are held without brackets, so an IPv6 host gets them back here; otherwise its own
    // colons would run into the one before the port.
    EXPECT_EQ(HostHeaderValue("::1", 81), "[::1]:81");
}

}  // namespace
}  // namespace arvendel::transfer
