// The platform backend of this build (WinInet on Windows, libcurl on Linux)
// against the scripted loopback server: the same cases on both builds.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "download_url.h"
#include "http_test_server.h"
#include "ranged_body.h"
#include "window_recorder.h"

namespace arvendel::transfer {
namespace {

using ::testing::Contains;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using testsupport::HttpResponse;
using testsupport::HttpTestServer;
using testsupport::RangedBody;
using testsupport::RangedReply;
using testsupport::ScriptedReply;

namespace fs = std::filesystem;

// The agent line expected when the request's extra headers bring none. The line end belongs to it,
// so a match also shows that nothing follows the closing bracket.
constexpr const char* kAgentLine =
    "User-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0; (R1 1.3))\r\n";

// A file that cannot be opened reads as empty text, so tests that expect no file ask fs::exists
// instead. Binary mode keeps line ends unchanged on Windows.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A body that shows misplaced or lost bytes.
std::string Pattern(std::size_t size) {
    std::string body(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        // Steps of 7 visit all 26 letters before one repeats, and i / 26 shifts each following row
        // by one letter: byte 0 is 'a', byte 1 is 'h', byte 26 is 'b'. The pattern repeats after
        // 676 bytes, which does not divide 4,096, so a lost or doubled block of that size shows.
        body[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
    }
    return body;
}

// Gives each test its own scripted server, window recorder and folder. ports_ is built from a
// pointer to the recorder's message boxes, so window_ has to be declared before it and is
// destroyed after it.
class HttpBackendTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The folder carries the test's name, so tests of this fixture that run at the same time
        // in separate processes do not share files. It is removed first because an aborted run may
        // have left one behind.
        dir_ = fs::temp_directory_path() /
               ("http_backend_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        // Short timeouts, so that the stalled cases end quickly, yet long
        // enough that a loaded two-core machine never stalls a healthy reply.
        HttpTimeouts timeouts;
        timeouts.connect = std::chrono::milliseconds(5000);
        timeouts.receive = std::chrono::milliseconds(2500);
        ports_ = PlatformTransferPorts(&window_.messageBoxes(), timeouts);
    }
    void TearDown() override {
        // With an error code, remove_all reports a failure without throwing, so a file that is
        // still held open does not turn the clean-up into a second error.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // The target path selects the mode: with an empty one the answer comes back as text, otherwise
    // the body goes to that file. The verb is left at its default, which the tests see go out as
    // GET.
    DownloadRequest Request(std::string targetPath, std::string path = "/download.php?id=1") {
        DownloadRequest request;
        request.url = server_.Url(path);
        request.targetPath = std::move(targetPath);
        request.transferId = 1;
        request.progressBar = &window_.progressBar();
        request.statusBar = &window_.statusBar();
        request.displayName = "page";
        return request;
    }
    std::string Target() const { return (dir_ / "Arvendel.zip").string(); }
    // The transfer's text; what else happened is kept in result_.
    std::string Fetch(const DownloadRequest& request, const TransferPorts& ports) {
        result_ = DownloadUrl(request, ports);
        return result_.text;
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> messages;
        for (const std::string& op : window_.Operations()) {
            // Searching backwards from position 0 can match at the start alone, so this is a
            // prefix test that does not scan the rest of the text.
            if (op.rfind("message ", 0) == 0) {
                messages.push_back(op);
            }
        }
        return messages;
    }

    HttpTestServer server_;
    window::WindowRecorder window_;
    TransferPorts ports_;
    fs::path dir_;
    DownloadResult result_;
};

TEST_F(HttpBackendTest, FileModeWithContentLengthStoresTheBodyAndSendsTheRequest) {
    // At no more than 4,096 bytes a read, 100,000 bytes take at least 25 reads, so the loop below
    // has a series of positions to compare.
    const std::string body = Pattern(100000);
    server_.Enqueue({HttpResponse("HTTP/1.0 200 OK", {"Content-Length: 100000"}, body)});
    DownloadRequest request = Request(Target());
    EXPECT_EQ(Fetch(request, ports_), "");

    EXPECT_EQ(ReadFile(Target()), body);
    EXPECT_EQ(result_.end, TransferEnd::Complete);
    EXPECT_THAT(Messages(), ::testing::IsEmpty());
    const std::vector<std::string> ops = window_.Operations();
    EXPECT_THAT(ops, Contains("progress.total 100000"));
    EXPECT_THAT(ops, Contains("progress.advance 100000"));
    EXPECT_THAT(ops, Contains("status.amount 100000 100000"));
    EXPECT_THAT(ops, Contains("status.percent 100"));
    // Every read delivered at most 4,096 bytes: the positions grow by no more.
    std::uint32_t last = 0;
    for (const std::string& op : ops) {
        if (op.rfind("progress.advance ", 0) == 0) {
            // "progress.advance " is 17 characters long, and what follows is the position reached,
            // not the step. The subtraction is unsigned, so a position that went backwards would
            // wrap to a huge number and fail the check too.
            const auto position = static_cast<std::uint32_t>(std::stoul(op.substr(17)));
            EXPECT_LE(position - last, 4096u) << op;
            last = position;
        }
    }
    // A transfer into a file ends by clearing the status bar; the memory-mode tests expect
    // "progress.hide" as the last operation instead.
    EXPECT_EQ(ops.back(), "status.clear");

    const std::vector<std::string> requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_THAT(requests[0], StartsWith("GET /download.php?id=1 HTTP/1.0\r\n"));
    EXPECT_THAT(requests[0], HasSubstr(kAgentLine));
    EXPECT_THAT(requests[0], EndsWith("\r\n\r\n"));
}

TEST_F(HttpBackendTest, MemoryModeWithoutContentLengthReturnsHeaderBlockAndBody) {
    const std::string head = "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n";
    const std::string body = Pattern(9000);
    server_.Enqueue({head + body});
    DownloadRequest request = Request("");
    // Without a Content-Length the expected size serves as the total: 9,000 bytes received of
    // 4,500 expected give 200 per cent.
    request.expectedSize = 4500;
    EXPECT_EQ(Fetch(request, ports_), head + body);
    EXPECT_EQ(result_.end, TransferEnd::Complete);
    const std::vector<std::string> ops = window_.Operations();
    // More bytes than expected: the percentage passes 100.
    EXPECT_THAT(ops, Contains("progress.total 4500"));
    EXPECT_THAT(ops, Contains("status.percent 200"));
    EXPECT_EQ(ops.back(), "progress.hide");
}

TEST_F(HttpBackendTest, RedirectIsNotFollowed) {
    const std::string head =
        "HTTP/1.0 302 Found\r\nLocation: http://127.0.0.1:1/elsewhere\r\nContent-Length: 5\r\n\r\n";
    // One queued reply answers both fetches below, as the two recorded requests show. Following
    // the Location would lead to another port and could not bring "moved".
    server_.Enqueue({head + "moved"});
    EXPECT_EQ(Fetch(Request(""), ports_), head + "moved");
    EXPECT_EQ(Fetch(Request(Target()), ports_), "");
    EXPECT_EQ(ReadFile(Target()), "moved");
    EXPECT_EQ(server_.Requests().size(), 2u);
    // These checks see the second fetch, since Fetch overwrites result_. A redirect counts as a
    // completed transfer, and bytes covers the body's 5 bytes without the header.
    EXPECT_EQ(result_.end, TransferEnd::Complete);
    EXPECT_EQ(result_.status, 302u);
    EXPECT_EQ(result_.location, "http://127.0.0.1:1/elsewhere");
    EXPECT_EQ(result_.bytes, 5u);
    EXPECT_THAT(Messages(), ::testing::IsEmpty());
}

TEST_F(HttpBackendTest, ErrorStatusTouchesNoFile) {
    server_.Enqueue({HttpResponse("HTTP/1.0 404 Not Found", {"Content-Length: 9"}, "not found")});
    EXPECT_EQ(Fetch(Request(Target()), ports_), "");
    EXPECT_EQ(result_.end, TransferEnd::HttpError);
    EXPECT_EQ(result_.status, 404u);
    EXPECT_FALSE(fs::exists(Target()));

    // The second round starts with a file in place. Opening the target for writing would truncate
    // it, so the old contents survive only if the status is examined before the file is opened.
    std::ofstream(Target(), std::ios::binary) << "the old package";
    EXPECT_EQ(Fetch(Request(Target()), ports_), "");
    EXPECT_EQ(result_.end, TransferEnd::HttpError);
    EXPECT_EQ(result_.status, 404u);
    EXPECT_EQ(ReadFile(Target()), "the old package");
    EXPECT_THAT(Messages(), ::testing::IsEmpty());
}

TEST_F(HttpBackendTest, MemoryModeBodyEndsAtANulByteAndFileModeKeepsIt) {
    const std::string head = "HTTP/1.0 200 OK\r\nContent-Length: 7\r\n\r\n";
    // The length is passed explicitly because a string built from the literal alone would stop at
    // the NUL after "abc".
    const std::string body("abc\0def", 7);
    server_.Enqueue({head + body});
    EXPECT_EQ(Fetch(Request(""), ports_), head + "abc");
    EXPECT_EQ(Fetch(Request(Target()), ports_), "");
    EXPECT_EQ(ReadFile(Target()), body);
}

TEST_F(HttpBackendTest, HeaderBlockLongerThanTheQueryRoomComesWhole) {
    std::vector<std::string> lines;
    // The filler lines are 112 or 113 characters long, 6,770 together before line ends, so a
    // backend that fetches the header into a small fixed buffer would return it cut short.
    for (int i = 0; i < 60; ++i) {
        lines.push_back("X-Filler-" + std::to_string(i) + ": " + std::string(100, 'f'));
    }
    lines.push_back("Content-Length: 4");
    const std::string response = HttpResponse("HTTP/1.0 200 OK", lines, "body");
    ASSERT_GT(response.size(), 6000u);
    server_.Enqueue({response});
    EXPECT_EQ(Fetch(Request(""), ports_), response);
}

TEST_F(HttpBackendTest, ResetInTheBodyKeepsThePartialFileClosed) {
    const std::string body = Pattern(200000);
    server_.Enqueue(
        {HttpResponse("HTTP/1.0 200 OK", {"Content-Length: 200000"}, body.substr(0, 50000)),
         ScriptedReply::Ending::Reset, std::chrono::milliseconds(300)});
    EXPECT_EQ(Fetch(Request(Target()), ports_), "");
    EXPECT_EQ(result_.end, TransferEnd::NetworkFailure);
    EXPECT_EQ(Messages().size(), 1u);
    const std::string stored = ReadFile(Target());
    // A reset may discard bytes that have arrived but were not read yet, so the stored length is
    // not fixed. It may not pass the 50,000 bytes sent, and whatever is there must match the start
    // of the body without a gap.
    EXPECT_LE(stored.size(), 50000u);
    EXPECT_EQ(stored, body.substr(0, stored.size()));
    // Closed: nothing holds the file any more.
    EXPECT_TRUE(fs::remove(Target()));
    EXPECT_EQ(window_.Operations().back(), "status.clear");
}

// A body that ends, in order, before the announced length is a broken
// transfer on both backends: shown, and what arrived is kept.
TEST_F(HttpBackendTest, BodyShorterThanAnnouncedIsANetworkFailure) {
    server_.Enqueue({HttpResponse("HTTP/1.0 200 OK", {"Content-Length: 10"}, "12345")});
    EXPECT_EQ(Fetch(Request(Target()), ports_), "");
    // Five of ten announced bytes arrived before the connection ended in order, so the length
    // decides here, not an error from the socket.
    EXPECT_EQ(result_.end, TransferEnd::NetworkFailure);
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_EQ(ReadFile(Target()), "12345");
    // A HEAD response announces the length of a body it does not carry.
    window_.Clear();
    DownloadRequest head = Request("");
    // Verb 2 goes out as HEAD; the missing 10 bytes must then not count as a shortfall.
    head.verb = 2;
    const std::string response = HttpResponse("HTTP/1.0 200 OK", {"Content-Length: 10"}, "");
    server_.Enqueue({response});
    EXPECT_EQ(Fetch(head, ports_), response);
    EXPECT_THAT(Messages(), ::testing::IsEmpty());
}

TEST_F(HttpBackendTest, StalledServerEndsByTheReceiveTimeout) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"silent after the request", ""},
        {"silent in the body",
         HttpResponse("HTTP/1.0 200 OK", {"Content-Length: 10000"}, "first bytes")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops what the case before recorded, so that the message count below belongs to this
        // case alone.
        window_.Clear();
        server_.Enqueue({c.bytes, ScriptedReply::Ending::Stall});
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Fetch(Request(Target()), ports_), "");
        const auto took = std::chrono::steady_clock::now() - start;
        // The receive timeout is 2.5 seconds. The wide bound leaves room for a slow machine and
        // still catches a transfer that waits without a limit of its own.
        EXPECT_LT(took, std::chrono::seconds(20));
        EXPECT_EQ(result_.end, TransferEnd::NetworkFailure);
        EXPECT_EQ(Messages().size(), 1u);
        server_.ReleaseStalls();
    }
    // The second case had opened the file: what arrived is kept.
    EXPECT_EQ(ReadFile(Target()), "first bytes");
}

TEST_F(HttpBackendTest, RefusedConnectionIsShownAndWritesNoStatus) {
    DownloadRequest request = Request(Target());
    request.url =
        "http://127.0.0.1:" + std::to_string(HttpTestServer::RefusedPort()) + "/download.php";
    EXPECT_EQ(Fetch(request, ports_), "");
    EXPECT_EQ(result_.end, TransferEnd::NetworkFailure);
    const std::vector<std::string> messages = Messages();
    ASSERT_EQ(messages.size(), 1u);
    // The template alone, with nothing between the quotes, would have equal length, so a longer
    // message proves that the error came with a text.
    EXPECT_GT(messages[0].size(), std::string("message network ''").size());
    EXPECT_EQ(messages[0], "message network '" + result_.errorText + "'");
    EXPECT_EQ(result_.status, std::nullopt);
    EXPECT_FALSE(fs::exists(Target()));
    const std::vector<std::string> ops = window_.Operations();
    // Both clean-up steps must come last and in this order, even though no byte was transferred.
    EXPECT_THAT(std::vector<std::string>(ops.end() - 2, ops.end()),
                ::testing::ElementsAre("progress.hide", "status.clear"));
}

TEST_F(HttpBackendTest, AnAddressThatCannotBeSplitEndsAsANetworkFailure) {
    // The three addresses lack a scheme, name a port above 65535 and have an empty host. Each must
    // end as an ordinary failed transfer with one message, and the check after the loop shows that
    // none became a request to the server.
    for (const char* url : {"update.arvendel.example/download.php", "http://127.0.0.1:99999/",
                            "http:///download.php"}) {
        SCOPED_TRACE(url);
        window_.Clear();
        DownloadRequest request = Request("");
        request.url = url;
        EXPECT_EQ(Fetch(request, ports_), "");
        EXPECT_EQ(result_.end, TransferEnd::NetworkFailure);
        EXPECT_EQ(Messages().size(), 1u);
        EXPECT_EQ(window_.Operations().back(), "progress.hide");
    }
    EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(HttpBackendTest, CancelFlagSetBeforeTheFirstBlockDeletesTheFile) {
    server_.Enqueue({HttpResponse("HTTP/1.0 200 OK", {"Content-Length: 5000"}, Pattern(5000))});
    const std::atomic<bool> cancel{true};
    DownloadRequest request = Request(Target());
    // The request holds a pointer to the flag, so the flag must live until Fetch returns. Being
    // set from the start, it has to take effect although the server has a complete answer ready.
    request.cancelFlag = &cancel;
    EXPECT_EQ(Fetch(request, ports_), "");
    EXPECT_EQ(result_.end, TransferEnd::Cancelled);
    EXPECT_FALSE(fs::exists(Target()));
    EXPECT_THAT(Messages(), ::testing::IsEmpty());
}

TEST_F(HttpBackendTest, EveryVerbGoesOutByNameWithTheHeaderAndBodyAsGiven) {
    // The position in this table is the verb's number, from 0 for POST to 6 for UNLINK; the checks
    // below pair request i with method i, which holds because the loop sends them in that order.
    const char* const kMethods[] = {"POST", "GET", "HEAD", "PUT", "LINK", "DELETE", "UNLINK"};
    server_.Enqueue({HttpResponse("HTTP/1.0 200 OK", {"Content-Length: 0"}, "")});
    for (HttpVerb verb = 0; verb <= 6; ++verb) {
        DownloadRequest request = Request("", "/plugin/search.php?q=a%20b");
        request.verb = verb;
        // The header text has no line end of its own. The check below finds it as a complete line,
        // so the backend has to supply the line end.
        request.headers = "X-Site-Token: 12ab";
        request.body = "artist=x&title=y";
        Fetch(request, ports_);
    }
    const std::vector<std::string> requests = server_.Requests();
    ASSERT_EQ(requests.size(), 7u);
    for (std::size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(kMethods[i]);
        EXPECT_THAT(requests[i], StartsWith(std::string(kMethods[i]) +
                                            " /plugin/search.php?q=a%20b HTTP/1.0\r\n"));
        EXPECT_THAT(requests[i], HasSubstr("\r\nX-Site-Token: 12ab\r\n"));
        EXPECT_THAT(requests[i], HasSubstr(kAgentLine));
        // "artist=x&title=y" is 16 bytes long. Length and body are expected for GET and HEAD as
        // well, not just for the verbs that usually carry a body.
        EXPECT_THAT(requests[i], HasSubstr("\r\nContent-Length: 16\r\n"));
        EXPECT_THAT(requests[i], EndsWith("\r\n\r\nartist=x&title=y"));
    }
    EXPECT_THAT(Messages(), ::testing::IsEmpty());
}

// Plug-ins put the caller's texts into their addresses as they are, blanks
// included: both backends send each blank of the object as "%20".
TEST_F(HttpBackendTest, BlanksInTheObjectGoOutEscaped) {
    server_.Enqueue({HttpResponse("HTTP/1.0 200 OK", {"Content-Length: 2"}, "ok")});
    // The two blanks between A and B must become two escapes, not one, and the byte 0xE9 has to
    // pass unchanged, so escaping is limited to the blank.
    DownloadRequest request = Request("", "/search.html?band=The Band&song=A  B&x=caf\xe9");
    EXPECT_THAT(Fetch(request, ports_), EndsWith("ok"));
    const std::vector<std::string> requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_THAT(
        requests[0],
        StartsWith("GET /search.html?band=The%20Band&song=A%20%20B&x=caf\xe9 HTTP/1.0\r\n"));
    EXPECT_THAT(Messages(), ::testing::IsEmpty());
}

TEST_F(HttpBackendTest, AnExtraUserAgentLineReplacesTheAgent) {
    server_.Enqueue({HttpResponse("HTTP/1.0 200 OK", {"Content-Length: 2"}, "ok")});
    DownloadRequest request = Request(Target());
    request.headers = "User-Agent: Arvendel Update";
    Fetch(request, ports_);
    const std::vector<std::string> requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_THAT(requests[0], StartsWith("GET /download.php?id=1 HTTP/1.0\r\n"));
    EXPECT_THAT(requests[0], HasSubstr("\r\nUser-Agent: Arvendel Update\r\n"));
    // An added second agent line would satisfy the check above; this one shows that the default
    // line is gone.
    EXPECT_THAT(requests[0], Not(HasSubstr("Mozilla")));
    EXPECT_EQ(ReadFile(Target()), "ok");
}

// A routed connection goes to the local server while the request keeps its
// address: the request line's object and the Host header name the site.
TEST_F(HttpBackendTest, ConnectRoutesSendTheRequestElsewhereWithItsOwnHost) {
    const std::string local = "127.0.0.1:" + std::to_string(server_.port());
    // A route reads as host and port to match, then host and port to connect to. The port is part
    // of the match, so the site needs one route for 80 and another for 8080.
    const std::vector<ConnectRoute> routes = {
        *ParseConnectRoute("www.site.example:80:127.0.0.1:" + std::to_string(server_.port())),
        *ParseConnectRoute("www.site.example:8080:127.0.0.1:" + std::to_string(server_.port())),
    };
    HttpTimeouts timeouts;
    timeouts.connect = std::chrono::milliseconds(5000);
    const TransferPorts routed = PlatformTransferPorts(&window_.messageBoxes(), timeouts, routes);
    struct Case {
        const char* url;
        const char* requestLine;
        // The Host line names the port only when it is not 80: the first case expects the bare
        // site name, the second one ":8080".
        std::string hostLine;
    };
    const Case cases[] = {
        {"http://www.site.example/search.html?band=A", "POST /search.html?band=A HTTP/1.0\r\n",
         "\r\nHost: www.site.example\r\n"},
        {"http://www.site.example:8080/list.php?x=1", "POST /list.php?x=1 HTTP/1.0\r\n",
         "\r\nHost: www.site.example:8080\r\n"},
        // No route names the local server itself: it is reached as addressed.
        {nullptr, "POST /direct HTTP/1.0\r\n", "\r\nHost: " + local + "\r\n"},
    };
    const std::string response = HttpResponse("HTTP/1.0 200 OK", {"Content-Length: 2"}, "ok");
    server_.Enqueue({response});
    for (const Case& c : cases) {
        DownloadRequest request = Request("", "/direct");
        // A case without an address keeps the one from Request, which points at the local server;
        // its port is chosen at run time and cannot stand in the table.
        if (c.url != nullptr) {
            request.url = c.url;
        }
        // Verb 0 is POST, which is why the expected request lines start with that word.
        request.verb = 0;
        request.headers = "Referer: http://www.site.example/main.php";
        EXPECT_EQ(Fetch(request, routed), response) << request.url;
    }
    const std::vector<std::string> requests = server_.Requests();
    ASSERT_EQ(requests.size(), std::size(cases));
    for (std::size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(cases[i].requestLine);
        EXPECT_THAT(requests[i], StartsWith(cases[i].requestLine));
        EXPECT_THAT(requests[i], HasSubstr(cases[i].hostLine));
        EXPECT_THAT(requests[i], HasSubstr("\r\nReferer: http://www.site.example/main.php\r\n"));
        // One Host line, the routed one.
        EXPECT_EQ(requests[i].find("Host:"), requests[i].rfind("Host:"));
    }
    EXPECT_THAT(Messages(), ::testing::IsEmpty());
}

// A route for another port leaves the address alone: the connection goes to
// the port the address names, here one where nobody listens.
TEST_F(HttpBackendTest, ARouteForAnotherPortDoesNotApply) {
    // The route names the right host but port 1. If the host alone decided, the request would
    // reach the local server and the last check would find it.
    const std::vector<ConnectRoute> routes = {
        *ParseConnectRoute("127.0.0.1:1:127.0.0.1:" + std::to_string(server_.port()))};
    const TransferPorts routed = PlatformTransferPorts(&window_.messageBoxes(), {}, routes);
    DownloadRequest request = Request("");
    request.url =
        "http://127.0.0.1:" + std::to_string(HttpTestServer::RefusedPort()) + "/download.php";
    EXPECT_EQ(Fetch(request, routed), "");
    EXPECT_EQ(Messages().size(), 1u);
    EXPECT_TRUE(server_.Requests().empty());
}

// A byte range and its validator go out as one line each, after the extra
// header text; without them the request carries neither.
TEST_F(HttpBackendTest, RangeAndIfRangeLinesGoOutAsSet) {
    struct Case {
        std::optional<ByteRange> range;
        std::string ifRange;
        std::string headers;
        std::vector<std::string> lines;  // expected once each
    };
    // 4000000000 is above 2147483647, so an offset kept in a signed 32-bit number would go out
    // wrong; without a last byte the line ends in the dash. The range 0-0 asks for one byte and
    // must not be taken for no range. In the last case a validator without a range is not sent at
    // all.
    const Case cases[] = {
        {ByteRange{100, 199}, "\"v1\"", "", {"Range: bytes=100-199", "If-Range: \"v1\""}},
        {ByteRange{4000000000ull, std::nullopt}, "", "X-Site-Token: 12ab",
         {"Range: bytes=4000000000-", "X-Site-Token: 12ab"}},
        {ByteRange{0, 0}, "Sat, 19 Dec 2026 10:00:00 GMT", "",
         {"Range: bytes=0-0", "If-Range: Sat, 19 Dec 2026 10:00:00 GMT"}},
        {std::nullopt, "\"v1\"", "X-Site-Token: 12ab", {"X-Site-Token: 12ab"}},
    };
    server_.Enqueue(RangedReply({Pattern(300), "\"v1\""}));
    for (const Case& c : cases) {
        DownloadRequest request = Request("");
        request.range = c.range;
        request.ifRange = c.ifRange;
        request.headers = c.headers;
        // The answer does not matter here: the offset 4000000000 lies far beyond the 300 bytes
        // served, and the test looks at the requests alone.
        Fetch(request, ports_);
    }
    const std::vector<std::string> requests = server_.Requests();
    ASSERT_EQ(requests.size(), std::size(cases));
    for (std::size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_THAT(requests[i], StartsWith("GET /download.php?id=1 HTTP/1.0\r\n"));
        EXPECT_THAT(requests[i], EndsWith("\r\n\r\n"));
        for (const std::string& line : cases[i].lines) {
            EXPECT_THAT(requests[i], HasSubstr("\r\n" + line + "\r\n"));
            // The only line of its name.
            const std::string name = "\r\n" + line.substr(0, line.find(':') + 1);
            // The name starts with the line end before it, so looking for "Range:" does not count
            // the tail of "If-Range:" as a second line.
            EXPECT_EQ(requests[i].find(name), requests[i].rfind(name)) << line;
        }
        if (!cases[i].range) {
            // "If-Range:" contains this text too, so the one check rules out both lines.
            EXPECT_THAT(requests[i], Not(HasSubstr("Range:")));
        }
    }
    EXPECT_THAT(Messages(), ::testing::IsEmpty());
}

// What a range request brings into the target file, and how it ends: a 206
// continues the file where its range starts, a 200 replaces it, an HTTP error
// leaves it alone.
TEST_F(HttpBackendTest, ARangeRequestStoresWhatTheServerSends) {
    const std::string body = Pattern(50000);
    struct Case {
        const char* name;
        RangedBody served;
        ByteRange range;
        std::string ifRange;
        std::string before;  // the file before the request
        TransferEnd end;
        std::uint32_t status;
        std::string stored;  // the file afterwards
    };
    // The slice shows the sum: 10,000 bytes in the file and bytes 10000 to 29999 from the server
    // make 30,000. When the If-Range text differs from the served ETag, a 200 with the full body
    // replaces the file. A start of 50000 is just past the last byte, 49999, and brings a 416.
    const Case cases[] = {
        {"a slice", {body, "\"v1\""}, {10000, 29999}, "\"v1\"", body.substr(0, 10000),
         TransferEnd::Complete, 206, body.substr(0, 30000)},
        {"to the end", {body, "\"v1\""}, {45000, std::nullopt}, "", body.substr(0, 45000),
         TransferEnd::Complete, 206, body},
        {"by date", {body, "", true, std::nullopt, "Sat, 19 Dec 2026 10:00:00 GMT"},
         {45000, std::nullopt}, "Sat, 19 Dec 2026 10:00:00 GMT", body.substr(0, 45000),
         TransferEnd::Complete, 206, body},
        {"the body changed", {body, "\"v2\""}, {10000, 29999}, "\"v1\"", body.substr(0, 10000),
         TransferEnd::Complete, 200, body},
        {"ranges not served", {body, "\"v1\"", false}, {10000, 29999}, "", "old",
         TransferEnd::Complete, 200, body},
        {"past the end", {body, "\"v1\""}, {50000, std::nullopt}, "", "old",
         TransferEnd::HttpError, 416, "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stream is a temporary, so the file is written and closed at the end of this
        // statement, before the transfer opens it. Its truncation also removes what the case
        // before left.
        std::ofstream(Target(), std::ios::binary) << c.before;
        server_.Enqueue(RangedReply(c.served));
        DownloadRequest request = Request(Target());
        request.range = c.range;
        request.ifRange = c.ifRange;
        Fetch(request, ports_);
        EXPECT_EQ(result_.end, c.end);
        EXPECT_EQ(result_.status, c.status);
        EXPECT_EQ(ReadFile(Target()), c.stored);
        if (c.end == TransferEnd::Complete) {
            // The count covers what this request brought, not the file's size: the first slice
            // leaves 30,000 bytes stored but counts 20,000, while a 200 counts the 50,000 of the
            // whole body.
            EXPECT_EQ(result_.bytes,
                      c.status == 206 ? c.stored.size() - c.before.size() : c.stored.size());
            // For a 206 this comes from the Content-Range, since the Content-Length covers just
            // the slice.
            EXPECT_EQ(result_.head.completeLength, body.size());
        }
    }
    EXPECT_THAT(Messages(), ::testing::IsEmpty());
}

// A 206 that does not bring what was asked never reaches the file.
TEST_F(HttpBackendTest, A206ThatBringsAnotherRangeIsRefused) {
    // Against the asked bytes 5 to 14, the first answer starts too early, the second has the right
    // start but runs on to 19, and the third has no Content-Range. A matching start or a body of
    // ten bytes is therefore not enough.
    const char* const ranges[] = {"Content-Range: bytes 0-9/20", "Content-Range: bytes 5-19/20",
                                  "Content-Type: multipart/byteranges; boundary=x"};
    for (const char* line : ranges) {
        SCOPED_TRACE(line);
        std::ofstream(Target(), std::ios::binary) << "01234";
        server_.Enqueue({HttpResponse("HTTP/1.1 206 Partial Content",
                                      {line, "Content-Length: 10"}, "abcdefghij")});
        DownloadRequest request = Request(Target());
        request.range = ByteRange{5, 14};
        Fetch(request, ports_);
        // The refusal has an end of its own, apart from HTTP errors and network failures, and the
        // file still holds its five bytes.
        EXPECT_EQ(result_.end, TransferEnd::RangeRefused);
        EXPECT_EQ(ReadFile(Target()), "01234");
    }
    EXPECT_THAT(Messages(), ::testing::IsEmpty());
}

// What the answer tells of its body, as this backend hands its header over.
TEST_F(HttpBackendTest, TheResultTellsTheValidatorAndTheLengths) {
    const std::string body = Pattern(3000);
    const std::string date = "Sat, 19 Dec 2026 10:00:00 GMT";
    struct Case {
        const char* name;
        RangedBody served;
        std::optional<ByteRange> range;
        std::string validator;
        std::optional<ContentRange> contentRange;
        std::uint64_t contentLength;
    };
    // With both validators present the strong ETag wins; a weak one is passed over and the date
    // takes its place. The range from 2990 to the end of 3,000 bytes brings 10 bytes, and 0-0
    // brings one.
    const Case cases[] = {
        {"ETag", {body, "\"v1\""}, std::nullopt, "\"v1\"", std::nullopt, 3000},
        {"date", {body, "", true, std::nullopt, date}, std::nullopt, date, std::nullopt, 3000},
        {"both", {body, "\"v1\"", true, std::nullopt, date}, ByteRange{100, 199}, "\"v1\"",
         ContentRange{100, 199, 3000}, 100},
        {"weak ETag and date", {body, "W/\"v1\"", true, std::nullopt, date},
         ByteRange{2990, std::nullopt}, date, ContentRange{2990, 2999, 3000}, 10},
        {"none", {body}, ByteRange{0, 0}, "", ContentRange{0, 0, 3000}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server_.Enqueue(RangedReply(c.served));
        DownloadRequest request = Request("");
        request.range = c.range;
        // The limit is above the 3,000 bytes served, so result_.body can be compared with the
        // complete slice.
        request.bodyLimit = 4096;
        Fetch(request, ports_);
        EXPECT_EQ(result_.end, TransferEnd::Complete);
        EXPECT_EQ(result_.head.validator.text, c.validator);
        // The validator carries the whole body's length even when its text is empty or the answer
        // brings a slice.
        EXPECT_EQ(result_.head.validator.completeLength, 3000u);
        EXPECT_EQ(result_.head.contentRange, c.contentRange);
        EXPECT_EQ(result_.head.contentLength, c.contentLength);
        EXPECT_EQ(result_.head.completeLength, 3000u);
        const std::uint64_t first = c.range ? c.range->first : 0;
        EXPECT_EQ(result_.body, body.substr(first, c.contentLength));
    }
    EXPECT_THAT(Messages(), ::testing::IsEmpty());
}

// A body cut off midway keeps what came; the next request continues it.
TEST_F(HttpBackendTest, ASliceCutOffMidwayIsANetworkFailureWithTheBytesReceived) {
    const std::string body = Pattern(50000);
    // The file has to hold at least 20,000 bytes before the request, because continuing at an
    // offset needs a file that reaches it.
    std::ofstream(Target(), std::ios::binary) << body.substr(0, 20000);
    server_.Enqueue(RangedReply({body, "\"v1\"", true, 7000}));
    DownloadRequest request = Request(Target());
    request.range = ByteRange{20000, 39999};
    request.ifRange = "\"v1\"";
    Fetch(request, ports_);
    EXPECT_EQ(result_.end, TransferEnd::NetworkFailure);
    EXPECT_EQ(result_.status, 206u);
    EXPECT_EQ(result_.bytes, 7000u);
    // The 7,000 bytes received follow the 20,000 already there, so the file ends at 27,000, which
    // is where the next request has to start.
    EXPECT_EQ(ReadFile(Target()), body.substr(0, 27000));
    EXPECT_EQ(Messages().size(), 1u);

    server_.Enqueue(RangedReply({body, "\"v1\""}));
    // The If-Range text stays set from the first request, so the server sends the rest only while
    // its ETag is unchanged: 50,000 less 27,000 leaves the 23,000 bytes counted below.
    request.range = ByteRange{27000, std::nullopt};
    Fetch(request, ports_);
    EXPECT_EQ(result_.end, TransferEnd::Complete);
    EXPECT_EQ(result_.bytes, 23000u);
    EXPECT_EQ(ReadFile(Target()), body);
}

}  // namespace
}  // namespace arvendel::transfer
