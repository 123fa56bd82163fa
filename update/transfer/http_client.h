// The HTTP operations the transfer engine needs, in their order of use. One
// implementation per build (WinInet on Windows, libcurl on Linux), and fakes in
// tests. Closing is destruction: a request is destroyed before its connection,
// a connection before its session.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace arvendel::transfer {

// A network failure, carrying the platform's text for the error. The engine
// shows the text in a message box.
class NetworkError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// How long the client waits before a network operation fails as a timeout.
struct HttpTimeouts {
    // Establishing the connection.
    std::chrono::milliseconds connect{60000};
    // Waiting for the next byte of the response (headers or body).
    std::chrono::milliseconds receive{60000};
};

// An open request (after OpenRequest). Send, Read: NetworkError on failure.
class HttpRequest {
  public:
    virtual ~HttpRequest() = default;
    // Sends the request with the extra header text and the body, both as
    // given, and waits for the response's header block. False when the send
    // failed without a network error to report.
    virtual bool Send(std::string_view headers, std::string_view body) = 0;
    // The numeric status code; nullopt when it cannot be read.
    virtual std::optional<std::uint32_t> StatusCode() = 0;
    // The announced body length; nullopt when the response announces none.
    virtual std::optional<std::uint32_t> ContentLength() = 0;
    // Reads up to `size` bytes of the body into `buffer` (size at most
    // 4,096); the number read, 0 at the end of the body.
    virtual std::size_t Read(char* buffer, std::size_t size) = 0;
    // The whole raw header block: the status line and the header lines, each
    // ended by CR LF, then the empty line. Empty when it cannot be had.
    virtual std::string RawHeaders() = 0;
};

class HttpConnection {
  public:
    virtual ~HttpConnection() = default;
    // Opens a request with the method name (e.g. "GET") for the object (path
    // and query). NetworkError on failure.
    virtual std::unique_ptr<HttpRequest> OpenRequest(std::string_view method,
                                                     std::string_view object) = 0;
};

class HttpSession {
  public:
    virtual ~HttpSession() = default;
    // A connection to server:port. NetworkError on failure.
    virtual std::unique_ptr<HttpConnection> Connect(std::string_view server,
                                                    std::uint16_t port) = 0;
};

class HttpClient {
  public:
    virtual ~HttpClient() = default;
    // A new internet session; every transfer opens its own. NetworkError on
    // failure.
    virtual std::unique_ptr<HttpSession> OpenSession() = 0;
};

}  // namespace arvendel::transfer
