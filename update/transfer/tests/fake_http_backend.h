// A scripted HttpBackend and clock for the engine's tests: the response comes
// from a script, every request (and every close) goes into a log.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "http_backend.h"
#include "tick_clock.h"

namespace arvendel::transfer::testing {

struct FakeScript {
    // Opening the request fails with a NetworkError of errorText.
    bool openFails = false;
    std::string errorText = "network failure";
    // False: the send fails without a network error to report.
    bool sendResult = true;
    std::optional<std::uint32_t> status = 200;
    std::optional<std::uint32_t> contentLength;
    std::string rawHeaders = "HTTP/1.0 200 OK\r\n\r\n";
    // The pieces the reads deliver, in order (each at most 4,096 bytes);
    // after the last one a read delivers 0.
    std::vector<std::string> pieces;
    // Read number (from 0) that fails with a NetworkError instead.
    std::optional<std::size_t> failingRead;
    // Read number that fails with std::bad_alloc instead.
    std::optional<std::size_t> outOfMemoryRead;
    // Called at the start of each read with its number.
    std::function<void(std::size_t)> beforeRead;
};

class FakeHttpBackend : public HttpBackend {
  public:
    explicit FakeHttpBackend(FakeScript script) : script_(std::move(script)) {}
    std::unique_ptr<HttpResponse> Open(const HttpRequestDescription& request) override;

    // "open METHOD URL [HEADERS] [BODY]" for each request, "close" when its
    // response was closed.
    const std::vector<std::string>& log() const { return log_; }
    FakeScript& script() { return script_; }
    // The greatest read size asked for.
    std::size_t largestRead() const { return largestRead_; }
    // The last request opened.
    const HttpRequestDescription& lastRequest() const { return lastRequest_; }

  private:
    friend class FakeResponse;

    FakeScript script_;
    std::vector<std::string> log_;
    std::size_t largestRead_ = 0;
    HttpRequestDescription lastRequest_;
};

class FakeClock : public TickClock {
  public:
    std::uint32_t TickCount() override { return now; }
    std::uint32_t now = 0;
};

}  // namespace arvendel::transfer::testing
