// The test server itself, driven by a plain socket client.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "http_test_server.h"
#include "ranged_body.h"
#include "socket_ops.h"

#if defined(_WIN32)
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace arvendel::testsupport {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// A raw client: connect, send, read until the end or an error.
class RawClient {
  public:
    explicit RawClient(std::uint16_t port) {
        // Winsock must be started before the first socket call. The destructor undoes this in
        // reverse, closing the socket before it stops the library.
        sockets::StartLibrary();
        socket_ = static_cast<sockets::Handle>(::socket(AF_INET, SOCK_STREAM, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The decltype names the platform's own socket type, int on POSIX and SOCKET on Windows.
        // The result is stored, not asserted, so that a test can expect a refusal.
        connected_ = ::connect(static_cast<decltype(::socket(0, 0, 0))>(socket_),
                               reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawClient() {
        sockets::Close(socket_);
        sockets::StopLibrary();
    }
    bool connected() const { return connected_; }
    void Send(const std::string& bytes) { sockets::SendAll(socket_, bytes.data(), bytes.size()); }
    // What arrives within the time; `ended` says how the stream ended.
    std::string ReadAll(int milliseconds, std::string& ended) {
        std::string data;
        char chunk[4096];
        for (;;) {
            // The time limits each wait, not the whole call: every chunk that arrives starts it
            // anew. A stalled connection therefore costs the full time after its last byte.
            if (!sockets::WaitReadable(socket_, milliseconds)) {
                ended = "silence";
                return data;
            }
            const long received = sockets::Receive(socket_, chunk, sizeof chunk);
            if (received == 0) {
                ended = "close";
                return data;
            }
            // Any receive failure is reported as a reset. The bytes gathered before it are still
            // returned.
            if (received < 0) {
                ended = "reset";
                return data;
            }
            data.append(chunk, static_cast<std::size_t>(received));
        }
    }

  private:
    sockets::Handle socket_;
    bool connected_ = false;
};

// One full exchange: the request must be recorded with its body, and the reply must arrive byte
// for byte.
TEST(HttpTestServerTest, RecordsTheRequestWithItsBodyAndSendsTheScriptedBytes) {
    HttpTestServer server;
    // The explicit length keeps the zero byte in the body; built from the bare literal, the string
    // would end after "a".
    const std::string reply = HttpResponse("HTTP/1.0 200 OK", {"X-A: 1"}, std::string("a\0b", 3));
    // 30 bytes: 15 for the status line, 6 for the header line, 3 for the body and 6 for three line
    // breaks.
    EXPECT_EQ(reply, std::string("HTTP/1.0 200 OK\r\nX-A: 1\r\n\r\na\0b", 30));
    server.Enqueue({reply});
    RawClient client(server.port());
    ASSERT_TRUE(client.connected());
    const std::string request = "POST /p?q=1 HTTP/1.0\r\nContent-Length: 5\r\n\r\nhello";
    client.Send(request);
    std::string ended;
    EXPECT_EQ(client.ReadAll(5000, ended), reply);
    EXPECT_EQ(ended, "close");
    // No wait is needed here, because the server records a request before it sends the reply that
    // has just been read.
    EXPECT_THAT(server.Requests(), ::testing::ElementsAre(request));
    EXPECT_EQ(server.Url("/x"), "http://127.0.0.1:" + std::to_string(server.port()) + "/x");
}

// Replies go to connections in order, so the clients must connect one after another: the first
// gets the reset, the second the stall, and the third the stall again because the queue is empty
// by then.
TEST(HttpTestServerTest, EndsConnectionsAsScriptedAndRepeatsTheLastReply) {
    HttpTestServer server;
    // The pause gives the client time to read "partial"; a reset that arrives sooner can discard
    // bytes the client has not read yet.
    server.Enqueue({"partial", ScriptedReply::Ending::Reset, std::chrono::milliseconds(100)});
    server.Enqueue({"silent", ScriptedReply::Ending::Stall});
    std::string ended;
    {
        RawClient client(server.port());
        client.Send("GET / HTTP/1.0\r\n\r\n");
        EXPECT_EQ(client.ReadAll(5000, ended), "partial");
#if defined(_WIN32)
        // Wine ends a socket closed with a zero linger time in order, so a
        // Winsock reader may see either ending; the data before it is whole.
        EXPECT_THAT(ended, ::testing::AnyOf("reset", "close"));
#else
        EXPECT_EQ(ended, "reset");
#endif
    }
    RawClient stalled(server.port());
    stalled.Send("GET / HTTP/1.0\r\n\r\n");
    // The short time is spent in full here, as nothing follows the scripted bytes. A longer one
    // would only slow the test.
    EXPECT_EQ(stalled.ReadAll(300, ended), "silent");
    EXPECT_EQ(ended, "silence");
    // The last reply again, for a further connection, while the first stalls.
    RawClient again(server.port());
    again.Send("GET / HTTP/1.0\r\n\r\n");
    EXPECT_EQ(again.ReadAll(300, ended), "silent");
    server.ReleaseStalls();
    // The bytes were read above, so only the orderly close is left to see.
    EXPECT_EQ(stalled.ReadAll(5000, ended), "");
    EXPECT_EQ(ended, "close");
    // Three connections, one request each; the repeated reply has its own request recorded.
    EXPECT_EQ(server.Requests().size(), 3u);
}

// An unscripted server still answers, with a status line and an empty header block, so a forgotten
// Enqueue shows up as a 500 instead of a hang.
TEST(HttpTestServerTest, WithoutAScriptAnswers500AndRefusedPortRefuses) {
    HttpTestServer server;
    RawClient client(server.port());
    client.Send("GET / HTTP/1.0\r\n\r\n");
    std::string ended;
    EXPECT_EQ(client.ReadAll(5000, ended), "HTTP/1.0 500 No reply scripted\r\n\r\n");
    // Only the failed connect matters here; the client sends nothing.
    RawClient refused(HttpTestServer::RefusedPort());
    EXPECT_FALSE(refused.connected());
}

// The body part of an answer, after its header block.
std::string BodyOf(const std::string& answer) {
    // The first blank line ends the header block, so later ones, as in multipart bodies, stay in
    // the result. An answer without one gives an empty string.
    const std::size_t end = answer.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : answer.substr(end + 4);
}

// Each row is one request against the same body, checked for status line, Content-Range, length,
// ETag and content.
TEST(RangedBodyTest, AnswersEachKindOfRangeRequest) {
    // Each digit equals its own offset, so the expected content can be read off the range: bytes
    // 2-5 are "2345".
    const RangedBody body{"0123456789", "\"v1\""};
    struct Case {
        const char* name;
        // Each line carries its own line break, since the loop adds only the blank line that ends
        // the header block.
        std::string lines;  // the request's header lines after the request line
        const char* statusLine;
        const char* contentRange;  // nullptr: no Content-Range line
        const char* content;
    };
    const Case cases[] = {
        {"no range", "", "HTTP/1.1 200 OK", nullptr, "0123456789"},
        {"first and last", "Range: bytes=2-5\r\n", "HTTP/1.1 206 Partial Content",
         "bytes 2-5/10", "2345"},
        {"open end", "range: bytes=7-\r\n", "HTTP/1.1 206 Partial Content", "bytes 7-9/10", "789"},
        {"last past the end", "Range: bytes=8-100\r\n", "HTTP/1.1 206 Partial Content",
         "bytes 8-9/10", "89"},
        {"suffix", "Range: bytes=-3\r\n", "HTTP/1.1 206 Partial Content", "bytes 7-9/10", "789"},
        {"first past the end", "Range: bytes=10-12\r\n", "HTTP/1.1 416 Range Not Satisfiable",
         "bytes */10", ""},
        {"last before first", "Range: bytes=5-2\r\n", "HTTP/1.1 200 OK", nullptr, "0123456789"},
        {"another unit", "Range: items=0-1\r\n", "HTTP/1.1 200 OK", nullptr, "0123456789"},
        {"If-Range matches", "Range: bytes=0-0\r\nIf-Range: \"v1\"\r\n",
         "HTTP/1.1 206 Partial Content", "bytes 0-0/10", "0"},
        {"If-Range of another version", "Range: bytes=0-0\r\nIf-Range: \"v2\"\r\n",
         "HTTP/1.1 200 OK", nullptr, "0123456789"},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, as all rows share the same expectations.
        SCOPED_TRACE(c.name);
        const std::string answer =
            RangedAnswer("GET /p HTTP/1.0\r\nHost: x\r\n" + c.lines + "\r\n", body);
        EXPECT_EQ(answer.substr(0, answer.find("\r\n")), c.statusLine);
        // A 200 must carry no Content-Range, so its absence is checked as well as its value.
        if (c.contentRange != nullptr) {
            EXPECT_THAT(answer, HasSubstr(std::string("\r\nContent-Range: ") + c.contentRange +
                                          "\r\n"));
        } else {
            EXPECT_THAT(answer, Not(HasSubstr("Content-Range:")));
        }
        // The line breaks on both sides make the number match whole: for "bytes=0-0" a length of
        // 10 would not pass for 1.
        EXPECT_THAT(answer, HasSubstr("\r\nContent-Length: " +
                                      std::to_string(std::string(c.content).size()) + "\r\n"));
        EXPECT_THAT(answer, HasSubstr("\r\nETag: \"v1\"\r\n"));
        EXPECT_EQ(BodyOf(answer), c.content);
    }
}

// The range 20-30 lies past the 10 bytes and must vanish, leaving two parts. The space after the
// first comma checks that ranges are trimmed.
TEST(RangedBodyTest, SeveralRangesComeAsMultipartByteRanges) {
    const std::string answer =
        RangedAnswer("GET / HTTP/1.0\r\nRange: bytes=0-1, 6-7,20-30\r\n\r\n", {"0123456789"});
    const std::string boundary(kRangeBoundary);
    const std::string parts = "--" + boundary +
                              "\r\nContent-Type: application/octet-stream\r\n"
                              "Content-Range: bytes 0-1/10\r\n\r\n01\r\n"
                              "--" + boundary +
                              "\r\nContent-Type: application/octet-stream\r\n"
                              "Content-Range: bytes 6-7/10\r\n\r\n67\r\n"
                              "--" + boundary + "--\r\n";
    // Comparing the whole answer also fixes the order of the header lines: the caller's own first,
    // then Content-Length, then Accept-Ranges. The body has no ETag, so no such line appears.
    EXPECT_EQ(answer, HttpResponse("HTTP/1.1 206 Partial Content",
                                   {"Content-Type: multipart/byteranges; boundary=" + boundary,
                                    "Content-Length: " + std::to_string(parts.size()),
                                    "Accept-Ranges: bytes"},
                                   parts));
}

TEST(RangedBodyTest, IfRangeNeedsAStrongETagAndAServerWithoutRangesSendsTheWhole) {
    const std::string request = "GET / HTTP/1.0\r\nRange: bytes=1-2\r\nIf-Range: W/\"v1\"\r\n\r\n";
    // The If-Range value equals the ETag exactly, yet the whole body comes back, because a weak
    // ETag does not count as a match.
    EXPECT_EQ(BodyOf(RangedAnswer(request, {"abcd", "W/\"v1\""})), "abcd");
    // With neither an ETag nor a date there is nothing If-Range could match.
    EXPECT_EQ(BodyOf(RangedAnswer(request, {"abcd"})), "abcd");
    RangedBody plain{"abcd", "\"v1\"", false};
    // This request has no If-Range, so the 200 can only come from servesRanges being false.
    const std::string answer = RangedAnswer("GET / HTTP/1.0\r\nRange: bytes=1-2\r\n\r\n", plain);
    EXPECT_THAT(answer, StartsWith("HTTP/1.1 200 OK\r\n"));
    EXPECT_THAT(answer, Not(HasSubstr("Accept-Ranges")));
    EXPECT_EQ(BodyOf(answer), "abcd");
}

// Through the server: the answer follows the request it got, and a cut
// body ends the connection after the bytes allowed, its header unchanged.
TEST(RangedBodyTest, TheServerAnswersTheRequestAndCutsTheBodyOff) {
    HttpTestServer server;
    server.Enqueue(RangedReply({"0123456789", "\"v1\""}));
    // The final 4 is cutAfter: the header is built for the full range, but only four bytes of
    // content follow it.
    server.Enqueue(RangedReply({"0123456789", "\"v1\"", true, 4}));
    std::string ended;
    {
        RawClient client(server.port());
        client.Send("GET / HTTP/1.0\r\nRange: bytes=3-8\r\n\r\n");
        EXPECT_EQ(BodyOf(client.ReadAll(5000, ended)), "345678");
        EXPECT_EQ(ended, "close");
    }
    // The second reply goes to this second connection, so it must be opened after the first.
    RawClient client(server.port());
    client.Send("GET / HTTP/1.0\r\nRange: bytes=2-\r\n\r\n");
    const std::string answer = client.ReadAll(5000, ended);
    // "2-" covers offsets 2 to 9, which makes 8 bytes announced, while only "2345" arrives before
    // the close.
    EXPECT_THAT(answer, HasSubstr("\r\nContent-Length: 8\r\n"));
    EXPECT_EQ(BodyOf(answer), "2345");
    EXPECT_EQ(ended, "close");
}

}  // namespace
}  // namespace arvendel::testsupport
