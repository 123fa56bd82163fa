// The one HTTP interface the transfer engine needs: a request is opened from
// its whole description and answers with its status, its announced length,
// its header block and reads of its body. One backend per build (WinInet on
// Windows, libcurl on Linux), chosen at build time, and fakes in tests.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "connect_route.h"

namespace arvendel::transfer {

// A network failure, carrying the platform's text for the error. The engine
// shows the text in a message box. A server certificate that did not verify
// is told apart, so that the update can say so in plain words.
class NetworkError : public std::runtime_error {
  public:
    explicit NetworkError(const std::string& text, bool certificate = false)
        : std::runtime_error(text), certificate_(certificate) {}
    bool Certificate() const { return certificate_; }

  private:
    bool certificate_;
};

// How long the backend waits before a network operation fails as a timeout.
struct HttpTimeouts {
    // Establishing the connection.
    std::chrono::milliseconds connect{60000};
    // Waiting for the next byte of the response (headers or body).
    std::chrono::milliseconds receive{60000};
};

// One span of a body's bytes, counted from 0, both ends included; no last
// byte means to the end of the body.
struct ByteRange {
    std::uint64_t first = 0;
    std::optional<std::uint64_t> last{};
};

// Everything a request is made of. New parts of a request join here, so that
// no backend grows a second way in.
struct HttpRequestDescription {
    // The method's name ("GET").
    std::string method{};
    // The absolute address, as given: the backend splits it.
    std::string url{};
    // Extra request header text, sent unchanged; empty for none. A single
    // line is given without a line end.
    std::string headers{};
    // The request body, sent unchanged; empty for none.
    std::string body{};
    // Connections that go elsewhere than the address names.
    std::vector<ConnectRoute> routes{};
    HttpTimeouts limits{};
    // Set: one "Range: bytes=FIRST-LAST" line (or "FIRST-") goes out.
    std::optional<ByteRange> range{};
    // Not empty, with a range: an "If-Range: VALIDATOR" line goes out, so
    // that a body that changed on the server comes whole (200) rather than as
    // a slice of the new one. Without a range it means nothing and is not sent.
    std::string ifRange{};
};

// The extra header text as a backend sends it: `headers`, then the lines that
// `range` and `ifRange` stand for, each ended by CR LF. Exactly `headers`
// when no range is set.
std::string RequestHeaderText(const HttpRequestDescription& request);

// The answer to an opened request. Destroying it closes the request.
class HttpResponse {
  public:
    virtual ~HttpResponse() = default;
    // The numeric status code; nullopt when it cannot be read.
    virtual std::optional<std::uint32_t> Status() = 0;
    // The announced body length; nullopt when the response announces none.
    virtual std::optional<std::uint32_t> ContentLength() = 0;
    // The whole raw header block: the status line and the header lines, each
    // ended by CR LF, then the empty line. Empty when it cannot be had.
    virtual std::string HeaderBlock() = 0;
    // Reads up to `size` bytes of the body into `buffer` (size at most
    // 4,096); the number read, 0 at the end of the body. NetworkError on
    // failure.
    virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

class HttpBackend {
  public:
    virtual ~HttpBackend() = default;
    // Connects, sends the request and waits for the response's header block.
    // NetworkError on failure; null when the send failed without a network
    // error to report.
    virtual std::unique_ptr<HttpResponse> Open(const HttpRequestDescription& request) = 0;
};

}  // namespace arvendel::transfer
