// A scripted HTTP server on the loopback interface for tests. For each
// connection it reads one request (header block and Content-Length body),
// records it, then sends exactly the bytes the test scripted and ends the
// connection as scripted: closed, reset, or held open without a further byte.
//
//     HttpTestServer server;
//     server.Enqueue({HttpResponse("HTTP/1.0 200 OK", {"Content-Length: 2"}, "hi")});
//     ... fetch server.Url("/download.php?id=1") ...
//     EXPECT_THAT(server.Requests()[0], StartsWith("GET /download.php?id=1 HTTP/1.0\r\n"));
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace arvendel::testsupport {

struct ScriptedReply {
    enum class Ending {
        Close,  // an orderly close after the bytes
        Reset,  // the connection is reset (RST) after the bytes
        Stall,  // held open, silent, until ReleaseStalls() or the server ends
    };
    // Sent exactly as given, status line and headers included.
    std::string bytes;
    Ending ending = Ending::Close;
    // A pause between the last byte and the ending, so that the client has
    // read the bytes before a reset arrives.
    std::chrono::milliseconds pauseBeforeEnding{0};
    // Set: the bytes sent are its answer to the recorded request, in place
    // of `bytes` (a server that looks at what was asked, as ranges need).
    std::function<std::string(std::string_view request)> answer{};
};

// "statusLine\r\n" + each header line + "\r\n" + "\r\n" + body.
std::string HttpResponse(std::string_view statusLine, const std::vector<std::string>& headerLines,
                         std::string_view body);

class HttpTestServer {
  public:
    // Listens on 127.0.0.1 at a free port. Throws std::runtime_error when no
    // socket can be had.
    HttpTestServer();
    // Releases every stalled connection and waits for all of them to end.
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    std::uint16_t port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by the path and query.
    std::string Url(std::string_view pathAndQuery) const;

    // The reply for the next connection that has no reply yet. Replies go to
    // connections in order; when none is left, the last one is sent again
    // (before any, "HTTP/1.0 500 No reply scripted" with an empty body).
    void Enqueue(ScriptedReply reply);
    // Every request received so far, in order of arrival, exactly as sent.
    // A request is recorded before its reply is sent.
    std::vector<std::string> Requests() const;
    // Ends every stalled connection (closing it).
    void ReleaseStalls();

    // A loopback port on which nobody listens: connecting is refused.
    static std::uint16_t RefusedPort();

  private:
    void AcceptLoop();
    void Serve(std::intptr_t connection);
    ScriptedReply NextReply();

    std::intptr_t listener_;
    std::uint16_t port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool stopping_ = false;
    std::uint64_t releaseGeneration_ = 0;
    std::deque<ScriptedReply> replies_;
    ScriptedReply lastReply_;
    std::vector<std::string> requests_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

}  // namespace arvendel::testsupport
