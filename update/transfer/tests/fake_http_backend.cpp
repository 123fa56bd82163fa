/*
 * Plays a FakeScript back as one HTTP exchange. Open stores and logs the request before it throws,
 * returns null or hands out a response, so failed attempts are logged too. The response works on
 * the backend's script, log and largest read size by reference, so the backend must outlive it.
 */
#include "fake_http_backend.h"

#include <cstring>
#include <new>

namespace arvendel::transfer::testing {

class FakeResponse : public HttpResponse {
  public:
    explicit FakeResponse(FakeHttpBackend& backend) : backend_(backend) {}
    ~FakeResponse() override { backend_.log_.push_back("close"); }

    std::optional<std::uint32_t> Status() override { return backend_.script_.status; }
    std::optional<std::uint32_t> ContentLength() override { return backend_.script_.contentLength; }
    std::size_t Read(char* buffer, std::size_t size) override {
        const FakeScript& script = backend_.script_;
        const std::size_t index = reads_++;
        if (size > backend_.largestRead_) {
            backend_.largestRead_ = size;
        }
        // The callback runs before the failure checks, and script is a reference, so a change it
        // makes to the script already counts for this read.
        if (script.beforeRead) {
            script.beforeRead(index);
        }
        if (script.outOfMemoryRead == index) {
            throw std::bad_alloc();
        }
        if (script.failingRead == index) {
            throw NetworkError(script.errorText);
        }
        if (index >= script.pieces.size()) {
            return 0;
        }
        // Each read takes a new piece; what does not fit the buffer is not delivered later.
        const std::string& piece = script.pieces[index];
        const std::size_t count = piece.size() < size ? piece.size() : size;
        std::memcpy(buffer, piece.data(), count);
        return count;
    }
    std::string HeaderBlock() override { return backend_.script_.rawHeaders; }

  private:
    FakeHttpBackend& backend_;
    std::size_t reads_ = 0;
};

std::unique_ptr<HttpResponse> FakeHttpBackend::Open(const HttpRequestDescription& request) {
    lastRequest_ = request;
    log_.push_back("open " + request.method + " " + request.url + " [" + request.headers + "] [" +
                   request.body + "]");
    if (script_.openFails) {
        throw NetworkError(script_.errorText);
    }
    if (!script_.sendResult) {
        return nullptr;
    }
    return std::make_unique<FakeResponse>(*this);
}

}  // namespace arvendel::transfer::testing
