// Windows platform code: HttpClient over WinInet.
#pragma once

#include "http_client.h"

namespace arvendel::transfer {

class WinInetHttpClient : public HttpClient {
  public:
    explicit WinInetHttpClient(const HttpTimeouts& timeouts) : timeouts_(timeouts) {}
    std::unique_ptr<HttpSession> OpenSession() override;

  private:
    HttpTimeouts timeouts_;
};

}  // namespace arvendel::transfer
