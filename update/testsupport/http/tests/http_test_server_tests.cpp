// The test server itself, driven by a plain socket client.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "http_test_server.h"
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

// A raw client: connect, send, read until the end or an error.
class RawClient {
  public:
    explicit RawClient(std::uint16_t port) {
        sockets::StartLibrary();
        socket_ = static_cast<sockets::Handle>(::socket(AF_INET, SOCK_STREAM, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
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
            if (!sockets::WaitReadable(socket_, milliseconds)) {
                ended = "silence";
                return data;
            }
            const long received = sockets::Receive(socket_, chunk, sizeof chunk);
            if (received == 0) {
                ended = "close";
                return data;
            }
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

TEST(HttpTestServerTest, RecordsTheRequestWithItsBodyAndSendsTheScriptedBytes) {
    HttpTestServer server;
    const std::string reply = HttpResponse("HTTP/1.0 200 OK", {"X-A: 1"}, std::string("a\0b", 3));
    EXPECT_EQ(reply, std::string("HTTP/1.0 200 OK\r\nX-A: 1\r\n\r\na\0b", 30));
    server.Enqueue({reply});
    RawClient client(server.port());
    ASSERT_TRUE(client.connected());
    const std::string request = "POST /p?q=1 HTTP/1.0\r\nContent-Length: 5\r\n\r\nhello";
    client.Send(request);
    std::string ended;
    EXPECT_EQ(client.ReadAll(5000, ended), reply);
    EXPECT_EQ(ended, "close");
    EXPECT_THAT(server.Requests(), ::testing::ElementsAre(request));
    EXPECT_EQ(server.Url("/x"), "http://127.0.0.1:" + std::to_string(server.port()) + "/x");
}

TEST(HttpTestServerTest, EndsConnectionsAsScriptedAndRepeatsTheLastReply) {
    HttpTestServer server;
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
    EXPECT_EQ(stalled.ReadAll(300, ended), "silent");
    EXPECT_EQ(ended, "silence");
    // The last reply again, for a further connection, while the first stalls.
    RawClient again(server.port());
    again.Send("GET / HTTP/1.0\r\n\r\n");
    EXPECT_EQ(again.ReadAll(300, ended), "silent");
    server.ReleaseStalls();
    EXPECT_EQ(stalled.ReadAll(5000, ended), "");
    EXPECT_EQ(ended, "close");
    EXPECT_EQ(server.Requests().size(), 3u);
}

TEST(HttpTestServerTest, WithoutAScriptAnswers500AndRefusedPortRefuses) {
    HttpTestServer server;
    RawClient client(server.port());
    client.Send("GET / HTTP/1.0\r\n\r\n");
    std::string ended;
    EXPECT_EQ(client.ReadAll(5000, ended), "HTTP/1.0 500 No reply scripted\r\n\r\n");
    RawClient refused(HttpTestServer::RefusedPort());
    EXPECT_FALSE(refused.connected());
}

}  // namespace
}  // namespace arvendel::testsupport
