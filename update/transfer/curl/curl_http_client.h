// Linux platform code: HttpClient over libcurl.
#pragma once

#include <vector>

#include "connect_route.h"
#include "http_client.h"

namespace arvendel::transfer {

class CurlHttpClient : public HttpClient {
  public:
    // OpenSession takes no arguments, so the timeouts and routes come in here, once per client and
    // not per session; without routes the list is empty.
    explicit CurlHttpClient(const HttpTimeouts& timeouts,
                            std::vector<ConnectRoute> connectRoutes = {});
    std::unique_ptr<HttpSession> OpenSession() override;

  private:
    HttpTimeouts timeouts_;
    std::vector<ConnectRoute> connectRoutes_;
};

}  // namespace arvendel::transfer
