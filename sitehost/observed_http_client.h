// An HttpClient that passes everything to the platform's client and notes
// what the response said: its status line, status and Location line, which
// the engine does not hand back in file mode. It also refuses a response body
// above a limit as a network failure, so that a page too large for the host
// ends the transfer before it is read whole.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "http_client.h"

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

class ObservedHttpClient : public transfer::HttpClient {
  public:
    ObservedHttpClient(std::shared_ptr<transfer::HttpClient> inner,
                       std::shared_ptr<ResponseNotes> notes)
        : inner_(std::move(inner)), notes_(std::move(notes)) {}

    std::unique_ptr<transfer::HttpSession> OpenSession() override;

  private:
    std::shared_ptr<transfer::HttpClient> inner_;
    std::shared_ptr<ResponseNotes> notes_;
};

}  // namespace arvendel::sitehost
