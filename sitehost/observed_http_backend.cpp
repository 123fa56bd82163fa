#include "observed_http_backend.h"

#include <algorithm>

#include "text_case.h"

namespace arvendel::sitehost {

namespace {

using transfer::HttpResponse;
using transfer::NetworkError;

// The value of the first header line named `name` (with its colon), without
// the blanks around it.
std::string HeaderValue(std::string_view block, std::string_view name) {
    std::size_t position = 0;
    while (position < block.size()) {
        const std::size_t end = std::min(block.find('\n', position), block.size());
        std::string_view line = block.substr(position, end - position);
        position = end + 1;
        if (transfer::StartsWithNoCase(line, name)) {
            std::string_view value = line.substr(name.size());
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
                value.remove_prefix(1);
            }
            while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) {
                value.remove_suffix(1);
            }
            return std::string(value);
        }
    }
    return {};
}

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
    const transfer::HttpRequestSpec& request) {
    std::unique_ptr<HttpResponse> response = inner_->Open(request);
    if (!response) {
        return nullptr;
    }
    const std::string block = response->HeaderBlock();
    notes_->statusLine = block.substr(0, std::min(block.find("\r\n"), block.size()));
    notes_->status = response->Status();
    notes_->location = HeaderValue(block, "Location:");
    return std::make_unique<ObservedResponse>(std::move(response), notes_);
}

}  // namespace arvendel::sitehost
