// An HttpBackend that passes everything to the platform's backend and notes
// what the response said: its status line, status and Location line, which
// the engine does not hand back in file mode. It also refuses a response body
// above a limit as a network failure, so that a page too large for the host
// ends the transfer before it is read whole.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "http_backend.h"

namespace arvendel::sitehost {

struct ResponseNotes {
    // Cleared by the fetcher before each transfer.
    std::string statusLine;
    std::optional<std::uint32_t> status;
    std::string location;
    // The most body bytes a response may have; 0 for no limit.
    std::uint64_t bodyLimit = 0;
    // The text with which the body limit ends a transfer.
    std::string tooLargeText;
};

class ObservedHttpBackend : public transfer::HttpBackend {
  public:
    ObservedHttpBackend(std::shared_ptr<transfer::HttpBackend> inner,
                        std::shared_ptr<ResponseNotes> notes)
        : inner_(std::move(inner)), notes_(std::move(notes)) {}

    std::unique_ptr<transfer::HttpResponse> Open(
        const transfer::HttpRequestDescription& request) override;

  private:
    std::shared_ptr<transfer::HttpBackend> inner_;
    std::shared_ptr<ResponseNotes> notes_;
};

}  // namespace arvendel::sitehost
