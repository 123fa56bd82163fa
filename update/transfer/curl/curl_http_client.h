// Linux platform code: HttpClient over libcurl.
#pragma once

#include "http_client.h"

namespace arvendel::transfer {

class CurlHttpClient : public HttpClient {
  public:
    explicit CurlHttpClient(const HttpTimeouts& timeouts);
    std::unique_ptr<HttpSession> OpenSession() override;

  private:
    HttpTimeouts timeouts_;
};

}  // namespace arvendel::transfer
