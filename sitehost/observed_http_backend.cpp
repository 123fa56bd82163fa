/*
 * Wraps the response that the inner backend opens, so that its headers are noted and its body is
 * measured while it is read. Open fills the shared notes before it returns; afterwards the wrapper
 * only reads the limit and its text from them. A later Open with the same notes overwrites what
 * they say of the earlier response.
 */
#include "observed_http_backend.h"

#include <algorithm>

#include "header_block.h"

namespace arvendel::sitehost {

namespace {

using transfer::HttpResponse;
using transfer::NetworkError;

class ObservedResponse : public HttpResponse {
  public:
    ObservedResponse(std::unique_ptr<HttpResponse> inner, std::shared_ptr<ResponseNotes> notes)
        : inner_(std::move(inner)), notes_(std::move(notes)) {}

    std::optional<std::uint32_t> Status() override { return inner_->Status(); }
    std::optional<std::uint32_t> ContentLength() override {
        const std::optional<std::uint32_t> length = inner_->ContentLength();
        if (length && notes_->bodyLimit != 0 && *length > notes_->bodyLimit) {
            throw NetworkError(notes_->tooLargeText);
        }
        return length;
    }
    std::size_t Read(char* buffer, std::size_t size) override {
        const std::size_t count = inner_->Read(buffer, size);
        // Counts the bytes that really arrived, so a body with no stated length still meets the
        // limit: with a limit of 100, reads of 60 and 40 pass, and one more byte throws.
        received_ += count;
        if (notes_->bodyLimit != 0 && received_ > notes_->bodyLimit) {
            throw NetworkError(notes_->tooLargeText);
        }
        return count;
    }
    std::string HeaderBlock() override { return inner_->HeaderBlock(); }

  private:
    std::unique_ptr<HttpResponse> inner_;
    std::shared_ptr<ResponseNotes> notes_;
    std::uint64_t received_ = 0;
};

}  // namespace

std::unique_ptr<transfer::HttpResponse> ObservedHttpBackend::Open(
    const transfer::HttpRequestDescription& request) {
    std::unique_ptr<HttpResponse> response = inner_->Open(request);
    if (!response) {
        return nullptr;
    }
    const std::string block = response->HeaderBlock();
    notes_->statusLine = block.substr(0, std::min(block.find("\r\n"), block.size()));
    notes_->status = response->Status();
    notes_->location = transfer::HeaderValue(block, "Location");
    return std::make_unique<ObservedResponse>(std::move(response), notes_);
}

}  // namespace arvendel::sitehost
